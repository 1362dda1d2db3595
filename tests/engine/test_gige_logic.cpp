// GigE address repair without a network: packet layouts, the subnet test, the
// candidate search with its probe, the device table and the interface choice.

#include "engine/arping.h"
#include "engine/cameraip.h"
#include "engine/gevdevicetable.h"
#include "engine/gevdiscovery.h"
#include "engine/gevforceip.h"
#include "platform/sysaction.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds hand-built interfaces, datagrams and ARP frames to the repair's building blocks and
// compares what comes back with literal bytes, addresses and counts. Addresses travel as 32-bit
// values in network order, so they are compared for equality only, and single numbers are taken
// out by position in memory. The address search gets its probe as a callback and the device table
// gets its times as arguments, which lets scripted answers and made-up times replace a link and a
// clock. Tests that set MOULD_GIGE_IFACES must unset it again, because the environment is shared
// by the whole process.
std::uint32_t A(const char* dotted)
{
    return inet_addr(dotted);
}

std::uint8_t Byte(std::uint32_t netOrder, int k)
{
    std::uint8_t b[4];
    std::memcpy(b, &netOrder, 4);
    return b[k];
}

// A discovery acknowledge as a camera sends it.
std::vector<std::uint8_t> Ack(const std::uint8_t* mac, const char* ip, const char* mask, const char* info = "F622")
{
    // The 8 header bytes and a payload of 248 make up the 256. Bytes 2 and 3 hold the answer code
    // 0x0003, bytes 4 and 5 the payload length, high byte first.
    std::vector<std::uint8_t> a(256, 0);
    a[3] = 0x03;
    a[5] = 248;
    // Offsets count from the start of the datagram, header included, so the address at 44 lies at
    // payload offset 36.
    std::memcpy(&a[18], mac, 6);
    const std::uint32_t i = A(ip), m = A(mask);
    std::memcpy(&a[44], &i, 4);
    std::memcpy(&a[60], &m, 4);
    // Copied without its terminator; the zero fill ends the text, and an empty info leaves the
    // field all zero.
    std::memcpy(&a[176], info, std::strlen(info));
    return a;
}

// Every entry gets the same MAC, 02:00:00:00:00:05, so tests can tell interfaces apart only by
// name, address and mask.
CIpConfig::IfaceEntry Iface(const char* name, const char* ip, const char* mask)
{
    CIpConfig::IfaceEntry e;
    e.name = name;
    e.addr = A(ip);
    e.mask = A(mask);
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, 0x05};
    std::memcpy(e.mac, mac, 6);
    return e;
}

}  // namespace

TEST(GigeLogic, SubnetTest)
{
    struct Case {
        const char* ifIp;
        const char* ifMask;
        const char* devIp;
        const char* devMask;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.1.5", "255.255.255.0", "10.0.0.7", "255.0.0.0", false},
        {"192.168.1.5", "255.255.255.0", "192.168.1.5", "255.255.255.0", false},   // the interface's own address
        {"192.168.1.5", "255.255.255.0", "192.168.1.77", "255.255.0.0", false},    // network 192.168.0.0
        {"192.168.1.5", "255.255.255.0", "192.168.1.77", "255.255.255.0", true},
        {"10.1.2.3", "255.0.0.0", "10.200.0.9", "255.0.0.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIpConfig::IsSubnetValid(A(c.ifIp), A(c.ifMask), A(c.devIp), A(c.devMask)), c.valid)
            << c.devIp << "/" << c.devMask << " on " << c.ifIp << "/" << c.ifMask;
}

TEST(GigeLogic, CandidatesStayInTheSubnetAndOffTheInterfaceAddress)
{
    // Whatever the draws take from std::rand is the same sequence in each run, so a failing
    // candidate can be reproduced.
    std::srand(7);
    // Host bytes are drawn from 10 to 254. The address ending in 5 lies outside that range and
    // cannot be hit; the one ending in 20 lies inside, and 3000 draws over 245 values would hit it
    // about 12 times if it were not excluded.
    for (const char* own : {"192.168.1.5", "192.168.1.20"}) {
        bool sawOther = false;
        for (int k = 0; k < 3000; ++k) {
            const std::uint32_t c = CIpConfig::DrawCandidate(A(own), A("255.255.255.0"));
            ASSERT_EQ(Byte(c, 0), 192);
            ASSERT_EQ(Byte(c, 1), 168);
            ASSERT_EQ(Byte(c, 2), 1);
            ASSERT_GE(Byte(c, 3), 10);
            ASSERT_LE(Byte(c, 3), 254);
            ASSERT_NE(c, A(own));
            sawOther = sawOther || Byte(c, 3) != Byte(A(own), 3);
        }
        EXPECT_TRUE(sawOther);
    }
    // Wider subnets draw every host byte the same way.
    const std::uint32_t c = CIpConfig::DrawCandidate(A("10.0.0.1"), A("255.0.0.0"));
    EXPECT_EQ(Byte(c, 0), 10);
    for (int k = 1; k < 4; ++k) {
        EXPECT_GE(Byte(c, k), 10);
        EXPECT_LE(Byte(c, k), 254);
    }
    // A /32 interface has no other address: every draw hits its own.
    EXPECT_EQ(CIpConfig::DrawCandidate(A("192.168.1.5"), A("255.255.255.255")), 0u);
}

TEST(GigeLogic, OnlyAProbeThatHeardNothingMakesAnAddressFree)
{
    // The probe answers 1 when nobody replied, 0 when the address is in use and -1 when it could
    // not be made. Only 1 accepts the candidate; the other two lead to another draw, and after
    // five probes the search gives up and returns 0.
    struct Case {
        const char* name;
        std::vector<int> results;  // what the probe answers, in turn
        int expectCalls;
        int freeAt;                // which call's candidate is taken; -1 none
    };
    // A row without a 1 must list five answers: the probe indexes them by call number without a
    // bounds check.
    const Case cases[] = {
        {"free at once", {1}, 1, 0},
        {"third is free", {0, 0, 1}, 3, 2},
        {"all in use", {0, 0, 0, 0, 0}, 5, -1},
        {"probe cannot be made", {-1, -1, -1, -1, -1}, 5, -1},
        {"failed probe then free", {-1, 1}, 2, 1},
    };
    const CIpConfig::IfaceEntry eth = Iface("eth1", "192.168.1.5", "255.255.255.0");
    for (const Case& c : cases) {
        std::vector<std::uint32_t> asked;
        auto probe = [&](std::uint32_t cand, std::uint32_t own, const std::uint8_t* mac, const char* ifName) {
            EXPECT_EQ(own, eth.addr);
            EXPECT_EQ(std::memcmp(mac, eth.mac, 6), 0);
            EXPECT_STREQ(ifName, "eth1");
            asked.push_back(cand);
            // The candidate is already stored, so the first call sees a size of 1 and reads answer
            // 0.
            return c.results[asked.size() - 1];
        };
        const std::uint32_t got = CIpConfig::FindFreeAddress(eth, probe);
        EXPECT_EQ(int(asked.size()), c.expectCalls) << c.name;
        if (c.freeAt < 0)
            EXPECT_EQ(got, 0u) << c.name;
        else
            EXPECT_EQ(got, asked.at(size_t(c.freeAt))) << c.name;
        // Every address that was asked about must be usable on the interface, not just the one
        // accepted in the end.
        for (std::uint32_t a : asked)
            EXPECT_TRUE(CIpConfig::IsSubnetValid(eth.addr, eth.mask, a, eth.mask)) << c.name;
    }
    // Nothing to probe on a /32 interface.
    int calls = 0;
    // This probe would accept any address, so a result of 0 with no calls means the search stopped
    // before asking. DrawCandidate returns 0 for the same interface.
    const auto none = CIpConfig::FindFreeAddress(Iface("eth1", "192.168.1.5", "255.255.255.255"),
                                                 [&](std::uint32_t, std::uint32_t, const std::uint8_t*, const char*) {
                                                     ++calls;
                                                     return 1;
                                                 });
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(calls, 0);
}

TEST(GigeLogic, DeviceTableFilterDuplicatesAndFullTable)
{
    const std::uint8_t mac1[6] = {0x00, 0x0c, 0xdf, 0, 0, 1};
    const std::uint8_t mac2[6] = {0x00, 0x0c, 0xdf, 0, 0, 2};
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> datagrams;
        int count;
    };
    auto notAck = Ack(mac1, "10.0.0.7", "255.0.0.0");
    // Only the low byte of the answer code changes, so nothing else can be the cause of the
    // refusal.
    notAck[3] = 0x09;
    auto shortAck = Ack(mac1, "10.0.0.7", "255.0.0.0");
    // The maker info at 176 to 179 survives the cut to 200 bytes, so the filter would still match
    // and the length has to be what rejects the datagram.
    shortAck.resize(200);
    // An entry is identified by MAC and address together: one MAC at two addresses gives two
    // entries, and so do two MACs at one address. The filter matches as a prefix, so F622-GigE
    // passes while F623 fails on its fourth character.
    const Case cases[] = {
        {"taken", {Ack(mac1, "10.0.0.7", "255.0.0.0")}, 1},
        {"filter prefix only", {Ack(mac1, "10.0.0.7", "255.0.0.0", "F622-GigE")}, 1},
        {"other maker ignored", {Ack(mac1, "10.0.0.7", "255.0.0.0", "F623")}, 0},
        {"no maker info ignored", {Ack(mac1, "10.0.0.7", "255.0.0.0", "")}, 0},
        {"same device twice listed once", {Ack(mac1, "10.0.0.7", "255.0.0.0"), Ack(mac1, "10.0.0.7", "255.0.0.0")}, 1},
        {"same MAC at another address", {Ack(mac1, "10.0.0.7", "255.0.0.0"), Ack(mac1, "10.0.0.8", "255.0.0.0")}, 2},
        {"two devices", {Ack(mac1, "10.0.0.7", "255.0.0.0"), Ack(mac2, "10.0.0.7", "255.0.0.0")}, 2},
        {"not a discovery answer", {notAck}, 0},
        {"truncated answer", {shortAck}, 0},
    };
    for (const Case& c : cases) {
        CGevDeviceTable t;
        std::uint64_t now = 1000;
        for (const auto& d : c.datagrams)
            t.Offer(d.data(), int(d.size()), "F622", now++);
        EXPECT_EQ(t.Count(), c.count) << c.name;
    }

    // The duplicate refreshes the time of its entry.
    CGevDeviceTable t;
    const auto a = Ack(mac1, "10.0.0.7", "255.0.0.0");
    t.Offer(a.data(), 256, "F622", 100);
    // True here means the device is in the table, not that it was added: the count stays 1 and the
    // time moves from 100 to 250.
    EXPECT_TRUE(t.Offer(a.data(), 256, "F622", 250));
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.LastAck(0), 250u);
    // The accessors read the stored entry, so these checks also tie their offsets to the ones Ack
    // writes.
    EXPECT_EQ(CGevDeviceTable::AckIp(t.Entry(0)), A("10.0.0.7"));
    EXPECT_EQ(CGevDeviceTable::AckMask(t.Entry(0)), A("255.0.0.0"));
    EXPECT_EQ(std::memcmp(CGevDeviceTable::AckMac(t.Entry(0)), mac1, 6), 0);
}

TEST(GigeLogic, The251stDeviceIsIgnoredAndTheTableStaysUsable)
{
    CGevDeviceTable t;
    // Spreads the index over the last two MAC bytes to keep the devices distinct: 17 ends in 00:11
    // and 250 in 00:fa. The address is the same for all of them, so the MAC alone separates the
    // entries.
    auto macOf = [](int k, std::uint8_t* mac) {
        const std::uint8_t m[6] = {0x00, 0x0c, 0xdf, 0x00, std::uint8_t(k >> 8), std::uint8_t(k & 0xFF)};
        std::memcpy(mac, m, 6);
    };
    std::uint8_t mac[6];
    for (int k = 0; k < 250; ++k) {
        macOf(k, mac);
        const auto a = Ack(mac, "10.0.0.7", "255.0.0.0");
        ASSERT_TRUE(t.Offer(a.data(), 256, "F622", std::uint64_t(k)));
    }
    macOf(250, mac);
    const auto extra = Ack(mac, "10.0.0.7", "255.0.0.0");
    // A full table refuses a new device and displaces nobody; all 250 entries must still be valid
    // afterwards.
    EXPECT_FALSE(t.Offer(extra.data(), 256, "F622", 500));
    EXPECT_EQ(t.Count(), 250);
    for (int k = 0; k < 250; ++k)
        ASSERT_TRUE(t.Valid(k));

    // A device already listed is still refreshed in the full table.
    macOf(17, mac);
    const auto again = Ack(mac, "10.0.0.7", "255.0.0.0");
    EXPECT_TRUE(t.Offer(again.data(), 256, "F622", 900));
    // Entries keep their order of arrival, so device 17 sits at index 17. Its time was 17 from the
    // filling loop and is now 900.
    EXPECT_EQ(t.LastAck(17), 900u);
    EXPECT_EQ(t.Count(), 250);

    // Emptied for the next broadcast, it takes the device that did not fit.
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_FALSE(t.Valid(0));
    EXPECT_TRUE(t.Offer(extra.data(), 256, "F622", 1000));
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(std::memcmp(CGevDeviceTable::AckMac(t.Entry(0)), &extra[18], 6), 0);
}

TEST(GigeLogic, CommandLayouts)
{
    // Header fields go out high byte first: command 0x0002, payload length 0, then the request id
    // 0x1234 as 12 34.
    const auto d = CGevDiscovery::BuildCommand(0x1234);
    EXPECT_EQ(std::vector<std::uint8_t>(d.begin(), d.end()),
              (std::vector<std::uint8_t>{0x42, 0x11, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34}));

    const std::uint8_t mac[6] = {0x00, 0x0c, 0xdf, 0xaa, 0xbb, 0xcc};
    const auto f = CGevForceIp::BuildCommand(0xfffe, mac, A("192.168.1.77"), A("255.255.255.0"), 0);
    // The length 0x0038 is 56, the 64 bytes less the 8 of the header. The MAC starts at byte 8,
    // the new address at 14 and the mask at 18; everything after byte 27 must be zero, which the
    // resize below fills in.
    std::vector<std::uint8_t> want = {0x42, 0x11, 0xf0, 0x08, 0x00, 0x38, 0xff, 0xfe, 0x00, 0x0c, 0xdf, 0xaa,
                                      0xbb, 0xcc, 192,  168,  1,    77,   255,  255,  255,  0,    0,    0,
                                      0,    0,    0x00, 0x01};
    want.resize(64, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.end()), want);

    // AckStatus returns the 16-bit status in the first two bytes, but only if the answer code is
    // 0xf009, the id matches and all 8 header bytes are there; otherwise it returns -1. A camera's
    // refusal such as 0x8006 stays positive, so it cannot be confused with an answer that is not
    // ours.
    const std::uint8_t ok[8] = {0x00, 0x00, 0xf0, 0x09, 0x00, 0x00, 0xff, 0xfe};
    const std::uint8_t failed[8] = {0x80, 0x06, 0xf0, 0x09, 0x00, 0x00, 0xff, 0xfe};
    const std::uint8_t otherId[8] = {0x00, 0x00, 0xf0, 0x09, 0x00, 0x00, 0x00, 0x01};
    const std::uint8_t discoveryAck[8] = {0x00, 0x00, 0x00, 0x03, 0x00, 0xf8, 0xff, 0xfe};
    EXPECT_EQ(CGevForceIp::AckStatus(ok, 8, 0xfffe), 0);
    EXPECT_EQ(CGevForceIp::AckStatus(failed, 8, 0xfffe), 0x8006);
    EXPECT_EQ(CGevForceIp::AckStatus(otherId, 8, 0xfffe), -1);
    EXPECT_EQ(CGevForceIp::AckStatus(discoveryAck, 8, 0xfffe), -1);
    EXPECT_EQ(CGevForceIp::AckStatus(ok, 6, 0xfffe), -1);
}

TEST(GigeLogic, ArpFrames)
{
    const std::uint8_t own[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const auto f = ArpRequestFrame(A("192.168.1.99"), A("192.168.1.5"), own);
    // 14 bytes of Ethernet header and 28 of ARP make 42; the rest is zero padding up to 60, the
    // shortest Ethernet frame without its checksum. The target MAC is left zero because it is what
    // the request asks for.
    std::vector<std::uint8_t> want = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55,
                                      0x08, 0x06, 0x00, 0x01, 0x08, 0x00, 6,    4,    0x00, 0x01, 0x02, 0x11,
                                      0x22, 0x33, 0x44, 0x55, 192,  168,  1,    5,    0,    0,    0,    0,
                                      0,    0,    192,  168,  1,    99};
    want.resize(60, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.end()), want);

    // The reply the camera holding .99 sends back.
    std::uint8_t r[60] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x0c, 0xdf, 1, 2, 3, 0x08, 0x06,
                          0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x02, 0x00, 0x0c, 0xdf, 1, 2, 3, 192, 168, 1, 99,
                          0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 192, 168, 1, 5};
    EXPECT_TRUE(IsArpReplyFor(r, 60, A("192.168.1.99"), own));
    EXPECT_FALSE(IsArpReplyFor(r, 60, A("192.168.1.98"), own));   // another address
    // 41 is one byte short of the 42 that header and ARP part need, which makes it the tightest
    // length to refuse.
    EXPECT_FALSE(IsArpReplyFor(r, 41, A("192.168.1.99"), own));   // cut short
    const std::uint8_t other[6] = {0x02, 0, 0, 0, 0, 9};
    EXPECT_FALSE(IsArpReplyFor(r, 60, A("192.168.1.99"), other)); // meant for someone else
    // Byte 21 is the low byte of the ARP operation: 2 is a reply, 1 a request.
    r[21] = 0x01;
    EXPECT_FALSE(IsArpReplyFor(r, 60, A("192.168.1.99"), own));   // a request, not a reply
}

TEST(GigeLogic, InterfaceChoice)
{
    const std::vector<CIpConfig::IfaceEntry> all = {
        Iface("lo", "127.0.0.1", "255.0.0.0"),      Iface("eth0", "192.168.1.5", "255.255.255.0"),
        Iface("zero", "0.1.2.3", "255.0.0.0"),      Iface("bc", "255.1.2.3", "255.0.0.0"),
        Iface("mc", "224.0.0.1", "255.255.255.0"), Iface("eth1", "10.0.0.2", "255.0.0.0"),
        Iface("lo2", "127.0.0.2", "255.0.0.0"),
    };
    auto names = [](const std::vector<CIpConfig::IfaceEntry>& v) {
        std::string s;
        for (const auto& e : v)
            s += e.name + " ";
        return s;
    };
    // With true, every interface with a usable address is taken and no names are needed; with
    // false, only the named ones. Naming does not override the address check: lo is listed in the
    // last call and still left out.
    EXPECT_EQ(names(CIpConfig::SelectIfaces(all, true, {})), "eth0 eth1 lo2 ");
    EXPECT_EQ(names(CIpConfig::SelectIfaces(all, false, {})), "");
    EXPECT_EQ(names(CIpConfig::SelectIfaces(all, false, {"eth1", "lo"})), "eth1 ");

    std::vector<CIpConfig::IfaceEntry> many;
    for (int k = 0; k < 40; ++k)
        many.push_back(Iface(("e" + std::to_string(k)).c_str(), ("10.0.0." + std::to_string(k + 1)).c_str(), "255.0.0.0"));
    // At most 32 interfaces are used, the first ones in the given order, so e32 to e39 are cut
    // off.
    const auto used = CIpConfig::SelectIfaces(many, true, {});
    ASSERT_EQ(used.size(), 32u);
    EXPECT_EQ(used.back().name, "e31");

    ::setenv("MOULD_GIGE_IFACES", "veth1, veth2,,eth3", 1);
    // Blanks around a name are trimmed and the empty item between the two commas is dropped.
    EXPECT_EQ(CIpConfig::AllowedIfaces(), (std::vector<std::string>{"veth1", "veth2", "eth3"}));
    ::unsetenv("MOULD_GIGE_IFACES");
    EXPECT_TRUE(CIpConfig::AllowedIfaces().empty());
}

TEST(GigeLogic, OffTheDeviceNothingIsAskedUnlessNamed)
{
    if (SysAction::isDevice())
        GTEST_SKIP() << "a device build uses every interface";
    ::unsetenv("MOULD_GIGE_IFACES");
    // -1 says there was no interface to work on, as opposed to 0 or more for cameras given an
    // address. A name that matches no interface, as below, ends the same way.
    EXPECT_EQ(RepairAllCameraIP(), -1);
    ::setenv("MOULD_GIGE_IFACES", "mm-no-such-if", 1);
    EXPECT_EQ(RepairAllCameraIP(), -1);
    ::unsetenv("MOULD_GIGE_IFACES");
}
