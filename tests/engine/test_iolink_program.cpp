// The whole program on the I/O-board simulator: it polls the board and the
// clamp interlock it asserts at start-up reaches the board.

#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// One line of the simulator's log: seconds, direction and frame. The direction is the board's
// view, so "rx" is what the monitor sent and "tx" what the board answered.
struct Line {
    double t;
    QByteArray dir;
    QByteArray hex;
};

// Ends a child process however the test ends.
struct Reaper {
    // Only a reference, so a Reaper must be declared after its process; it is then destroyed
    // first, while the process object still exists.
    QProcess& p;
    ~Reaper()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

std::vector<Line> ReadLog(const QString& path)
{
    std::vector<Line> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& l : f.readAll().split('\n')) {
        // Cuts at the first two spaces only, so the frame keeps its own: "1.25 rx 5F 02" gives
        // 1.25, "rx" and "5F 02". Lines with fewer than two spaces are skipped, and a log that
        // can't be opened gives an empty list.
        const int a = l.indexOf(' ');
        const int b = l.indexOf(' ', a + 1);
        if (a > 0 && b > a)
            lines.push_back({l.left(a).toDouble(), l.mid(a + 1, b - a - 1), l.mid(b + 1)});
    }
    return lines;
}

TEST(IoLinkProgram, TheMonitorPollsTheSimulatorAndDrivesTheClampInterlock)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString log = TestEnv::installDir() + QStringLiteral("/iosim.log");
    QProcess sim;
    Reaper simReaper{sim};
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The duration makes the simulator end by itself after 240 s, even if this test is killed
    // before its Reapers run.
    sim.start(bin + QStringLiteral("/../tools/iosim/iosim"), {QStringLiteral("--log"), log, QStringLiteral("--duration"), QStringLiteral("240")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    // The simulator's first output line is the path of its terminal, which the monitor gets
    // through its environment.
    const QByteArray port = sim.readLine().trimmed();
    ASSERT_TRUE(port.startsWith("/dev/"));

    QProcess monitor;
    Reaper monitorReaper{monitor};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOULD_SERIAL_PORT"), QString::fromLatin1(port));
    monitor.setProcessEnvironment(env);
    monitor.setWorkingDirectory(TestEnv::installDir());
    monitor.setProcessChannelMode(QProcess::ForwardedChannels);
    monitor.start(bin + QStringLiteral("/../mouldmonitor"), {});
    ASSERT_TRUE(monitor.waitForStarted(5000));

    // The clamp interlock (output 1) on, every other output at its idle level
    // (the region outputs 5..8 idle Close in the standard mode): sent, then
    // echoed by the board.
    const QByteArray clamp = "5F 01 F1 00 51 F5";
    double echoed = -1;
    QElapsedTimer t;
    t.start();
    while (echoed < 0 && t.elapsed() < 60000 && monitor.state() == QProcess::Running) {
        QThread::msleep(50);
        bool sent = false;
        // The whole log is read again on each pass, and an echo counts only if it stands after the
        // set-outputs frame. Each byte takes three characters, so position 12 is byte 4, where the
        // echoed outputs begin.
        for (const Line& l : ReadLog(log)) {
            sent = sent || (l.dir == "rx" && l.hex == clamp);
            if (sent && l.dir == "tx" && l.hex.mid(12, 5) == "F1 00") {
                echoed = l.t;
                break;
            }
        }
    }
    ASSERT_GE(echoed, 0) << "the clamp interlock did not reach the board";

    // Then only status requests, about every 5 ms.
    QThread::msleep(1500);
    // The monitor goes first, so that the board answers for as long as it is polled. The log is
    // read once both have ended.
    monitor.kill();
    monitor.waitForFinished(5000);
    sim.terminate();
    sim.waitForFinished(5000);

    const std::vector<Line> lines = ReadLog(log);
    int requests = 0;
    double first = -1, last = -1;
    for (const Line& l : lines) {
        // The 0.3 s leave room for a set-outputs frame that was already on its way when the echo
        // came.
        if (l.dir != "rx" || l.t < echoed + 0.3)
            continue;
        EXPECT_EQ(l.hex, QByteArray("5F 02 00 00 61 F5")) << l.t;
        ++requests;
        if (first < 0)
            first = l.t;
        last = l.t;
    }
    // Also keeps the division below meaningful: n requests span n - 1 intervals, so 201 requests
    // in one second make 200 a second.
    ASSERT_GE(requests, 10);
    const double perSecond = (requests - 1) / (last - first);
    EXPECT_LE(perSecond, 210.0);
    EXPECT_GE(perSecond, 40.0);
}

}  // namespace
