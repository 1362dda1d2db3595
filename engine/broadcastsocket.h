#pragma once
// A pair of UDP sockets for GVCP broadcasts on one network interface: one bound
// to the interface address to send from it, one bound to 255.255.255.255 on the
// same port to receive the broadcast acknowledges.

#include <cstdint>
#include <netinet/in.h>

class CBroadcastSocket
{
public:
    // `ip` is the interface address (network byte order), `port` the destination
    // port. `ifIndex`, when not 0, restricts what Recv hands back to datagrams
    // that came in on that interface.
    CBroadcastSocket(std::uint32_t ip, std::uint16_t port, unsigned ifIndex = 0);
    ~CBroadcastSocket();

    CBroadcastSocket(const CBroadcastSocket&) = delete;
    CBroadcastSocket& operator=(const CBroadcastSocket&) = delete;

    // Sends one datagram to 255.255.255.255:port. Bytes sent, or -1.
    int Send(const std::uint8_t* data, int len);

    // Waits up to `timeoutMs` for one datagram of at most `max` bytes.
    // Its length, 0 when none came in time, -1 on failure (no socket).
    int Recv(std::uint8_t* buf, int max, int timeoutMs);

    bool IsOpen() const { return m_RecvSock >= 0 && m_SendSock >= 0; }
    std::uint16_t LocalPort() const { return m_LocalPort; }

private:
    bool Bind();
    void CloseBoth();

    int m_RecvSock = -1;
    int m_SendSock = -1;
    std::uint32_t m_LocalIp;
    std::uint16_t m_Port;
    std::uint16_t m_LocalPort = 0;
    unsigned m_IfIndex;
    sockaddr_in m_Dest{};
};
