#pragma once
// The GigE devices that answered one discovery broadcast on one interface: up to
// 250 discovery acknowledges of 256 bytes, each with its time of last answer.

#include <array>
#include <cstdint>

class CGevDeviceTable
{
public:
    static constexpr int kMaxDevices = 250;
    static constexpr int kAckSize = 256;
    using Ack = std::array<std::uint8_t, kAckSize>;

    // Field offsets of the discovery acknowledge.
    static constexpr int kAnswerOffset = 2;
    static constexpr int kMacOffset = 18;
    static constexpr int kIpOffset = 44;
    static constexpr int kMaskOffset = 60;
    static constexpr int kInfoOffset = 176;
    static constexpr int kInfoSize = 48;
    // Shorter datagrams do not carry every field read here.
    static constexpr int kMinAckSize = kInfoOffset + kInfoSize;

    static constexpr std::uint16_t kDiscoveryAck = 0x0003;

    // Empties the table (count, in-use marks and times).
    void Clear();

    // Takes one received datagram. A discovery acknowledge whose
    // manufacturer-specific information begins with `filter` is appended, or only
    // refreshes the time of an entry with the same MAC and IP; anything else, and
    // a new device when the table is full, is ignored. True when it was taken.
    bool Offer(const std::uint8_t* data, int len, const char* filter, std::uint64_t now);

    int Count() const { return m_DevCount; }
    bool Valid(int i) const { return i >= 0 && i < m_DevCount && m_Valid[i]; }
    const Ack& Entry(int i) const { return m_Devices[i]; }
    std::uint64_t LastAck(int i) const { return m_LastAck[i]; }

    // Fields of an acknowledge; addresses in network byte order.
    static std::uint32_t AckIp(const Ack& a);
    static std::uint32_t AckMask(const Ack& a);
    static const std::uint8_t* AckMac(const Ack& a) { return a.data() + kMacOffset; }

private:
    std::array<Ack, kMaxDevices> m_Devices{};
    std::array<bool, kMaxDevices> m_Valid{};
    std::array<std::uint64_t, kMaxDevices> m_LastAck{};
    int m_DevCount = 0;
};
