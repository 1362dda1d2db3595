// The frame hand-over of one camera slot: a frame is taken once, with the
// time it arrived; frames cross from a capture thread whole. Then a camera
// source on a simulated camera, with no view, filling its slot.

#include "testenv.h"

#include "core/coreglobals.h"
#include "engine/camerasource.h"
#include "engine/engineglobals.h"
#include "engine/frameslot.h"
#include "platform/tickcount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Drives one slot's hand-over from three writers in turn: the test itself, a thread that writes as
// fast as it can, and a camera source. Put lends the slot's buffer to a callback whose return
// value decides whether a frame counts as new; Take copies that frame to the caller's buffer and
// clears the new mark, so HasNew and Take must agree at each step. The camera test depends on its
// order: simulated files and environment first, then CheckCameraID, and only then the buffers
// sized from the image globals.
TEST(FrameSlot, AFrameIsTakenOnceWithTheTimeItArrived)
{
    FrameSlot slot(16);
    // 0xAA and -1 are marks: no byte of the test frame reaches 0xAA (the largest is 15 * 3 = 45),
    // so a refused Take that still wrote to its outputs would show.
    std::vector<unsigned char> out(16, 0xAA);
    qint64 at = -1;
    EXPECT_FALSE(slot.HasNew());
    EXPECT_FALSE(slot.Take(out.data(), &at)) << "a new slot holds no frame";
    EXPECT_EQ(at, -1);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(slot.TimeMs(), 0);

    // A pass that hands nothing over leaves the slot as it was.
    EXPECT_FALSE(slot.Put([](unsigned char*) { return false; }));
    EXPECT_FALSE(slot.HasNew());
    EXPECT_EQ(slot.TimeMs(), 0);

    // Two tick readings bracket the Put, so the frame has to be stamped on the same clock while
    // Put runs. Equal values pass, because the tick may not move in between.
    const qint64 before = static_cast<qint64>(GetTickCount());
    EXPECT_TRUE(slot.Put([](unsigned char* f) {
        for (int i = 0; i < 16; ++i)
            f[i] = static_cast<unsigned char>(i * 3);
        return true;
    }));
    const qint64 after = static_cast<qint64>(GetTickCount());
    EXPECT_TRUE(slot.HasNew());
    EXPECT_GE(slot.TimeMs(), before);
    EXPECT_LE(slot.TimeMs(), after);

    ASSERT_TRUE(slot.Take(out.data(), &at));
    // TimeMs is read after the Take: taking a frame clears the new mark but keeps its time.
    EXPECT_EQ(at, slot.TimeMs());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], i * 3) << i;
    EXPECT_FALSE(slot.HasNew());
    std::fill(out.begin(), out.end(), 0xAA);
    EXPECT_FALSE(slot.Take(out.data(), &at)) << "the same frame twice";
    EXPECT_EQ(out[5], 0xAA);

    // Cleared without being taken (a new window's first frames).
    slot.Put([](unsigned char*) { return true; });
    slot.ClearNew();
    EXPECT_FALSE(slot.Take(out.data()));
}

TEST(FrameSlot, FramesCrossFromACaptureThreadWholeAndInOrder)
{
    constexpr int kBytes = 64 * 1024;
    constexpr unsigned kFrames = 3000;
    FrameSlot slot(kBytes);
    std::atomic<bool> done{false};
    // Frame k: its number in the first four bytes, every other byte k & 0xff.
    std::thread capture([&] {
        for (unsigned k = 1; k <= kFrames; ++k) {
            slot.Put([k](unsigned char* f) {
                std::memcpy(f, &k, sizeof k);
                std::memset(f + sizeof k, static_cast<int>(k & 0xff), kBytes - sizeof k);
                return true;
            });
            if (k % 64 == 0)
                std::this_thread::yield();
        }
        // Set after the last Put has returned, so a reader that sees it knows no further frame
        // will follow.
        done = true;
    });
    std::vector<unsigned char> out(kBytes);
    unsigned last = 0, taken = 0, torn = 0, backwards = 0;
    qint64 lastAt = 0;
    while (true) {
        // Has to be read before Take. In the other order the last frame could arrive between an
        // empty Take and this read, and the loop would end without it.
        const bool finished = done.load();
        qint64 at = 0;
        if (slot.Take(out.data(), &at)) {
            unsigned k = 0;
            std::memcpy(&k, out.data(), sizeof k);
            // Samples 676 bytes of each frame. A mix of frames 5 and 6 shows up, but frames 256
            // apart carry the same fill byte and could not be told apart here.
            for (int i = sizeof k; i < kBytes; i += 97)
                torn += out[static_cast<size_t>(i)] != (k & 0xff);
            // A repeated frame counts as backwards, a gap does not: the writer may replace frames
            // before they are read. Equal times pass, as several frames can arrive within one
            // tick.
            backwards += k <= last || at < lastAt;
            last = k;
            lastAt = at;
            ++taken;
        } else if (finished) {
            break;
        }
    }
    capture.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    EXPECT_EQ(last, kFrames) << "the last frame is taken";
    EXPECT_GT(taken, 0u);
    EXPECT_FALSE(slot.HasNew());
}

TEST(CameraSourceAlone, ASimulatedCameraFillsItsSlotWithoutAView)
{
    TestEnv::freshInstall();
    const QString root = QDir::currentPath() + QStringLiteral("/simcams");
    const QString dir = root + QStringLiteral("/cam0");
    QDir().mkpath(dir);
    {
        QFile f(dir + QStringLiteral("/serial"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SIMSERIAL0A");
    }
    QFile(dir + QStringLiteral("/nonoise")).open(QIODevice::WriteOnly);
    QImage pic(64, 48, QImage::Format_RGB888);
    // A grey ramp: equal channels let qRed stand for the grey byte, and the largest value, 63 * 3
    // + 47 = 236, fits a byte without wrapping.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            pic.setPixel(x, y, qRgb(x * 3 + y, x * 3 + y, x * 3 + y));
    ASSERT_TRUE(pic.save(dir + QStringLiteral("/frame.png")));
    qputenv("MOULD_CAMERAS", "mvs:" + root.toLocal8Bit());
    std::strcpy(gSerialNB[0], "0");
    gisColor = 0;
    CheckCameraID();
    ASSERT_EQ(gCameraID, CameraKind::Mvs);
    ASSERT_EQ(gImageW, 64);
    gImageLen = gColorLen = gImageW * gImageH;

    FrameSlot slot(gColorLen);
    QStringList records;
    {
        CameraSource source(0, slot, nullptr, [&](const QString& t) { records << t; });
        source.Open(nullptr);
        ASSERT_TRUE(source.IsOpen());
        // Opened again (the device taken exclusively): the first handle goes first.
        source.Open(nullptr);
        ASSERT_TRUE(source.IsOpen());
        EXPECT_EQ(source.Serial(), QStringLiteral("SIMSERIAL0A"));
        EXPECT_EQ(source.Start(), 1);
        QElapsedTimer t;
        t.start();
        // Gives up after five seconds; the Take below then fails the test instead of the loop
        // hanging.
        while (!slot.HasNew() && t.elapsed() < 5000)
            QThread::msleep(5);
        std::vector<unsigned char> frame(static_cast<size_t>(gColorLen));
        qint64 at = 0;
        ASSERT_TRUE(slot.Take(frame.data(), &at));
        EXPECT_GT(at, 0);
        long wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                wrong += frame[static_cast<size_t>(y * 64 + x)] != qRed(pic.pixel(x, y));
        EXPECT_EQ(wrong, 0);
        source.Stop();
        source.Close();
        EXPECT_FALSE(source.IsOpen());
    }
    qunsetenv("MOULD_CAMERAS");
    TestEnv::resetGlobals();
}

}  // namespace
