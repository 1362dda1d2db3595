/*
 * Probes an address by broadcasting one ARP request on a raw packet socket and waiting up to a
 * second for a matching reply. arpping sets up the socket, sends the frame built by
 * ArpRequestFrame and passes each received frame to IsArpReplyFor. Failures from sending onwards
 * count as "in use", so an address is reported free only after silence.
 */
#include "engine/arping.h"

#include "platform/tickcount.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEthHeader = 14;

// Closes the descriptor on every return path. Don't copy it: each copy would close the same fd.
struct SocketCloser {
    int fd;
    ~SocketCloser() { ::close(fd); }
};

}  // namespace

// Layout: 14 bytes of Ethernet header, 28 of ARP and 18 of padding, which makes 60, the Ethernet
// minimum without checksum.
std::array<std::uint8_t, 60> ArpRequestFrame(std::uint32_t candidate, std::uint32_t ownIp, const std::uint8_t* ownMac)
{
    std::array<std::uint8_t, 60> f{};
    std::memset(f.data(), 0xFF, 6);                 // to everyone
    std::memcpy(f.data() + 6, ownMac, 6);
    f[12] = 0x08;
    f[13] = 0x06;                                    // ARP
    std::uint8_t* a = f.data() + kEthHeader;
    a[0] = 0x00; a[1] = 0x01;                        // Ethernet
    a[2] = 0x08; a[3] = 0x00;                        // IPv4
    a[4] = 6;
    a[5] = 4;
    a[6] = 0x00; a[7] = 0x01;                        // request
    std::memcpy(a + 8, ownMac, 6);
    std::memcpy(a + 14, &ownIp, 4);
    // The target's hardware address is what is being asked for, so it is left zero.
    std::memset(a + 18, 0, 6);
    std::memcpy(a + 24, &candidate, 4);
    return f;                                        // the last 18 bytes stay 0
}

bool IsArpReplyFor(const std::uint8_t* frame, int len, std::uint32_t candidate, const std::uint8_t* ownMac)
{
    // 14 + 28 = 42 bytes is the least that holds all fields read below.
    if (!frame || len < kEthHeader + 28)
        return false;
    if (frame[12] != 0x08 || frame[13] != 0x06)
        return false;
    const std::uint8_t* a = frame + kEthHeader;
    if (a[6] != 0x00 || a[7] != 0x02)
        return false;
    // The socket sees other ARP traffic as well, so the reply must be addressed to our MAC and
    // name the candidate as its sender.
    return std::memcmp(a + 18, ownMac, 6) == 0 && std::memcmp(a + 14, &candidate, 4) == 0;
}

int arpping(std::uint32_t candidate, std::uint32_t ownIp, const std::uint8_t* ownMac, const char* ifName)
{
    const int s = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (s < 0)
        return -1;
    SocketCloser closer{s};
    const int on = 1;
    if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return -1;
    const unsigned index = ::if_nametoindex(ifName);
    if (index == 0)
        return -1;
    // Bound to the interface: replies arriving elsewhere say nothing of this link.
    sockaddr_ll ll{};
    ll.sll_family = AF_PACKET;
    ll.sll_protocol = htons(ETH_P_ARP);
    ll.sll_ifindex = int(index);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&ll), sizeof ll) != 0)
        return -1;

    const auto frame = ArpRequestFrame(candidate, ownIp, ownMac);
    sockaddr_ll to = ll;
    to.sll_halen = 6;
    std::memset(to.sll_addr, 0xFF, 6);
    if (::sendto(s, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
        ssize_t(frame.size()))
        return 0;

    // A fixed deadline: unrelated frames don't prolong the wait. If one arrives after 300 ms, the
    // next poll gets 700.
    const std::uint64_t end = GetTickCount() + 1000;
    std::uint8_t buf[1514];
    for (;;) {
        const std::uint64_t now = GetTickCount();
        // Must precede the subtraction below, which is unsigned and would wrap once the deadline
        // has passed.
        if (now >= end)
            return 1;
        pollfd p{s, POLLIN, 0};
        const int r = ::poll(&p, 1, int(end - now));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        if (r == 0)
            return 1;
        // Never blocks, so a wakeup without a readable frame leads back to the deadline check.
        const ssize_t n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return 0;
        }
        if (IsArpReplyFor(buf, int(n), candidate, ownMac))
            return 0;
    }
}
