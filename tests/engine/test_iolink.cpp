// The I/O-board link through a real pseudo-terminal: the poll thread on one
// end, the test as the board on the other.

#include "testenv.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"
#include "engine/framescanner.h"
#include "engine/iothread.h"
#include "platform/serial/posix_qextserialport.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Six bytes: start 0x5F, command, value low byte, value high byte, sum, end 0xF5. The sum is the
// low byte of the first four added up, here 0x5F + 0x02 = 0x61.
const Bytes kRequest = {0x5F, 0x02, 0x00, 0x00, 0x61, 0xF5};

// The board end of the pseudo-terminal.
struct Peer {
    int master = -1;
    std::string slave;
    Bytes rx;   // received, not yet taken as frames

    bool Open()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        slave = ptsname(master);
        // Non-blocking, so that a read or write on the master can't hang the test when the other
        // end is slow.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }

    void Write(const Bytes& b) const
    {
        // A failed ASSERT returns from Write only. The test that called it is marked as failed but
        // goes on.
        ASSERT_EQ(::write(master, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }

    // Reads for up to `ms`; returns the complete 6-byte command frames (the
    // host sends nothing else), calling `onFrame` for each as it comes.
    template <typename F>
    std::vector<Bytes> Pump(int ms, F onFrame)
    {
        std::vector<Bytes> frames;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // Each wait lasts 2 ms at most, so the deadline is checked often. Pump runs for the
            // whole `ms` even when frames have already come.
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 2) > 0) {
                unsigned char buf[512];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    rx.insert(rx.end(), buf, buf + n);
            }
            // Frames are cut by length alone, without looking for 0x5F, so one lost byte would
            // shift every frame after it. A partial frame stays in rx and is completed by a later
            // pass or the next Pump.
            while (rx.size() >= 6) {
                Bytes f(rx.begin(), rx.begin() + 6);
                rx.erase(rx.begin(), rx.begin() + 6);
                frames.push_back(f);
                onFrame(f);
            }
        }
        return frames;
    }
    std::vector<Bytes> Pump(int ms)
    {
        return Pump(ms, [](const Bytes&) {});
    }
};

// Builds the board's 8-byte answer: inputs in bytes 2 and 3, outputs in bytes 4 and 5, low byte
// first, then the sum of the first six bytes and the end byte. Status(0x123, 0) gives 5F 00 23 01
// 00 00 83 F5, as 0x5F + 0x23 + 0x01 = 0x83.
Bytes Status(int inputs, int outputs, unsigned char b1 = 0x00)
{
    Bytes s = {0x5F, b1, static_cast<unsigned char>(inputs & 0xFF), static_cast<unsigned char>((inputs >> 8) & 0xFF),
               static_cast<unsigned char>(outputs & 0xFF), static_cast<unsigned char>((outputs >> 8) & 0xFF), 0, 0xF5};
    s[6] = calcLRC(s.data(), 6);
    return s;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Copies the value out under the lock that guards it against the poll thread. The lock is free
// again before the caller compares or pumps.
int DataIn()
{
    QMutexLocker lock(pMutexIO);
    return gDataIn;
}

void SetDataOut(int v)
{
    QMutexLocker lock(pMutexIO);
    gDataOut = v;
}

// Shared by the whole suite, because the port that ComInit opens stays tied to this one terminal.
Peer gPeer;

class IoLink : public ::testing::Test
{
protected:
    // One poll thread for the whole program, as in the monitor.
    static void SetUpTestSuite()
    {
        // The order matters: the terminal must exist before its name goes into the environment,
        // and the name must be there before ComInit opens the port.
        ASSERT_TRUE(gPeer.Open());
        qputenv("MOULD_SERIAL_PORT", QByteArray::fromStdString(gPeer.slave));
        ComInit();
        ASSERT_TRUE(gpCom && gpCom->isOpen()) << gpCom->errorString().toStdString();
        (new IOThread())->start();
    }

    void SetUp() override
    {
        // The outputs go to zero first. The 20 ms of pumping then takes away frames left from the
        // previous test, so that they aren't counted in the next one.
        SetDataOut(0);
        gPeer.Pump(20);
        gPeer.rx.clear();
    }
};

TEST_F(IoLink, StatusRequestsComeAboutEvery5MsAndNothingElseWithoutAnswers)
{
    QElapsedTimer t;
    t.start();
    const std::vector<Bytes> frames = gPeer.Pump(1000);
    // The rate uses the time measured, not the nominal 1000 ms, since Pump may run slightly over.
    const double seconds = t.elapsed() / 1000.0;
    for (const Bytes& f : frames)
        ASSERT_EQ(f, kRequest);
    // 5 ms plus the pass itself: well below 200 a second, far above a stall.
    EXPECT_LE(frames.size() / seconds, 210.0);
    EXPECT_GE(frames.size() / seconds, 40.0);
}

TEST_F(IoLink, OutputsAreSentUntilTheEchoMatchesThenNoMore)
{
    SetDataOut(0x0105);
    // Without an answer the host cannot know the outputs differ.
    for (const Bytes& f : gPeer.Pump(200))
        ASSERT_EQ(f, kRequest);

    // The outputs as the simulated board holds them. They change only when a set-outputs frame
    // arrives, and that frame gets no reply; the next status request reports the new value.
    int board = 0;
    int sets = 0;
    QElapsedTimer sinceMatch;
    auto answer = [&](const Bytes& f) {
        if (f == Bytes{0x5F, 0x01, 0x05, 0x01, 0x66, 0xF5}) {
            ++sets;
            board = 0x0105;
            return;
        }
        // Any other frame must be a status request. Once set, the board echoes 0x0105 | 0xFC00 =
        // 0xFD05, and the host has to mask this back to 0x0105 or it would go on sending.
        ASSERT_EQ(f, kRequest);
        // Bits 2..7 of the echo's high byte are not outputs.
        gPeer.Write(Status(0, board | (board == 0x0105 ? 0xFC00 : 0)));
        // Used as a flag only: it becomes valid with the first reply that echoes the wanted
        // outputs, and its elapsed time is not read.
        if (board == 0x0105 && !sinceMatch.isValid())
            sinceMatch.start();
    };
    QElapsedTimer t;
    t.start();
    while (!sinceMatch.isValid() && t.elapsed() < 3000)
        gPeer.Pump(10, answer);
    ASSERT_TRUE(sinceMatch.isValid()) << "no set-outputs frame came";
    EXPECT_GE(sets, 1);
    gPeer.Pump(300, answer);   // replies already on their way may bring one more

    // The count is taken after the 300 ms settling time. From here a single further set-outputs
    // frame fails the test.
    const int before = sets;
    const std::vector<Bytes> later = gPeer.Pump(500, answer);
    EXPECT_EQ(sets, before);
    // At one request every 5 ms, 500 ms brings about 100 frames. The low bound only shows that the
    // thread hasn't stopped, which would also keep `sets` unchanged.
    EXPECT_GE(later.size(), 20u);   // still polling
}

TEST_F(IoLink, ReceivedBytesTakeOnlyValidStatusFrames)
{
    struct Row {
        const char* name;
        std::vector<Bytes> writes;   // each written on its own, 40 ms apart
        int expected;                // gDataIn afterwards
        int never;                   // a value that must never show (-1: none)
    };
    // The three damaged frames carry values of their own (0x0AA, 0x0BB, 0x0CC), so a frame wrongly
    // accepted shows up in gDataIn as the row's `never` value.
    Bytes wrongSum = Status(0x0AA, 0);
    wrongSum[6] ^= 0x01;
    Bytes noEnd = Status(0x0BB, 0);
    noEnd.pop_back();
    Bytes badEnd = Status(0x0CC, 0);
    badEnd[7] = 0x00;
    const Bytes frame = Status(0x123, 0);
    // Several rows put a stray 0x5F ahead of the real frame, so the receiver must drop a false
    // start without losing the frame behind it. In the masking row 0xFD23 has 0xFD in byte 3; only
    // its low two bits count, which leaves 0x123.
    const Row rows[] = {
        {"plain frame", {frame}, 0x123, -1},
        {"garbage before it", {Cat({{0x00, 0xFF, 0xF5, 0x5F, 0x12, 0x61}, frame})}, 0x123, -1},
        {"garbage alone, then the frame", {{0x5F, 0x5F, 0x02, 0xF5, 0x5F, 0x00, 0x00, 0x00, 0x00, 0x00}, frame}, 0x123, -1},
        {"wrong sum, valid frame right behind", {Cat({wrongSum, frame})}, 0x123, 0x0AA},
        {"wrong sum, then a frame later", {wrongSum, frame}, 0x123, 0x0AA},
        {"frame without its end byte", {noEnd, frame}, 0x123, 0x0BB},
        {"other end byte", {Cat({badEnd, frame})}, 0x123, 0x0CC},
        {"split across two reads", {Bytes(frame.begin(), frame.begin() + 3), Bytes(frame.begin() + 3, frame.end())}, 0x123, -1},
        {"split right before the end byte", {Bytes(frame.begin(), frame.begin() + 7), Bytes(frame.begin() + 7, frame.end())}, 0x123, -1},
        {"two frames in one read: the later wins", {Cat({Status(0x3FF, 0), frame})}, 0x123, -1},
        {"any value in byte 1", {Status(0x123, 0, 0xA7)}, 0x123, -1},
        {"bits 2..7 of byte 3 are no inputs", {Status(0xFD23, 0)}, 0x123, -1},
        {"inputs 9 and 10", {Status(0x301, 0)}, 0x301, -1},
    };
    int sentinel = 0x010;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Most rows expect 0x123, so the result of the row before would pass unnoticed. A valid
        // frame with another value is taken first, and it alternates between 0x020 and 0x010.
        sentinel = sentinel == 0x010 ? 0x020 : 0x010;
        gPeer.Write(Status(sentinel, 0));
        QElapsedTimer t;
        t.start();
        while (DataIn() != sentinel && t.elapsed() < 3000)
            gPeer.Pump(2);
        ASSERT_EQ(DataIn(), sentinel);

        bool seenNever = false;
        // Pumps for `ms` while checking gDataIn about once a millisecond, and remembers whether
        // the forbidden value ever showed.
        auto watch = [&](int ms) {
            QElapsedTimer w;
            w.start();
            while (w.elapsed() < ms) {
                gPeer.Pump(1);
                seenNever = seenNever || DataIn() == row.never;
            }
        };
        for (const Bytes& w : row.writes) {
            gPeer.Write(w);
            // 40 ms spans several polls of the host, so each write is taken in before the next one
            // follows.
            watch(40);
        }
        t.restart();
        while (DataIn() != row.expected && t.elapsed() < 3000)
            watch(2);
        EXPECT_EQ(DataIn(), row.expected);
        // The value must also hold for a few more polls, not just appear once.
        watch(30);
        EXPECT_EQ(DataIn(), row.expected);
        EXPECT_FALSE(seenNever);
    }
}

TEST(IoLinkFrames, CommandFramesAndTheSum)
{
    struct Row {
        int command;
        int value;
        Bytes frame;
    };
    const Row rows[] = {
        {1, 0x0105, {0x5F, 0x01, 0x05, 0x01, 0x66, 0xF5}},
        {2, 0, {0x5F, 0x02, 0x00, 0x00, 0x61, 0xF5}},
        {1, 0, {0x5F, 0x01, 0x00, 0x00, 0x60, 0xF5}},
        {1, 0x01FF, {0x5F, 0x01, 0xFF, 0x01, 0x60, 0xF5}},   // the sum wraps
    };
    // The last row adds up to 0x5F + 0x01 + 0xFF + 0x01 = 0x160, of which only 0x60 is kept.
    for (const Row& r : rows) {
        Bytes f(6);
        BuildCommandFrame(f.data(), r.command, r.value);
        EXPECT_EQ(f, r.frame) << r.command << " " << r.value;
    }
    EXPECT_EQ(calcLRC(nullptr, 0), 0);
}

TEST(IoLinkPort, DeviceNamesSkipCom2)
{
    // Index 0 is ttyS0, but index 1 is already ttyS2; from there each name is one ahead of its
    // index, up to ttyS7 for index 6.
    const char* names[] = {"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyS4", "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(ComDeviceName(s).toStdString(), names[s]);
}

TEST(IoLinkPort, OffTheDeviceOnlyTheNamedPortIsOpened)
{
    // The environment and gisCOM belong to the whole process, so the variable is saved here and
    // written back at the end for the tests that follow.
    const QByteArray keep = qgetenv("MOULD_SERIAL_PORT");
    gisCOM = 2;
    qunsetenv("MOULD_SERIAL_PORT");
    EXPECT_TRUE(ComPortName().isEmpty());
    Posix_QextSerialPort none(ComPortName());
    EXPECT_FALSE(none.open(QIODevice::ReadWrite));
    qputenv("MOULD_SERIAL_PORT", "/tmp/some-pty");
    EXPECT_EQ(ComPortName().toStdString(), "/tmp/some-pty");
    qputenv("MOULD_SERIAL_PORT", keep);
    gisCOM = 0;
}

}  // namespace
