/*
 * Moves GigE cameras that sit outside their interface's subnet to a free address inside it. A
 * CIpConfig first chooses the interfaces and starts one discovery on each, then broadcasts,
 * gathers the answers and repairs device by device. DeviceEnumeInit must run before RepairAll,
 * which returns -1 without interfaces. m_DevList and m_DevIface run in parallel, and the index in
 * m_DevIface is valid for both m_Ifaces and m_Discovery because those two are filled in the same
 * order.
 */
#include "engine/cameraip.h"

#include "engine/arping.h"
#include "platform/sysaction.h"
#include "platform/tickcount.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::uint32_t Ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    // The bytes are laid out in memory as written, which is network byte order on any machine, so
    // the result compares directly with s_addr.
    const std::uint8_t bytes[4] = {a, b, c, d};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// Aliases ("eth0:1") share their device's index.
unsigned DeviceIndex(const std::string& name)
{
    // Without a colon find gives npos, and substr then returns the whole name.
    const std::string dev = name.substr(0, name.find(':'));
    return ::if_nametoindex(dev.c_str());
}

void ReadMac(const std::string& name, std::uint8_t* mac)
{
    // Cleared first, so a failure further down leaves six zero bytes and no leftovers.
    std::memset(mac, 0, 6);
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    ifreq req{};
    // req is zeroed and one byte is held back, so a name that is too long is cut but still
    // terminated.
    std::strncpy(req.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (::ioctl(s, SIOCGIFHWADDR, &req) == 0)
        std::memcpy(mac, req.ifr_hwaddr.sa_data, 6);
    ::close(s);
}

}  // namespace

CIpConfig::~CIpConfig()
{
    // Stops every receive thread and closes every socket.
    m_ForceIp.reset();
    m_Discovery.clear();
}

std::vector<std::string> CIpConfig::AllowedIfaces()
{
    std::vector<std::string> names;
    const char* env = std::getenv("MOULD_GIGE_IFACES");
    if (!env)
        return names;
    std::string cur;
    // The end of the string is handled inside the loop so that the last name is stored too. In
    // "eth0, eth1" the comma stores "eth0", the blank finds cur empty and adds nothing, and the
    // terminator stores "eth1".
    for (const char* p = env;; ++p) {
        if (*p == '\0' || *p == ',' || *p == ' ' || *p == '\t') {
            if (!cur.empty())
                names.push_back(cur);
            cur.clear();
            if (*p == '\0')
                break;
        } else {
            cur += *p;
        }
    }
    return names;
}

std::vector<CIpConfig::IfaceEntry> CIpConfig::SelectIfaces(const std::vector<IfaceEntry>& all, bool device,
                                                           const std::vector<std::string>& allowed)
{
    std::vector<IfaceEntry> used;
    for (const IfaceEntry& e : all) {
        if (int(used.size()) >= kMaxIfaces)
            break;
        std::uint8_t first;
        // In network byte order the first byte in memory is the first number of the dotted
        // address.
        std::memcpy(&first, &e.addr, 1);
        if (first == 0 || first == 255 || e.addr == Ip(127, 0, 0, 1) || e.addr == Ip(224, 0, 0, 1))
            continue;
        if (!device) {
            bool named = false;
            for (const std::string& n : allowed)
                named = named || n == e.name;
            if (!named)
                continue;
        }
        used.push_back(e);
    }
    return used;
}

int CIpConfig::DeviceEnumeInit()
{
    m_Discovery.clear();
    m_Ifaces.clear();

    const bool device = SysAction::isDevice();
    const std::vector<std::string> allowed = AllowedIfaces();
    // Off the device nothing is asked of the real network unless named.
    if (!device && allowed.empty())
        return 0;

    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    std::vector<IfaceEntry> all;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs gives one entry per address, including other families and interfaces without
        // an address.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name)
            continue;
        IfaceEntry e;
        e.name = a->ifa_name;
        e.addr = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        if (a->ifa_netmask)
            e.mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr;
        all.push_back(e);
    }
    ::freeifaddrs(list);

    m_Ifaces = SelectIfaces(all, device, allowed);
    for (IfaceEntry& e : m_Ifaces) {
        ReadMac(e.name, e.mac);
        e.index = DeviceIndex(e.name);
        m_Discovery.push_back(std::make_unique<CGevDiscovery>("F622", e.addr, false, e.index));
    }
    return int(m_Ifaces.size());
}

void CIpConfig::RefreshDevList()
{
    // All broadcasts go out before the single wait, so the 200 ms are spent once and not once per
    // interface.
    for (auto& d : m_Discovery)
        d->SendDiscovery();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    m_DevList.clear();
    m_DevIface.clear();
    for (size_t k = 0; k < m_Discovery.size(); ++k) {
        for (const auto& ack : m_Discovery[k]->Devices()) {
            if (int(m_DevList.size()) >= kMaxDevs)
                return;
            m_DevList.push_back(ack);
            m_DevIface.push_back(int(k));
        }
    }
}

bool CIpConfig::IsSubnetValid(std::uint32_t ifAddr, std::uint32_t ifMask, std::uint32_t devAddr, std::uint32_t devMask)
{
    // Each side uses its own mask. With /24 on the interface, /16 on the device and a third byte
    // of 1 in both addresses, the nets end in 1.0 and 0.0, so the device counts as outside
    // although the first three bytes agree. A device holding the interface's own address also
    // fails.
    return (ifAddr & ifMask) == (devAddr & devMask) && devAddr != ifAddr;
}

bool CIpConfig::IsDevIPValid(int i) const
{
    const IfaceEntry& f = m_Ifaces[size_t(m_DevIface[size_t(i)])];
    const auto& ack = m_DevList[size_t(i)];
    return IsSubnetValid(f.addr, f.mask, CGevDeviceTable::AckIp(ack), CGevDeviceTable::AckMask(ack));
}

std::uint32_t CIpConfig::DrawCandidate(std::uint32_t ifAddr, std::uint32_t ifMask)
{
    const std::uint32_t net = ifAddr & ifMask;
    for (int draw = 0; draw < 100; ++draw) {
        std::uint8_t bytes[4];
        // Each byte falls between 10 and 244 + 10 = 254, so with a mask that ends on a byte
        // boundary the host part is never all zeros or all ones.
        for (auto& b : bytes)
            b = std::uint8_t(std::rand() % 245 + 10);
        std::uint32_t v;
        std::memcpy(&v, bytes, 4);
        // Host bits come from the draw and network bits from the interface. They do not overlap,
        // so the sum carries nothing over.
        const std::uint32_t cand = (v & ~ifMask) + net;
        if (cand != ifAddr)
            return cand;
    }
    // Reached for certain with an all-ones mask: no host bits are left, and each draw equals the
    // interface's address.
    return 0;
}

std::uint32_t CIpConfig::FindFreeAddress(const IfaceEntry& iface, const Probe& probe)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::uint32_t cand = DrawCandidate(iface.addr, iface.mask);
        if (cand == 0)
            continue;
        // Only a probe that ran and heard nothing shows the address is free.
        if (probe(cand, iface.addr, iface.mac, iface.name.c_str()) == 1)
            return cand;
    }
    return 0;
}

bool CIpConfig::AutoSetIpAddr(int i)
{
    const IfaceEntry& f = m_Ifaces[size_t(m_DevIface[size_t(i)])];
    // Seeds the std::rand that DrawCandidate draws from.
    std::srand(unsigned(GetTickCount()));
    const std::uint32_t cand = FindFreeAddress(f, arpping);
    if (cand == 0)
        return false;  // no address proved free: better left as it is than doubled
    m_ForceIp = std::make_unique<CGevForceIp>(f.addr, f.index);
    // The device is addressed by its MAC, since its present IP lies outside the subnet. m_DevList
    // keeps the old address until the next RefreshDevList.
    return m_ForceIp->ForceIp(CGevDeviceTable::AckMac(m_DevList[size_t(i)]), cand, f.mask, 0, CGevForceIp::Timing());
}

int CIpConfig::RepairAll()
{
    if (m_Ifaces.empty())
        return -1;
    RefreshDevList();
    if (m_DevList.empty())
        return 0;
    int repaired = 0;
    for (int i = 0; i < DevCount(); ++i)
        if (!IsDevIPValid(i) && AutoSetIpAddr(i))
            ++repaired;
    return repaired;
}

// The return of DeviceEnumeInit can be ignored because RepairAll checks the interface list itself.
// The local object closes its sockets before the caller goes on.
int RepairAllCameraIP()
{
    CIpConfig config;
    config.DeviceEnumeInit();
    return config.RepairAll();
}
