/*
 * Collects discovery answers in a fixed table. Offer checks length, answer code and filter before
 * it touches the table, then refreshes the matching entry or appends a new one. Clear resets
 * count, marks and times but leaves the old acknowledge bytes, which Offer overwrites as entries
 * are added.
 */
#include "engine/gevdevicetable.h"

#include <cstring>

void CGevDeviceTable::Clear()
{
    m_DevCount = 0;
    m_Valid.fill(false);
    m_LastAck.fill(0);
}

std::uint32_t CGevDeviceTable::AckIp(const Ack& a)
{
    std::uint32_t v;
    std::memcpy(&v, a.data() + kIpOffset, 4);
    return v;
}

std::uint32_t CGevDeviceTable::AckMask(const Ack& a)
{
    std::uint32_t v;
    std::memcpy(&v, a.data() + kMaskOffset, 4);
    return v;
}

bool CGevDeviceTable::Offer(const std::uint8_t* data, int len, const char* filter, std::uint64_t now)
{
    if (!data || len < kMinAckSize)
        return false;
    const std::uint16_t answer = std::uint16_t(data[kAnswerOffset] << 8 | data[kAnswerOffset + 1]);
    if (answer != kDiscoveryAck)
        return false;
    const size_t flen = std::strlen(filter);
    if (flen > size_t(kInfoSize) || std::memcmp(data + kInfoOffset, filter, flen) != 0)
        return false;

    // Zeroed first, so a datagram of 224 to 255 bytes leaves a defined tail.
    Ack ack{};
    std::memcpy(ack.data(), data, size_t(len < kAckSize ? len : kAckSize));

    for (int i = 0; i < m_DevCount; ++i) {
        if (!m_Valid[i])
            continue;
        // A device that answers from a new IP address gets a second entry.
        if (std::memcmp(AckMac(m_Devices[i]), AckMac(ack), 6) == 0 && AckIp(m_Devices[i]) == AckIp(ack)) {
            m_LastAck[i] = now;
            return true;
        }
    }
    if (m_DevCount >= kMaxDevices)
        return false;
    m_Devices[m_DevCount] = ack;
    m_Valid[m_DevCount] = true;
    m_LastAck[m_DevCount] = now;
    ++m_DevCount;
    return true;
}
