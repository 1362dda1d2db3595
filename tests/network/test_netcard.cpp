// The network-card inventory from fixture files in the sandbox.
#include "netrig.h"

#include "platform/sysaction.h"

namespace {
// Checks which network cards are listed, and with which addresses, from made-up kernel and
// configuration files. Fixture writes these below the paths that SysAction::sysPath returns, and
// has to run before getNewNetCardInfo, getNetMac or the service's start reads them. The kernel
// list holds lo, eth0, eth1 and wlan0, and the configuration lo, eth0, eth2, wlan0 and a
// commented-out eth3, so cards known to one side only are covered too. The last test starts the
// service on the same files and finds the same results in its m_NetCard.
const QByteArray kDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes\n"
    "    lo: 1000 10 0 0 0 0 0 0 1000 10 0 0 0 0 0 0\n"
    "  eth0: 2000 20 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n"
    "  eth1: 3000 30 0 0 0 0 0 0 3000 30 0 0 0 0 0 0\n"
    " wlan0: 4000 40 0 0 0 0 0 0 4000 40 0 0 0 0 0 0\n";
const QByteArray kInterfaces =
    "auto lo\niface lo inet loopback\n\n"
    "auto eth0\niface eth0 inet static\naddress 192.168.1.20\nnetmask 255.255.0.0\ngateway 192.168.1.1\n\n"
    "#auto eth3\niface eth3 inet static\naddress 10.0.0.3\n\n"
    "auto eth2\niface eth2 inet static\naddress 10.0.0.2\n\n"
    "auto wlan0\niface wlan0 inet static\naddress 10.1.1.1\n";

void Fixture(const QByteArray& interfaces)
{
    WriteFile(SysAction::sysPath(QStringLiteral("/proc/net/dev")), kDev);
    QFile::remove(SysAction::sysPath(QStringLiteral("/etc/network/interfaces")));
    // A null array leaves the configuration file absent, while an empty but non-null one writes a
    // file of zero bytes; isEmpty() here would merge the two cases.
    if (!interfaces.isNull())
        WriteFile(SysAction::sysPath(QStringLiteral("/etc/network/interfaces")), interfaces);
    // c[3] is the digit of the card name, so eth1 gets aa:bb:cc:dd:ee:01. wlan0 gets no address
    // file although the kernel list has it.
    for (const char* c : {"lo", "eth0", "eth1"})
        WriteFile(SysAction::sysPath(QStringLiteral("/sys/class/net/%1/address").arg(QLatin1String(c))),
                  QByteArray(c) == "lo" ? "00:00:00:00:00:00\n" : QByteArray("aa:bb:cc:dd:ee:0") + c[3] + "\n");
}
}  // namespace

class NetCards : public NetTest {};

TEST_F(NetCards, CardMapFromConfigurationAndKernel)
{
    const QStringList defaults{QStringLiteral("192.168.0.5"), QStringLiteral("255.255.255.0"), QStringLiteral("192.168.0.1")};
    Fixture(kInterfaces);
    const auto cards = getNewNetCardInfo();
    EXPECT_EQ(cards.keys(), (QStringList{QStringLiteral("eth0"), QStringLiteral("eth1"), QStringLiteral("wlan0")}));
    EXPECT_EQ(cards.value(QStringLiteral("eth0")),
              (QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("255.255.0.0"), QStringLiteral("192.168.1.1")}));
    EXPECT_EQ(cards.value(QStringLiteral("eth1")), defaults);   // present, not configured
    EXPECT_EQ(cards.value(QStringLiteral("wlan0")), defaults);  // wireless: always the defaults
    EXPECT_FALSE(cards.contains(QStringLiteral("eth2")));       // configured, not present
    EXPECT_FALSE(cards.contains(QStringLiteral("eth3")));       // commented out
    EXPECT_FALSE(cards.contains(QStringLiteral("lo")));

    // An auto line without address lines gives the defaults.
    Fixture("auto eth1\niface eth1 inet dhcp\n");
    EXPECT_EQ(getNewNetCardInfo().value(QStringLiteral("eth1")), defaults);

    // The first value is null and removes the file, the second writes an empty one. Both give no
    // cards at all, although the kernel still lists them: the defaults need a configuration file
    // with content.
    for (const QByteArray& none : {QByteArray(), QByteArray("")}) {
        Fixture(none);
        EXPECT_TRUE(getNewNetCardInfo().isEmpty());
    }
}

TEST_F(NetCards, MacMapAndTheService)
{
    Fixture(kInterfaces);
    const auto macs = getNetMac();
    EXPECT_EQ(macs.keys(), (QStringList{QStringLiteral("eth0"), QStringLiteral("eth1")}));   // no lo; wlan0 has no file
    EXPECT_EQ(macs.value(QStringLiteral("eth0")), QStringLiteral("aa:bb:cc:dd:ee:00"));

    // Switched off the service still reads the cards, and listens nowhere.
    SetCntNetRow(QStringLiteral("0 1 3 0 0 6 1 10000"));
    Start();
    EXPECT_FALSE(gpNet->m_Started);
    EXPECT_FALSE(gpNet->isListening());
    // eth0, eth1 and wlan0 are cards, but only the first two have an address file.
    EXPECT_EQ(gpNet->m_NetCard.m_CardInfo.keys().size(), 3);
    EXPECT_EQ(gpNet->m_NetCard.m_Mac.size(), 2);
    EXPECT_FALSE(gpNet->m_NetCard.m_HostName.isEmpty());
    NetPeer peer;
    EXPECT_FALSE(peer.connectTo(Port(), 500));
}
