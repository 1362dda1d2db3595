/*
 * Two UDP sockets share one random local port: datagrams leave from the interface address through
 * one, and replies broadcast to that port arrive at the other. The constructor fills in the
 * destination and binds the pair. If that fails both descriptors are -1, and Send and Recv then
 * return -1 at once. Recv works against a fixed deadline and, when an interface index was given,
 * passes over datagrams that came in elsewhere.
 */
#include "engine/broadcastsocket.h"

#include "platform/tickcount.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int MakeSocket()
{
    // Non-blocking, because poll can report a datagram that recvmsg then fails to deliver. Recv
    // must get EAGAIN in that case instead of hanging past its timeout.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return s;
}

bool BindTo(int s, std::uint32_t ip, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = htons(port);
    return ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace

CBroadcastSocket::CBroadcastSocket(std::uint32_t ip, std::uint16_t port, unsigned ifIndex)
    : m_LocalIp(ip), m_Port(port), m_IfIndex(ifIndex)
{
    m_Dest.sin_family = AF_INET;
    m_Dest.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    m_Dest.sin_port = htons(m_Port);
    Bind();
}

CBroadcastSocket::~CBroadcastSocket()
{
    CloseBoth();
}

void CBroadcastSocket::CloseBoth()
{
    if (m_RecvSock >= 0)
        ::close(m_RecvSock);
    if (m_SendSock >= 0)
        ::close(m_SendSock);
    m_RecvSock = m_SendSock = -1;
}

bool CBroadcastSocket::Bind()
{
    // The process id is mixed in so that two processes starting in the same tick are unlikely to
    // draw the same ports.
    std::mt19937 gen(static_cast<unsigned>(GetTickCount()) ^ static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> pick(10001, 65535);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (m_RecvSock < 0)
            m_RecvSock = MakeSocket();
        // Only a missing socket is made again. After a failed receiving bind both are still
        // unbound and serve the next attempt.
        if (m_SendSock < 0)
            m_SendSock = MakeSocket();
        if (m_RecvSock < 0 || m_SendSock < 0) {
            CloseBoth();
            continue;
        }
        const auto port = static_cast<std::uint16_t>(pick(gen));
        // Bound to the broadcast address, this socket gets only datagrams sent to that address,
        // not unicast traffic to the same port.
        if (!BindTo(m_RecvSock, htonl(INADDR_BROADCAST), port))
            continue;  // still unbound: try the next port
        if (!BindTo(m_SendSock, m_LocalIp, port)) {
            // The receiving socket is bound now: start over with new ones.
            CloseBoth();
            continue;
        }
        // Without this option recvmsg delivers no interface index, and Recv would find no match
        // and drop every datagram.
        if (m_IfIndex != 0) {
            const int on = 1;
            ::setsockopt(m_RecvSock, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        }
        m_LocalPort = port;
        return true;
    }
    CloseBoth();
    return false;
}

int CBroadcastSocket::Send(const std::uint8_t* data, int len)
{
    if (m_SendSock < 0)
        return -1;
    const ssize_t n = ::sendto(m_SendSock, data, static_cast<size_t>(len), 0,
                               reinterpret_cast<const sockaddr*>(&m_Dest), sizeof m_Dest);
    return n < 0 ? -1 : static_cast<int>(n);
}

int CBroadcastSocket::Recv(std::uint8_t* buf, int max, int timeoutMs)
{
    if (m_RecvSock < 0)
        return -1;
    // The deadline is fixed once, so interrupted polls and dropped datagrams do not extend the
    // wait. With 200 ms given and a foreign datagram after 150, the next poll gets 50.
    const std::uint64_t end = GetTickCount() + static_cast<std::uint64_t>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const std::uint64_t now = GetTickCount();
        // At 0 the poll still runs, so a datagram already queued is picked up even with a zero or
        // negative timeout.
        const int left = now >= end ? 0 : static_cast<int>(end - now);
        pollfd p{m_RecvSock, POLLIN, 0};
        const int r = ::poll(&p, 1, left);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return 0;

        iovec iov{buf, static_cast<size_t>(max)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_RecvSock, &msg, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return -1;
        }
        if (m_IfIndex == 0)
            return static_cast<int>(n);
        // An answer counts only on the interface this socket serves: the port
        // alone does not tell which network a broadcast came from.
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                // Copied out because the control data need not be aligned for in_pktinfo.
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                if (static_cast<unsigned>(info.ipi_ifindex) == m_IfIndex)
                    return static_cast<int>(n);
            }
        }
        // From another interface: drop it and wait on for the rest of the time.
    }
}
