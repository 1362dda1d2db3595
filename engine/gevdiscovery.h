#pragma once
// GigE Vision discovery on one network interface: sends the GVCP discovery
// broadcast and collects the acknowledges on a receive thread of its own.

#include "engine/broadcastsocket.h"
#include "engine/gevdevicetable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CGevDiscovery
{
public:
    static constexpr std::uint16_t kGvcpPort = 3956;
    static constexpr std::uint16_t kDiscoveryCmd = 0x0002;

    // `ip` is the interface address (network byte order); `ifIndex` the
    // interface whose answers are taken (0: any). Only one-shot discovery is
    // used in this system, so `periodic` stays false and sends nothing by itself.
    CGevDiscovery(const char* filter, std::uint32_t ip, bool periodic, unsigned ifIndex = 0);
    ~CGevDiscovery();

    CGevDiscovery(const CGevDiscovery&) = delete;
    CGevDiscovery& operator=(const CGevDiscovery&) = delete;

    // Empties the device table, then broadcasts one discovery command.
    // Bytes sent, or -1.
    int SendDiscovery();

    // The acknowledges in use, in table order.
    std::vector<CGevDeviceTable::Ack> Devices() const;

    // The 8-byte discovery command with request id `reqId`.
    static std::array<std::uint8_t, 8> BuildCommand(std::uint16_t reqId);

private:
    void RecvLoop();

    CBroadcastSocket m_Socket;
    mutable std::recursive_mutex m_Lock;
    std::uint16_t m_ReqId = 0;
    std::string m_Filter;
    bool m_Periodic;
    CGevDeviceTable m_Table;
    std::atomic<bool> m_Stop{false};
    std::thread m_RecvThread;
};
