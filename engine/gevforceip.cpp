/*
 * Gives a camera a new address by broadcasting a force-IP command and polling for its acknowledge.
 * ForceIp draws an id from the process-wide counter, builds the command once and repeats that same
 * frame until an answer with this id arrives or the sends run out. It blocks the calling thread
 * meanwhile.
 */
#include "engine/gevforceip.h"

#include <chrono>
#include <cstring>
#include <thread>

std::atomic<std::uint16_t> CGevForceIp::CmdID{0};

CGevForceIp::CGevForceIp(std::uint32_t ip, unsigned ifIndex)
    : m_Socket(ip, 3956, ifIndex)
{
}

std::array<std::uint8_t, 64> CGevForceIp::BuildCommand(std::uint16_t reqId, const std::uint8_t* mac, std::uint32_t ip,
                                                       std::uint32_t mask, std::uint32_t gateway)
{
    std::array<std::uint8_t, 64> c{};
    c[0] = 0x42;
    c[1] = 0x11;
    c[2] = std::uint8_t(kForceIpCmd >> 8);
    c[3] = std::uint8_t(kForceIpCmd & 0xFF);
    c[4] = 0x00;
    // Payload size: the 64-byte frame less its 8-byte header.
    c[5] = 56;
    c[6] = std::uint8_t(reqId >> 8);
    c[7] = std::uint8_t(reqId & 0xFF);
    std::memcpy(&c[8], mac, 6);
    std::memcpy(&c[14], &ip, 4);
    std::memcpy(&c[18], &mask, 4);
    std::memcpy(&c[22], &gateway, 4);
    c[26] = 0;
    c[27] = 1;
    return c;
}

int CGevForceIp::AckStatus(const std::uint8_t* data, int len, std::uint16_t reqId)
{
    if (!data || len < 8)
        return -1;
    const std::uint16_t answer = std::uint16_t(data[2] << 8 | data[3]);
    const std::uint16_t id = std::uint16_t(data[6] << 8 | data[7]);
    if (answer != kForceIpAck || id != reqId)
        return -1;
    // Lies in 0 to 65535, so a real status cannot be mistaken for -1.
    return data[0] << 8 | data[1];
}

bool CGevForceIp::ForceIp(const std::uint8_t* mac, std::uint32_t ip, std::uint32_t mask, std::uint32_t gateway,
                          const Timing& timing)
{
    const std::uint16_t reqId = std::uint16_t(++CmdID);
    const auto cmd = BuildCommand(reqId, mac, ip, mask, gateway);
    std::uint8_t buf[576];
    for (int send = 0; send < timing.sends; ++send) {
        if (m_Socket.Send(cmd.data(), int(cmd.size())) != int(cmd.size()))
            return false;
        for (int poll = 0; poll < timing.polls; ++poll) {
            const int n = m_Socket.Recv(buf, int(sizeof buf), timing.pollWaitMs);
            if (n > 0) {
                const int status = AckStatus(buf, n, reqId);
                // A nonzero status ends the exchange as a failure; -1 means some other datagram,
                // and polling goes on.
                if (status >= 0)
                    return status == 0;
            }
            // With the default timing one send is polled for up to 200 * (200 + 5) ms = 41 s, four
            // sends for 164 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(timing.pauseMs));
        }
    }
    return false;
}
