// The MindVision stand-in used as the program uses it: the capture thread
// takes frames while the GUI thread stops and starts the camera and changes
// its window and output format (the settings page, "restore defaults").
// Every frame handed out is whole and of the format in force; two threads
// asking at once never share one buffer. The ThreadSanitizer build checks
// that these calls never race.

#include "testenv.h"

#include "platform/camera/mindvision.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class MindVisionThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString root = QDir::currentPath() + QStringLiteral("/simcams");
        const QString dir = root + QStringLiteral("/cam0");
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile s(dir + QStringLiteral("/serial"));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
        s.write("MVTHREADS0");
        s.close();
        QFile fps(dir + QStringLiteral("/fps"));
        ASSERT_TRUE(fps.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fps.write("200");
        fps.close();
        QImage img(64, 48, QImage::Format_RGB888);
        img.fill(qRgb(90, 120, 150));
        ASSERT_TRUE(img.save(dir + QStringLiteral("/frame.png")));
        qputenv("MOULD_CAMERAS", ("mindvision:" + root).toLocal8Bit());

        MindDevInfo list[kMindMaxDevices];
        int count = kMindMaxDevices;
        ASSERT_EQ(CameraEnumerateDevice(list, &count), CAMERA_STATUS_SUCCESS);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(CameraInit(&list[0], 0, 0, &m_Handle), CAMERA_STATUS_SUCCESS);
        ASSERT_EQ(CameraPlay(m_Handle), CAMERA_STATUS_SUCCESS);
    }
    void TearDown() override
    {
        CameraUnInit(m_Handle);
        qunsetenv("MOULD_CAMERAS");
    }

    // One capture loop as the capture thread runs it; counts the frames taken
    // and those not whole, not of the size and format of their head, or
    // handed out while another thread still held the buffer.
    void Capture(const std::atomic<bool>& stop, std::atomic<int>& frames, std::atomic<int>& bad)
    {
        std::vector<unsigned char> out(64 * 48 * 3);
        while (!stop) {
            MindFrameHead head{};
            unsigned char* raw = nullptr;
            if (CameraGetImageBuffer(m_Handle, &head, &raw, 20) != CAMERA_STATUS_SUCCESS)
                continue;
            if (m_Held.fetch_add(1) != 0)
                ++bad;
            const unsigned channels = head.mediaType == CAMERA_MEDIA_TYPE_RGB8 ? 3 : 1;
            const bool whole = head.width > 0 && head.height > 0
                               && head.bytes == unsigned(head.width * head.height) * channels
                               && head.bytes <= out.size();
            if (!whole || CameraImageProcess(m_Handle, raw, out.data(), &head) != CAMERA_STATUS_SUCCESS)
                ++bad;
            // As long as a view takes to convert the frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            m_Held.fetch_sub(1);
            if (CameraReleaseImageBuffer(m_Handle, raw) != CAMERA_STATUS_SUCCESS)
                ++bad;
            ++frames;
        }
    }

    CameraHandle m_Handle = 0;
    std::atomic<int> m_Held{0};   // threads holding the frame buffer
};

MindResolution Window(int w, int h)
{
    MindResolution r;
    std::memset(&r, 0, sizeof r);
    r.index = kMindCustomResolution;
    r.fovWidth = r.width = w;
    r.fovHeight = r.height = h;
    return r;
}

TEST_F(MindVisionThreads, SettingsChangedWhileTheCaptureThreadTakesFrames)
{
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0}, bad{0};
    std::thread capture([&] { Capture(stop, frames, bad); });

    const MindResolution small = Window(32, 24), full = Window(64, 48);
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(CameraSetImageResolution(m_Handle, i % 2 ? &small : &full), CAMERA_STATUS_SUCCESS);
        ASSERT_EQ(CameraSetIspOutFormat(m_Handle, i % 3 ? CAMERA_MEDIA_TYPE_RGB8 : CAMERA_MEDIA_TYPE_MONO8),
                  CAMERA_STATUS_SUCCESS);
        if (i % 10 == 5)
            CameraStop(m_Handle);
        if (i % 10 == 7)
            CameraPlay(m_Handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CameraPlay(m_Handle);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    capture.join();

    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(MindVisionThreads, TwoThreadsAskingAtOnceNeverShareOneBuffer)
{
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0}, bad{0};
    std::thread a([&] { Capture(stop, frames, bad); });
    std::thread b([&] { Capture(stop, frames, bad); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    a.join();
    b.join();

    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
