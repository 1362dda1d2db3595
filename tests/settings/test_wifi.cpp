// The Network page's Wi-Fi card: its live address and gateway from the
// interface list and the route table, waited for without freezing the cycle.

#include "settingsrig.h"

#include "kit/combobox.h"
#include "kit/editip.h"
#include "platform/sysaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstring>

// Checks which address and gateway the Network page shows when the Wi-Fi card is picked. Each row
// writes the interface list and the answer of "ip route show" as sandbox files, opens the page on
// eth0 and switches the combo to wlan0. The live values appear only if wlan0 is the card in force
// and the list can be read; otherwise the stored ones stay.
KIT_WINDOW();

namespace {

// Creates the folder first, because SetUp removes "answers". A failed ASSERT leaves only this
// helper, and the calling test goes on.
void WriteSandbox(const QString& rel, const QByteArray& data)
{
    const QString full = TestEnv::sandbox() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

struct WifiRow {
    const char* name;
    const char* inForce;      // the reporting card in force
    const char* ifaddrs;      // null: the list cannot be obtained
    const char* routes;       // null: no answer at all
    const char* delay;        // seconds before the answer, null for none
    const char* address;      // shown afterwards
    const char* gateway;
    bool queried;             // "ip route show" was run
};
KIT_ROW_PRINTER(WifiRow)

const WifiRow kRows[] = {
    {"InForceWithARouteAnsweredLate", "wlan0", "eth0 192.168.0.5\nwlan0 10.20.30.40\n",
     "default via 192.168.1.1 dev wlan0 proto dhcp metric 600 \n10.20.30.0/24 dev wlan0 proto kernel", "2",
     "10.20.30.40", "192.168.1.1", true},
    {"NoDefaultRoute", "wlan0", "wlan0 10.20.30.40\n", "10.20.30.0/24 dev wlan0 proto kernel scope link", nullptr,
     "10.20.30.40", "0.0.0.0", true},
    {"NoAnswerAtAll", "wlan0", "wlan0 10.20.30.40\n", nullptr, nullptr, "10.20.30.40", "0.0.0.0", true},
    {"AnotherCardInForce", "eth0", "wlan0 10.20.30.40\n", "default via 192.168.1.1 dev wlan0", nullptr, "192.168.5.9",
     "192.168.5.1", true},
    {"NoInterfaceList", "wlan0", nullptr, "default via 192.168.1.1 dev wlan0", nullptr, "192.168.5.9", "192.168.5.1",
     false},
};

// Runs once per row, and restores gpWPara because the test writes the card name into it.
class Wifi : public ::testing::TestWithParam<WifiRow>
{
protected:
    void SetUp() override
    {
        saved = *gpWPara;
        // An answer or delay left by an earlier row would otherwise serve a row that wants none,
        // and an old log would spoil the check for the command.
        QDir(TestEnv::sandbox() + QStringLiteral("/answers")).removeRecursively();
        QFile::remove(TestEnv::sandbox() + QStringLiteral("/ifaddrs"));
        QFile::remove(TestEnv::sandbox() + QStringLiteral("/actions.log"));
        // The stored wlan0 values differ from the live ones in the rows, so the fields tell which
        // source was used.
        SettingsTest::Cards({{QStringLiteral("eth0"), {"192.168.0.5", "255.255.255.0", "192.168.0.1"}},
                             {QStringLiteral("wlan0"), {"192.168.5.9", "255.255.255.0", "192.168.5.1"}}});
        s = SettingsTest::Rebuild(0);
    }
    void TearDown() override
    {
        s->hide();
        *gpWPara = saved;
    }
    WizardParaWidget* s = nullptr;
    WizardPara saved;
};

TEST_P(Wifi, LiveAddressOfTheWifiCard)
{
    const WifiRow& r = GetParam();
    std::strcpy(gpWPara->m_CntNetUseName, r.inForce);
    // A null entry writes no file, which is how a row makes the list or the answer unobtainable.
    if (r.ifaddrs)
        WriteSandbox(QStringLiteral("ifaddrs"), r.ifaddrs);
    if (r.routes)
        WriteSandbox(QStringLiteral("answers/ip_route_show"), r.routes);
    if (r.delay)
        WriteSandbox(QStringLiteral("answers/ip_route_show.delay"), r.delay);
    SettingsTest::Open();
    s->m_Page = SettingsPage::NetworkParam;
    s->DoChangePage();
    // The combo must start on the other card, or setting wlan0 below would be no change and start
    // nothing.
    ASSERT_EQ(s->m_ComboCard->currentText(), QStringLiteral("eth0"));

    // The cycle's timer keeps firing while the route table is awaited.
    int ticks = 0;
    const auto counting = QObject::connect(gpWin->m_RunTimer, &QTimer::timeout, [&] { ++ticks; });
    QElapsedTimer t;
    t.start();
    // The query is made and awaited inside this call, so the time around it includes the delay.
    s->m_ComboCard->setCurrentText(QStringLiteral("wlan0"));
    const qint64 took = t.elapsed();
    // The lambda refers to the local counter, so it must not outlive this test.
    QObject::disconnect(counting);

    EXPECT_EQ(s->m_IpAddress->getTextIP(), QLatin1String(r.address));
    EXPECT_EQ(s->m_IpMask->getTextIP(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(s->m_IpGateway->getTextIP(), QLatin1String(r.gateway));
    // With eth0 in force the route table is still asked, though its answer is not shown. Without
    // an interface list it is not asked at all.
    EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("ip route show")), r.queried);
    if (r.delay) {
        // The delay is 2 seconds, with 100 ms allowed for timer inaccuracy. Ten ticks in that time
        // show that events were still handled during the wait.
        EXPECT_GE(took, 1900);
        EXPECT_GE(ticks, 10);
    }
}

KIT_TABLE(Wifi, kRows);

}  // namespace
