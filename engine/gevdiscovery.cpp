/*
 * Broadcasts a discovery command and gathers the answers in the background. The constructor starts
 * a thread that offers received datagrams to the device table; SendDiscovery empties the table and
 * sends, and Devices copies out what has arrived so far, so a caller must leave time between the
 * two. m_Lock guards the table between the threads.
 */
#include "engine/gevdiscovery.h"

#include "platform/tickcount.h"

CGevDiscovery::CGevDiscovery(const char* filter, std::uint32_t ip, bool periodic, unsigned ifIndex)
    : m_Socket(ip, kGvcpPort, ifIndex), m_Filter(filter ? filter : ""), m_Periodic(periodic)
{
    // Started in the body, when all members exist, since RecvLoop uses them at once.
    m_RecvThread = std::thread([this] { RecvLoop(); });
}

CGevDiscovery::~CGevDiscovery()
{
    m_Stop = true;
    if (m_RecvThread.joinable())
        m_RecvThread.join();
}

std::array<std::uint8_t, 8> CGevDiscovery::BuildCommand(std::uint16_t reqId)
{
    return {0x42, 0x11, std::uint8_t(kDiscoveryCmd >> 8), std::uint8_t(kDiscoveryCmd & 0xFF), 0x00, 0x00,
            std::uint8_t(reqId >> 8), std::uint8_t(reqId & 0xFF)};
}

int CGevDiscovery::SendDiscovery()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Table.Clear();
    m_ReqId = std::uint16_t(m_ReqId + 1);
    const auto cmd = BuildCommand(m_ReqId);
    return m_Socket.Send(cmd.data(), int(cmd.size()));
}

std::vector<CGevDeviceTable::Ack> CGevDiscovery::Devices() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::vector<CGevDeviceTable::Ack> out;
    for (int i = 0; i < m_Table.Count(); ++i)
        if (m_Table.Valid(i))
            out.push_back(m_Table.Entry(i));
    return out;
}

void CGevDiscovery::RecvLoop()
{
    std::uint8_t buf[CGevDeviceTable::kAckSize];
    while (!m_Stop) {
        const int n = m_Socket.Recv(buf, int(sizeof buf), 200);
        if (n < 0) {
            // No socket (binding failed): nothing will ever come; just wait for the end.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        if (n == 0)
            continue;
        // Locked only after the receive, so Devices and SendDiscovery do not have to wait out a
        // receive timeout.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_Table.Offer(buf, n, m_Filter.c_str(), GetTickCount());
    }
}
