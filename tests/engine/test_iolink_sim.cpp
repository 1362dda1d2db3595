// The I/O-board simulator as the program sees it: a pseudo-terminal that
// answers status requests, takes set-outputs frames, plays its script and
// logs every frame.

#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Found from the test program's own directory, so the working directory doesn't matter.
QString SimPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/iosim/iosim");
}

// The program's end of the simulator's terminal, sending status requests.
class Host
{
public:
    explicit Host(const QByteArray& path)
    {
        m_Fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_Fd >= 0) {
            termios t{};
            tcgetattr(m_Fd, &t);
            // Without raw mode the terminal would echo the simulator's answers back to it and hold
            // input until a line end came.
            cfmakeraw(&t);
            tcsetattr(m_Fd, TCSANOW, &t);
        }
    }
    ~Host()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    bool ok() const { return m_Fd >= 0; }

    void Send(std::vector<unsigned char> f) { ASSERT_EQ(::write(m_Fd, f.data(), f.size()), static_cast<ssize_t>(f.size())); }

    // One status request; the status frame that answers it (empty when none came).
    std::vector<unsigned char> Ask()
    {
        Send({0x5F, 0x02, 0x00, 0x00, 0x61, 0xF5});
        std::vector<unsigned char> got;
        QElapsedTimer t;
        t.start();
        // Stops at 8 bytes or after 2 s. On a timeout the result may be empty or a partial frame,
        // so a caller that indexes into it should check the size first.
        while (got.size() < 8 && t.elapsed() < 2000) {
            pollfd p{m_Fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                unsigned char b[64];
                const ssize_t n = ::read(m_Fd, b, sizeof b);
                if (n > 0)
                    got.insert(got.end(), b, b + n);
            }
        }
        return got;
    }

private:
    int m_Fd = -1;
};

struct Sim {
    QProcess p;
    QByteArray port;
    QString log;

    // Waits until the simulator has printed its terminal's path, so a Host can open the port as
    // soon as this returns true. It gives false if the program doesn't start, prints nothing
    // within 5 s or prints something else.
    bool Start(const QStringList& args)
    {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(SimPath(), args);
        if (!p.waitForStarted(5000) || !p.waitForReadyRead(5000))
            return false;
        port = p.readLine().trimmed();
        return port.startsWith("/dev/");
    }
    // Kills a simulator that still runs, for instance after a failed ASSERT has left the test
    // early.
    ~Sim()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

QStringList LogLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(IoSim, AnswersStatusRequestsWithInputsAndTheOutputsLastReceived)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("s.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The comment, the trailing space and the empty line are part of the test: the script reader
    // must accept them all.
    f.write("# inputs 1, 9 and 10 high from the start\n0 in1=1\n0 in9=1 \n\n0 in10=1\n");
    f.close();
    Sim sim;
    sim.log = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(sim.Start({QStringLiteral("--log"), sim.log, script}));
    Host host(sim.port);
    ASSERT_TRUE(host.ok());

    // Inputs 1, 9 and 10 are bits 0, 8 and 9, together 0x301, sent as 01 03. The sum is 0x5F +
    // 0x01 + 0x03 = 0x63; with outputs 0x0105 in the next answer it grows by 6 to 0x69.
    EXPECT_EQ(host.Ask(), (std::vector<unsigned char>{0x5F, 0x00, 0x01, 0x03, 0x00, 0x00, 0x63, 0xF5}));
    host.Send({0x5F, 0x01, 0x05, 0x01, 0x66, 0xF5});
    EXPECT_EQ(host.Ask(), (std::vector<unsigned char>{0x5F, 0x00, 0x01, 0x03, 0x05, 0x01, 0x69, 0xF5}));
    // A frame with a wrong sum changes nothing; garbage before a frame is skipped.
    host.Send({0x5F, 0x01, 0xFF, 0x03, 0x00, 0xF5});
    // The last garbage byte is a 0x5F right before the request's own 0x5F, so the simulator must
    // start again at the second one. The request still has to be answered.
    host.Send({0x00, 0xF5, 0x5F});
    EXPECT_EQ(host.Ask(), (std::vector<unsigned char>{0x5F, 0x00, 0x01, 0x03, 0x05, 0x01, 0x69, 0xF5}));

    sim.p.terminate();
    ASSERT_TRUE(sim.p.waitForFinished(5000));
    EXPECT_EQ(sim.p.exitCode(), 0);
    const QStringList lines = LogLines(sim.log);
    // The frame with the wrong sum and the garbage bytes have no line here: only valid frames are
    // logged.
    const QStringList expected = {QStringLiteral("rx 5F 02 00 00 61 F5"), QStringLiteral("tx 5F 00 01 03 00 00 63 F5"),
                                  QStringLiteral("rx 5F 01 05 01 66 F5"), QStringLiteral("rx 5F 02 00 00 61 F5"),
                                  QStringLiteral("tx 5F 00 01 03 05 01 69 F5"), QStringLiteral("rx 5F 02 00 00 61 F5"),
                                  QStringLiteral("tx 5F 00 01 03 05 01 69 F5")};
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(QLatin1Char('\n')).toStdString();
    double last = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int sp = lines[i].indexOf(QLatin1Char(' '));
        bool ok = false;
        const double t = lines[i].left(sp).toDouble(&ok);
        EXPECT_TRUE(ok) << lines[i].toStdString();
        // The times in the log must never run backwards.
        EXPECT_GE(t, last);
        last = t;
        EXPECT_EQ(lines[i].mid(sp + 1), expected[i]);
    }
}

TEST(IoSim, PlaysItsScriptOnTimeAndRepeatsIt)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("s.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Input 3 is high from 0.3 to 0.6 s of each second. The events are given in the wrong order,
    // so they must be played by time and not by line.
    f.write("repeat 1.0\n0.6 in3=0\n0.3 in3=1\n");   // out of order on purpose
    f.close();
    Sim sim;
    ASSERT_TRUE(sim.Start({QStringLiteral("--log"), dir.filePath(QStringLiteral("log.txt")), script}));
    Host host(sim.port);
    ASSERT_TRUE(host.ok());

    // Times at which input 3 went high and low, seen from here.
    std::vector<double> rises, falls;
    int prev = 0;
    QElapsedTimer t;
    t.start();
    // In 2.5 s the rises are due at 0.3, 1.3 and 2.3 and the falls at 0.6 and 1.6, enough for the
    // two of each that are needed below.
    while (t.elapsed() < 2500) {
        const std::vector<unsigned char> s = host.Ask();
        ASSERT_EQ(s.size(), 8u);
        // Input 3 is bit 2 of the low input byte. Only a change from the previous answer is
        // recorded.
        const int in3 = (s[2] >> 2) & 1;
        if (in3 != prev)
            (in3 ? rises : falls).push_back(t.elapsed() / 1000.0);
        prev = in3;
        QThread::msleep(10);
    }
    ASSERT_GE(rises.size(), 2u);
    ASSERT_GE(falls.size(), 2u);
    // Loose: the process started a little before our clock.
    EXPECT_NEAR(rises[0], 0.3, 0.25);
    EXPECT_NEAR(falls[0], 0.6, 0.25);
    // The difference between two rises doesn't depend on when the simulator started, so its
    // tolerance can be tighter than that of the single times.
    EXPECT_NEAR(rises[1] - rises[0], 1.0, 0.2);
    EXPECT_LT(rises[0], falls[0]);
}

TEST(IoSim, ScriptLinesFromStdinActWhenDue)
{
    Sim sim;
    ASSERT_TRUE(sim.Start({QStringLiteral("-")}));
    Host host(sim.port);
    ASSERT_TRUE(host.ok());
    EXPECT_EQ(host.Ask()[2], 0x00);
    // Time 0 has already passed when these lines arrive, so they are due at once.
    sim.p.write("0 in2=1\n0 in8=1\n");
    ASSERT_TRUE(sim.p.waitForBytesWritten(2000));
    QElapsedTimer t;
    t.start();
    std::vector<unsigned char> s;
    // An answer may come before both lines have acted, so the loop asks until inputs 2 and 8 are
    // both high: 0x02 + 0x80 = 0x82.
    do
        s = host.Ask();
    while (s.size() == 8 && s[2] != 0x82 && t.elapsed() < 3000);
    EXPECT_EQ(s[2], 0x82);
}

TEST(IoSim, EndsAfterItsDurationAndRefusesBadScripts)
{
    {
        Sim sim;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(sim.Start({QStringLiteral("--duration"), QStringLiteral("0.5")}));
        ASSERT_TRUE(sim.p.waitForFinished(5000));
        EXPECT_EQ(sim.p.exitCode(), 0);
        // Only a lower bound: the clock starts before the process does, so the time measured
        // includes the start-up.
        EXPECT_GE(t.elapsed(), 400);
    }
    QTemporaryDir dir;
    // Each line breaks one rule: inputs run from 1 to 10, a level is 0 or 1, the time must be a
    // number, outputs can't be set, the period can't be 0, and nothing may follow the assignment.
    const char* bad[] = {"1 in0=1\n", "1 in11=1\n", "1 in2=2\n", "x in2=1\n", "1 out2=1\n", "repeat 0\n", "1 in2=1 extra\n"};
    for (const char* line : bad) {
        const QString script = dir.filePath(QStringLiteral("bad.txt"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line);
        f.close();
        QProcess p;
        p.start(SimPath(), {script});
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 2) << line;
        // No output means that no terminal path was announced, so a script is refused before
        // anyone could connect.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << line;
    }
}

}  // namespace
