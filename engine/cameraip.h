#pragma once
// GigE camera address repair at start-up: finds the GigE cameras on every usable
// network interface and gives each one outside its interface's subnet a free
// address of that subnet.

#include "engine/gevdevicetable.h"
#include "engine/gevdiscovery.h"
#include "engine/gevforceip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// -1 when no usable interface was found, 0 when no device answered, else the
// number of cameras that got a new address. Off the device only the interfaces
// named in MOULD_GIGE_IFACES (comma- or blank-separated) are used.
int RepairAllCameraIP();

class CIpConfig
{
public:
    static constexpr int kMaxIfaces = 32;
    static constexpr int kMaxDevs = kMaxIfaces * CGevDeviceTable::kMaxDevices;

    // Addresses and masks in network byte order.
    struct IfaceEntry {
        std::string name;
        std::uint8_t mac[6] = {};
        std::uint32_t addr = 0;
        std::uint32_t mask = 0;
        unsigned index = 0;
    };

    // The ARP probe, as `arpping`.
    using Probe = std::function<int(std::uint32_t candidate, std::uint32_t ownIp, const std::uint8_t* ownMac,
                                    const char* ifName)>;

    CIpConfig() = default;
    ~CIpConfig();

    // Lists the usable interfaces and starts discovery on each. Their number.
    int DeviceEnumeInit();

    // Broadcasts discovery on every interface, waits for the answers and
    // gathers them in interface order.
    void RefreshDevList();

    // True when device `i` sits in its interface's subnet at an address of its own.
    bool IsDevIPValid(int i) const;

    // Gives device `i` a free address of its interface's subnet. True when the
    // device acknowledged it.
    bool AutoSetIpAddr(int i);

    // The repair steps after DeviceEnumeInit; the value of RepairAllCameraIP.
    int RepairAll();

    int IfaceCount() const { return int(m_Ifaces.size()); }
    int DevCount() const { return int(m_DevList.size()); }
    const IfaceEntry& Iface(int i) const { return m_Ifaces[i]; }
    const CGevDeviceTable::Ack& Dev(int i) const { return m_DevList[i]; }
    int DevIface(int i) const { return m_DevIface[i]; }

    // The interfaces that are used, in order, from all of the system's IPv4
    // entries: none whose address begins with 0 or 255 or is 127.0.0.1 or
    // 224.0.0.1, off the device only those named in `allowed`, at most 32.
    static std::vector<IfaceEntry> SelectIfaces(const std::vector<IfaceEntry>& all, bool device,
                                                const std::vector<std::string>& allowed);

    // The names in MOULD_GIGE_IFACES.
    static std::vector<std::string> AllowedIfaces();

    static bool IsSubnetValid(std::uint32_t ifAddr, std::uint32_t ifMask, std::uint32_t devAddr, std::uint32_t devMask);

    // One random address of the interface's subnet other than its own; 0 when
    // 100 draws all hit the interface's address.
    static std::uint32_t DrawCandidate(std::uint32_t ifAddr, std::uint32_t ifMask);

    // Up to 5 drawn candidates probed in turn: the first the probe calls free,
    // or 0 when none was. A probe that could not be made proves nothing free.
    static std::uint32_t FindFreeAddress(const IfaceEntry& iface, const Probe& probe);

private:
    std::vector<IfaceEntry> m_Ifaces;
    std::vector<std::unique_ptr<CGevDiscovery>> m_Discovery;
    std::vector<CGevDeviceTable::Ack> m_DevList;
    std::vector<int> m_DevIface;
    std::unique_ptr<CGevForceIp> m_ForceIp;
};
