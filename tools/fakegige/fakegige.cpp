// Fake GigE camera: answers GVCP discovery and the vendor force-IP command on
// one network interface, the way the cameras repaired at start-up do. Meant to
// run inside a network namespace of its own (ip netns exec ...).
//
//   fakegige --iface NAME [--mac aa:bb:cc:dd:ee:ff] [--ip A.B.C.D] [--mask A.B.C.D]
//            [--info TEXT] [--reply-iface NAME] [--arp-all] [--log FILE]
//            [--duration SECONDS]
//
// Every received datagram is logged as one line "rx <hex bytes>" (FILE, or
// stderr). Discovery (0x0002) gets a 256-byte acknowledge with the MAC, the
// current address and mask and the manufacturer-specific information TEXT
// (default "F622"); a force-IP (0xF008) for our MAC takes the new address and
// mask (later discoveries report them) and is acknowledged with 0xF009. Both
// answers go as broadcasts to the sender's port, out of --reply-iface when given
// (default the interface itself). --arp-all answers every ARP request on the
// interface, so that every address looks taken. Prints "ready" on stdout once
// listening. Ends on SIGTERM or SIGINT, or after --duration.

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

struct Options {
    std::string iface;
    std::string replyIface;
    std::uint8_t mac[6] = {0x00, 0x0c, 0xdf, 0x01, 0x02, 0x03};
    std::uint32_t ip = 0;
    std::uint32_t mask = 0;
    std::string info = "F622";
    bool arpAll = false;
    std::string log;
    double duration = 0;
};

bool ParseMac(const char* s, std::uint8_t* mac)
{
    unsigned v[6];
    if (std::sscanf(s, "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = std::uint8_t(v[i]);
    return true;
}

int UdpOn(const std::string& iface, bool bindPort)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::setsockopt(s, SOL_SOCKET, SO_BINDTODEVICE, iface.c_str(), socklen_t(iface.size() + 1)) != 0) {
        ::close(s);
        return -1;
    }
    if (bindPort) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(3956);
        if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
    }
    return s;
}

void Log(FILE* out, const std::uint8_t* data, ssize_t n)
{
    std::fprintf(out, "rx");
    for (ssize_t i = 0; i < n; ++i)
        std::fprintf(out, " %02x", data[i]);
    std::fprintf(out, "\n");
    std::fflush(out);
}

void SendBroadcast(int s, std::uint16_t port, const std::uint8_t* data, size_t len)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(port);
    ::sendto(s, data, len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void AnswerArp(int p, const Options& o)
{
    std::uint8_t f[1514];
    const ssize_t n = ::recv(p, f, sizeof f, MSG_DONTWAIT);
    if (n < 42 || f[12] != 0x08 || f[13] != 0x06 || f[20] != 0x00 || f[21] != 0x01)
        return;
    std::uint8_t r[60] = {};
    std::memcpy(r, f + 6, 6);           // back to the asker
    std::memcpy(r + 6, o.mac, 6);
    r[12] = 0x08;
    r[13] = 0x06;
    std::memcpy(r + 14, f + 14, 6);     // hardware and protocol types and sizes
    r[20] = 0x00;
    r[21] = 0x02;                       // reply
    std::memcpy(r + 22, o.mac, 6);      // sender: us, with the address asked for
    std::memcpy(r + 28, f + 38, 4);
    std::memcpy(r + 32, f + 22, 6);     // target: the asker
    std::memcpy(r + 38, f + 28, 4);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = int(if_nametoindex(o.iface.c_str()));
    to.sll_halen = 6;
    std::memcpy(to.sll_addr, f + 6, 6);
    ::sendto(p, r, sizeof r, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void Answer(int reply, const std::uint8_t* d, ssize_t n, std::uint16_t port, Options& o)
{
    if (n < 8 || d[0] != 0x42)
        return;
    const std::uint16_t cmd = std::uint16_t(d[2] << 8 | d[3]);
    if (cmd == 0x0002) {
        std::uint8_t ack[256] = {};
        ack[2] = 0x00;
        ack[3] = 0x03;
        ack[4] = 0x00;
        ack[5] = 248;
        ack[6] = d[6];
        ack[7] = d[7];
        ack[9] = 0x01;                  // version 1.0
        std::memcpy(ack + 18, o.mac, 6);
        std::memcpy(ack + 44, &o.ip, 4);
        std::memcpy(ack + 60, &o.mask, 4);
        std::memcpy(ack + 80, "FakeCam", 7);
        std::memcpy(ack + 112, "GigE-Test", 9);
        std::memcpy(ack + 176, o.info.data(), o.info.size() < 48 ? o.info.size() : 48);
        std::memcpy(ack + 224, "FAKE0001", 8);
        SendBroadcast(reply, port, ack, sizeof ack);
    } else if (cmd == 0xF008 && n >= 26 && std::memcmp(d + 8, o.mac, 6) == 0) {
        std::memcpy(&o.ip, d + 14, 4);
        std::memcpy(&o.mask, d + 18, 4);
        const std::uint8_t ack[8] = {0x00, 0x00, 0xF0, 0x09, 0x00, 0x00, d[6], d[7]};
        SendBroadcast(reply, port, ack, sizeof ack);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--iface" && more)
            o.iface = argv[++i];
        else if (a == "--reply-iface" && more)
            o.replyIface = argv[++i];
        else if (a == "--mac" && more) {
            if (!ParseMac(argv[++i], o.mac)) {
                std::fprintf(stderr, "fakegige: bad MAC %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--ip" && more)
            o.ip = inet_addr(argv[++i]);
        else if (a == "--mask" && more)
            o.mask = inet_addr(argv[++i]);
        else if (a == "--info" && more)
            o.info = argv[++i];
        else if (a == "--arp-all")
            o.arpAll = true;
        else if (a == "--log" && more)
            o.log = argv[++i];
        else if (a == "--duration" && more)
            o.duration = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: fakegige --iface NAME [--mac M] [--ip A] [--mask M] [--info T] "
                                 "[--reply-iface NAME] [--arp-all] [--log FILE] [--duration S]\n");
            return 2;
        }
    }
    if (o.iface.empty()) {
        std::fprintf(stderr, "fakegige: --iface is needed\n");
        return 2;
    }
    if (o.replyIface.empty())
        o.replyIface = o.iface;

    FILE* log = stderr;
    if (!o.log.empty()) {
        log = std::fopen(o.log.c_str(), "a");
        if (!log) {
            std::fprintf(stderr, "fakegige: cannot write %s\n", o.log.c_str());
            return 1;
        }
    }

    const int s = UdpOn(o.iface, true);
    const int reply = o.replyIface == o.iface ? s : UdpOn(o.replyIface, false);
    if (s < 0 || reply < 0) {
        std::fprintf(stderr, "fakegige: cannot listen on %s: %s\n", o.iface.c_str(), std::strerror(errno));
        return 1;
    }
    int arp = -1;
    if (o.arpAll) {
        arp = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP));
        sockaddr_ll ll{};
        ll.sll_family = AF_PACKET;
        ll.sll_protocol = htons(ETH_P_ARP);
        ll.sll_ifindex = int(if_nametoindex(o.iface.c_str()));
        if (arp < 0 || ::bind(arp, reinterpret_cast<const sockaddr*>(&ll), sizeof ll) != 0) {
            std::fprintf(stderr, "fakegige: no packet socket on %s: %s\n", o.iface.c_str(), std::strerror(errno));
            return 1;
        }
    }

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::printf("ready\n");
    std::fflush(stdout);

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!gStop) {
        if (o.duration > 0) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9 >= o.duration)
                break;
        }
        pollfd p[2] = {{s, POLLIN, 0}, {arp, POLLIN, 0}};
        const int r = ::poll(p, arp >= 0 ? 2 : 1, 100);
        if (r <= 0)
            continue;
        if (p[0].revents & POLLIN) {
            std::uint8_t buf[1500];
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t n = ::recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n > 0) {
                Log(log, buf, n);
                Answer(reply, buf, n, ntohs(from.sin_port), o);
            }
        }
        if (arp >= 0 && (p[1].revents & POLLIN))
            AnswerArp(arp, o);
    }
    return 0;
}
