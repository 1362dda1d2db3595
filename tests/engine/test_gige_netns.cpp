// GigE address repair on a real link: the program's side and a fake GigE camera
// each in a network namespace of their own, joined by veth pairs, so nothing
// leaves them. Skipped where namespaces cannot be made (needs root and iproute2).

#include "engine/arping.h"
#include "engine/cameraip.h"
#include "engine/gevforceip.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

QString FakePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/fakegige/fakegige");
}

// Runs `ip` with separate arguments; its exit status (-1 when it did not run).
int Ip(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForStarted(5000))
        return -1;
    p.waitForFinished(10000);
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The two namespaces and links of one test; removed again however the test ends
// (removing a namespace removes its veth ends too).
class Netns
{
public:
    Netns()
    {
        static std::atomic<int> serial{0};
        const QString tag = QStringLiteral("%1x%2").arg(::getpid()).arg(serial++);
        host = QStringLiteral("mmgige-h-") + tag;
        cam = QStringLiteral("mmgige-c-") + tag;
        hostA = QStringLiteral("gha") + tag;
        hostB = QStringLiteral("ghb") + tag;
        camA = QStringLiteral("gca") + tag;
        camB = QStringLiteral("gcb") + tag;
        RemoveStale();
    }
    ~Netns()
    {
        for (const QString& ns : m_Made)
            Ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
    }

    // Empty on success, else why not.
    QString Make()
    {
        QString err;
        for (const QString& ns : {host, cam}) {
            if (Ip({QStringLiteral("netns"), QStringLiteral("add"), ns}, &err) != 0)
                return QStringLiteral("ip netns add: ") + err;
            m_Made << ns;
        }
        const QList<QStringList> steps = {
            // Created inside the namespaces: the links never show in the real one.
            {"-n", host, "link", "add", hostA, "type", "veth", "peer", "name", camA, "netns", cam},
            {"-n", host, "link", "add", hostB, "type", "veth", "peer", "name", camB, "netns", cam},
            {"-n", host, "addr", "add", "192.168.77.5/24", "dev", hostA},
            {"-n", host, "addr", "add", "192.168.88.5/24", "dev", hostB},
            {"-n", cam, "addr", "add", "10.0.0.7/8", "dev", camA},
            {"-n", cam, "addr", "add", "10.1.0.7/16", "dev", camB},
            {"-n", host, "link", "set", hostA, "up"},
            {"-n", host, "link", "set", hostB, "up"},
            {"-n", cam, "link", "set", camA, "up"},
            {"-n", cam, "link", "set", camB, "up"},
            // The camera answers from outside the subnet: keep its answers.
            {"netns", "exec", host, "sysctl", "-qw", "net.ipv4.conf.all.rp_filter=0",
             "net.ipv4.conf." + hostA + ".rp_filter=0", "net.ipv4.conf." + hostB + ".rp_filter=0"},
        };
        for (const QStringList& s : steps)
            if (Ip(s, &err) != 0)
                return QStringLiteral("ip %1: %2").arg(s.join(QLatin1Char(' ')), err);
        return QString();
    }

    // Runs `f` on a thread of its own inside the program's namespace; the threads
    // it starts stay there too.
    bool InHost(const std::function<void()>& f)
    {
        bool entered = false;
        std::thread t([&] {
            const QByteArray path = ("/run/netns/" + host).toLocal8Bit();
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            entered = ::setns(fd, CLONE_NEWNET) == 0;
            ::close(fd);
            if (entered)
                f();
        });
        t.join();
        return entered;
    }

    QString host, cam, hostA, hostB, camA, camB;

private:
    // Namespaces left by a run of this test that was killed before it could
    // clean up: their process is gone.
    static void RemoveStale()
    {
        const QStringList names = QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::NoDotAndDotDot);
        static const QRegularExpression ours(QStringLiteral("^mmgige-[hc]-(\\d+)x\\d+$"));
        for (const QString& n : names) {
            const QRegularExpressionMatch m = ours.match(n);
            if (!m.hasMatch())
                continue;
            const pid_t pid = pid_t(m.captured(1).toLong());
            if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
                Ip({QStringLiteral("netns"), QStringLiteral("del"), n});
        }
    }

    QStringList m_Made;
};

// The fake camera, started in the camera's namespace, stopped with the test.
class FakeCamera
{
public:
    bool Start(const Netns& ns, const QStringList& extra)
    {
        m_Log = TestEnv::installDir() + QStringLiteral("/fakegige-%1.log").arg(ns.cam);
        QFile::remove(m_Log);
        QStringList args = {QStringLiteral("netns"), QStringLiteral("exec"), ns.cam, FakePath(),
                            QStringLiteral("--iface"), ns.camA, QStringLiteral("--mac"), QStringLiteral("00:0c:df:12:34:56"),
                            QStringLiteral("--ip"), QStringLiteral("10.0.0.7"), QStringLiteral("--mask"), QStringLiteral("255.0.0.0"),
                            QStringLiteral("--log"), m_Log, QStringLiteral("--duration"), QStringLiteral("120")};
        args << extra;
        m_Proc.start(QStringLiteral("ip"), args);
        if (!m_Proc.waitForStarted(5000))
            return false;
        while (!m_Proc.canReadLine())
            if (!m_Proc.waitForReadyRead(5000))
                return false;
        return m_Proc.readLine().trimmed() == "ready";
    }
    ~FakeCamera()
    {
        if (m_Proc.state() != QProcess::NotRunning) {
            m_Proc.terminate();
            if (!m_Proc.waitForFinished(3000)) {
                m_Proc.kill();
                m_Proc.waitForFinished(3000);
            }
        }
    }

    // Every datagram the camera received, as bytes.
    std::vector<std::vector<std::uint8_t>> Received() const
    {
        std::vector<std::vector<std::uint8_t>> out;
        QFile f(m_Log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.value(0) != "rx")
                continue;
            std::vector<std::uint8_t> d;
            for (int k = 1; k < parts.size(); ++k)
                d.push_back(std::uint8_t(parts[k].toUInt(nullptr, 16)));
            out.push_back(d);
        }
        return out;
    }

    static bool IsCommand(const std::vector<std::uint8_t>& d, std::uint16_t cmd)
    {
        return d.size() >= 8 && d[0] == 0x42 && d[2] == (cmd >> 8) && d[3] == (cmd & 0xFF);
    }
    int Count(std::uint16_t cmd) const
    {
        int n = 0;
        for (const auto& d : Received())
            n += IsCommand(d, cmd);
        return n;
    }

private:
    QProcess m_Proc;
    QString m_Log;
};

class GigeNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString why = m_Ns.Make();
        if (!why.isEmpty())
            GTEST_SKIP() << "network namespaces cannot be made here (" << why.toStdString() << ")";
    }
    void TearDown() override { ::unsetenv("MOULD_GIGE_IFACES"); }

    // RepairAllCameraIP inside the program's namespace.
    int Repair()
    {
        int rc = -99;
        EXPECT_TRUE(m_Ns.InHost([&] { rc = RepairAllCameraIP(); }));
        return rc;
    }

    std::uint32_t HostAddr() const { return inet_addr("192.168.77.5"); }

    Netns m_Ns;
    FakeCamera m_Cam;
};

}  // namespace

TEST_F(GigeNetns, CameraOutsideTheSubnetGetsAFreeAddress)
{
    ASSERT_TRUE(m_Cam.Start(m_Ns, {}));
    ::setenv("MOULD_GIGE_IFACES", m_Ns.hostA.toLocal8Bit().constData(), 1);
    EXPECT_EQ(Repair(), 1);

    const auto got = m_Cam.Received();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(FakeCamera::IsCommand(got.front(), 0x0002));
    EXPECT_EQ(got.front().size(), 8u);
    EXPECT_EQ(got.front()[1], 0x11);
    std::vector<std::vector<std::uint8_t>> forced;
    for (const auto& d : got)
        if (FakeCamera::IsCommand(d, 0xF008))
            forced.push_back(d);
    ASSERT_EQ(forced.size(), 1u);
    const auto& f = forced.front();
    ASSERT_EQ(f.size(), 64u);

    // The new address: 192.168.77.x, x in 10..254, never the interface's own.
    EXPECT_EQ(f[14], 192);
    EXPECT_EQ(f[15], 168);
    EXPECT_EQ(f[16], 77);
    EXPECT_GE(f[17], 10);
    EXPECT_LE(f[17], 254);
    EXPECT_NE(f[17], 5);
    const std::uint16_t id = CGevForceIp::LastCmdId();
    std::vector<std::uint8_t> want = {0x42, 0x11, 0xf0, 0x08, 0x00, 0x38, std::uint8_t(id >> 8), std::uint8_t(id & 0xff),
                                      0x00, 0x0c, 0xdf, 0x12, 0x34, 0x56, 192, 168, 77, f[17],
                                      255, 255, 255, 0, 0, 0, 0, 0, 0x00, 0x01};
    want.resize(64, 0);
    EXPECT_EQ(f, want);

    // Now in the subnet, the camera is left alone.
    EXPECT_EQ(Repair(), 0);
    EXPECT_EQ(m_Cam.Count(0xF008), 1);

    // An address nobody holds is free.
    std::uint8_t mac[6] = {};
    int probe = -99;
    ASSERT_TRUE(m_Ns.InHost([&] {
        probe = arpping(inet_addr("192.168.77.99"), HostAddr(), mac, m_Ns.hostA.toLocal8Bit().constData());
    }));
    EXPECT_EQ(probe, 1);
}

TEST_F(GigeNetns, NoForceIpWhenEveryAddressIsTaken)
{
    ASSERT_TRUE(m_Cam.Start(m_Ns, {QStringLiteral("--arp-all")}));
    ::setenv("MOULD_GIGE_IFACES", m_Ns.hostA.toLocal8Bit().constData(), 1);
    EXPECT_EQ(Repair(), 0);
    EXPECT_GE(m_Cam.Count(0x0002), 1);
    EXPECT_EQ(m_Cam.Count(0xF008), 0);

    int taken = -99, noIface = -99;
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, 1};
    ASSERT_TRUE(m_Ns.InHost([&] {
        taken = arpping(inet_addr("192.168.77.99"), HostAddr(), mac, m_Ns.hostA.toLocal8Bit().constData());
        noIface = arpping(inet_addr("192.168.77.99"), HostAddr(), mac, "mm-no-such-if");
    }));
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(noIface, -1);
}

TEST_F(GigeNetns, AnswersFromAnotherInterfaceAreNotTaken)
{
    // The camera hears the broadcast on link A but answers over link B.
    ASSERT_TRUE(m_Cam.Start(m_Ns, {QStringLiteral("--reply-iface"), m_Ns.camB}));
    ::setenv("MOULD_GIGE_IFACES", (m_Ns.hostA + QLatin1Char(',') + m_Ns.hostB).toLocal8Bit().constData(), 1);
    EXPECT_EQ(Repair(), 0);
    EXPECT_GE(m_Cam.Count(0x0002), 1);
    EXPECT_EQ(m_Cam.Count(0xF008), 0);
}

TEST_F(GigeNetns, UnnamedInterfacesAreLeftAlone)
{
    ASSERT_TRUE(m_Cam.Start(m_Ns, {}));
    ::unsetenv("MOULD_GIGE_IFACES");
    EXPECT_EQ(Repair(), -1);
    QThread::msleep(300);
    EXPECT_TRUE(m_Cam.Received().empty());
}
