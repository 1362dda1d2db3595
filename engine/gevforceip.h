#pragma once
// The camera vendor's GVCP force-IP command: gives the device with a MAC a new
// address, sent as a broadcast from one interface, acknowledged by broadcast.

#include "engine/broadcastsocket.h"

#include <array>
#include <atomic>
#include <cstdint>

class CGevForceIp
{
public:
    static constexpr std::uint16_t kForceIpCmd = 0xF008;
    static constexpr std::uint16_t kForceIpAck = 0xF009;

    // How long one exchange waits: polls per send, each poll's wait and pause,
    // and sends in all.
    struct Timing {
        int polls = 200;
        int pollWaitMs = 200;
        int pauseMs = 5;
        int sends = 4;
    };

    // `ip` is the interface address (network byte order); `ifIndex` the
    // interface whose acknowledges are taken (0: any).
    explicit CGevForceIp(std::uint32_t ip, unsigned ifIndex = 0);

    // Sends the command for `mac` with the new address, mask and gateway (all
    // network byte order) and waits for its acknowledge. True when the device
    // acknowledged with status 0.
    bool ForceIp(const std::uint8_t* mac, std::uint32_t ip, std::uint32_t mask, std::uint32_t gateway,
                 const Timing& timing);

    // The 64-byte command.
    static std::array<std::uint8_t, 64> BuildCommand(std::uint16_t reqId, const std::uint8_t* mac, std::uint32_t ip,
                                                     std::uint32_t mask, std::uint32_t gateway);

    // The status of a force-IP acknowledge for `reqId`, or -1 when the datagram
    // is not one.
    static int AckStatus(const std::uint8_t* data, int len, std::uint16_t reqId);

    // The request id of the last force-IP command of this process.
    static std::uint16_t LastCmdId() { return CmdID.load(); }

private:
    // One counter for the whole process.
    static std::atomic<std::uint16_t> CmdID;

    CBroadcastSocket m_Socket;
};
