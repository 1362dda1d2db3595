// Shared live frames in System V shared memory, read by the protocol test peer.
#include "netrig.h"

#include "core/geometry.h"
#include "kit/kitfont.h"
#include "network/cnt_semaphore.h"
#include "network/sharewriter.h"

#include <QFont>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

namespace {
// Follows camera pictures from BGRA canvases in this process into System V shared memory, where
// another process reads them as I420. CNT_AddUseMemory makes a segment and a semaphore for a
// camera, and one frame of type 9 per connection tells the client about them. Only then are
// pictures written, either directly by CNT_UpdateMemory or by ShareTick through the writer, whose
// work drain() waits for. A semaphore value of 1 means free and 0 held. Key repeats the service's
// numbering, 1000 plus the camera for segments and 2000 plus the camera for semaphores, so the
// tests can find or plant these objects from outside.
key_t Key(int number)
{
    return ftok(CNT_Net::KeyPath().toLocal8Bit().constData(), number);
}

// Fills each colour channel with a different slope, so that swapped channels, swapped axes or a
// wrong row length change the picture. Values wrap at 256: x = 100, y = 20 gives 300 - 256 = 44,
// then 100 and 120.
std::vector<unsigned char> Canvas(int w, int h)
{
    std::vector<unsigned char> c(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &c[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 3);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>(x + y);
            p[3] = 255;
        }
    return c;
}
}  // namespace

class Shares : public NetTest {
protected:
    // Shares must be registered before this is called, because the one frame it waits for is their
    // announcement. It returns void since the ASSERT macros leave the function with a plain
    // return.
    void Connect(NetPeer& peer)
    {
        ASSERT_TRUE(peer.connectTo(Port()));
        ASSERT_TRUE(peer.waitFrames(1, 3000));
        ASSERT_EQ(peer.frames().last().type, 9);
    }
};

TEST_F(Shares, RegistrationKeysSizesAndAnnouncement)
{
    gpWPara->m_CntNetVideoType = 2;
    Start();
    auto big = Canvas(1920, 1080);
    auto small = Canvas(64, 48);
    gpNet->CNT_AddUseMemory(0, 1920, 1080, big.data());
    gpNet->CNT_AddUseMemory(2, 64, 48, small.data());
    const VideoShareInfo s0 = gpNet->m_VideoShares.value(0);
    const VideoShareInfo s2 = gpNet->m_VideoShares.value(2);
    // I420 has one full plane of brightness and two colour planes of a quarter each: 1920 * 1080 *
    // 3 / 2 = 3110400 bytes.
    EXPECT_EQ(s0.size, 3110400);
    EXPECT_EQ(s0.fps, 20);
    struct shmid_ds ds {};
    ASSERT_EQ(shmctl(s0.shmid, IPC_STAT, &ds), 0);
    // ftok uses only the low eight bits of the number, so 1000 counts as 232 and 1002 as 234; the
    // key also depends on the file behind KeyPath.
    EXPECT_EQ(ds.shm_perm.__key, Key(1000));
    EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
    EXPECT_EQ(ds.shm_segsz, 3110400u);
    ASSERT_EQ(shmctl(s2.shmid, IPC_STAT, &ds), 0);
    EXPECT_EQ(ds.shm_perm.__key, Key(1002));
    // With a count of 0 and no flags semget creates nothing and only looks up, so a match proves
    // that the service's set is registered under this key.
    EXPECT_EQ(semget(Key(2000), 0, 0), s0.semid);
    EXPECT_EQ(semget(Key(2002), 0, 0), s2.semid);
    EXPECT_EQ(s0.semaphore->value(), 1);

    NetPeer peer;
    Connect(peer);
    const QJsonArray a = peer.shares();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a.at(0).toObject().value(QStringLiteral("cameraid")).toInt(), 0);
    EXPECT_EQ(a.at(1).toObject().value(QStringLiteral("cameraid")).toInt(), 2);
    EXPECT_EQ(a.at(1).toObject().value(QStringLiteral("size")).toInt(), 64 * 48 * 3 / 2);
    EXPECT_EQ(a.at(0).toObject().keys().size(), 7);
    // Once per connection.
    gpNet->CNT_SendMemoryInfo();
    Pump(300);
    EXPECT_EQ(peer.frames().size(), 1);

    // The destructor removes segments and semaphores.
    const int shmid = s0.shmid;
    delete gpNet;
    gpNet = nullptr;
    // Linux keeps a segment marked for removal until the last process detaches, so a failing
    // IPC_STAT shows that it was detached as well as removed.
    EXPECT_NE(shmctl(shmid, IPC_STAT, &ds), 0);
    EXPECT_EQ(semget(Key(2000), 0, 0), -1);
}

TEST_F(Shares, PeerReadsTheI420OfTheCanvasAndOddEdgesAreCut)
{
    gpWPara->m_CntNetVideoType = 2;
    Start();
    auto canvas = Canvas(65, 49);
    gpNet->CNT_AddUseMemory(0, 65, 49, canvas.data());
    // A colour sample of I420 covers 2 x 2 pixels, so both sides have to be even and the last
    // column and row are left out.
    EXPECT_EQ(gpNet->m_VideoShares.value(0).width, 64);
    EXPECT_EQ(gpNet->m_VideoShares.value(0).height, 48);
    EXPECT_FALSE(gpNet->CNT_UpdateMemory(0, canvas.data()));   // no client yet
    NetPeer peer;
    Connect(peer);
    ASSERT_TRUE(gpNet->CNT_UpdateMemory(0, canvas.data()));
    // The view is 64 pixels wide, but its rows still lie 65 * 4 = 260 bytes apart, as in the
    // canvas. With 256 each row would start one pixel further off.
    cv::Mat src(48, 64, CV_8UC4, canvas.data(), 65 * 4);
    cv::Mat want;
    cv::cvtColor(src, want, cv::COLOR_BGRA2YUV_I420);
    const QByteArray got = peer.readShare(0);
    ASSERT_EQ(got.size(), 64 * 48 * 3 / 2);
    EXPECT_EQ(std::memcmp(got.constData(), want.data, static_cast<size_t>(got.size())), 0);
}

TEST_F(Shares, TickWritesOnlyWithACardAndAnAnnouncement)
{
    struct Case {
        const char* card;
        bool type9;
        int written;
    } cases[] = {{"eth0", true, 1}, {"null", true, 0}, {"eth0", false, 0}};
    for (const Case& c : cases) {
        QFile::remove(QStringLiteral("./cnt_net/whichsend.config"));
        if (!c.type9)
            WriteFile(QStringLiteral("./cnt_net/whichsend.config"), "{\"9\": false}");
        std::strcpy(gpWPara->m_CntNetUseName, c.card);
        gpWPara->m_CntNetVideoType = 2;
        Start();
        auto canvas = Canvas(64, 48);
        gpNet->CNT_AddUseMemory(0, 64, 48, canvas.data());
        gpNet->CNT_FirstInit();
        EXPECT_TRUE(gpNet->m_TimerNames.values().contains(QStringLiteral("send_timer")));
        NetPeer peer;
        ASSERT_TRUE(peer.connectTo(Port()));
        ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
        Pump(300);
        // The card name does not matter for the announcement: with "null" it is still sent, and
        // only the writing below stops.
        EXPECT_EQ(peer.frames().size(), c.type9 ? 1 : 0) << c.card;
        gpNet->ShareTick();
        // The tick merely hands the work to the writer; written() can be judged only when that is
        // finished.
        gpNet->writer()->drain();
        EXPECT_EQ(gpNet->writer()->written() > 0 ? 1 : 0, c.written) << c.card << " " << c.type9;
        delete gpNet;
        gpNet = nullptr;
    }
}

TEST_F(Shares, StaleOrForeignSegmentIsMadeAnew)
{
    gpWPara->m_CntNetVideoType = 2;
    // Leftovers planted under the service's own keys before it starts. Camera 3 finds a segment
    // and a semaphore open to all users, camera 4 a segment with the right mode but only 100
    // bytes. Both segments are smaller than the 64 * 48 * 3 / 2 = 4608 bytes needed.
    const int wide = shmget(Key(1003), 4096, IPC_CREAT | 0666);
    ASSERT_NE(wide, -1);
    const int small = shmget(Key(1004), 100, IPC_CREAT | 0600);
    ASSERT_NE(small, -1);
    const int semWide = semget(Key(2003), 1, IPC_CREAT | 0666);
    ASSERT_NE(semWide, -1);
    Start();
    auto canvas = Canvas(64, 48);
    gpNet->CNT_AddUseMemory(3, 64, 48, canvas.data());
    gpNet->CNT_AddUseMemory(4, 64, 48, canvas.data());
    for (int c : {3, 4}) {
        const VideoShareInfo s = gpNet->m_VideoShares.value(c);
        ASSERT_NE(s.shmid, -1);
        struct shmid_ds ds {};
        ASSERT_EQ(shmctl(s.shmid, IPC_STAT, &ds), 0);
        EXPECT_EQ(ds.shm_segsz, 4608u);
        EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
    }
    struct shmid_ds ds {};
    // The old ids must be gone: the segments are replaced, not adjusted and reused.
    EXPECT_NE(shmctl(wide, IPC_STAT, &ds), 0);
    EXPECT_NE(shmctl(small, IPC_STAT, &ds), 0);
    const int semid = gpNet->m_VideoShares.value(3).semid;
    ASSERT_NE(semid, -1);
    struct semid_ds sds {};
    // On Linux the caller has to declare the union for the fourth argument of semctl itself.
    union { int val; struct semid_ds* buf; } arg;
    arg.buf = &sds;
    ASSERT_EQ(semctl(semid, 0, IPC_STAT, arg), 0);
    EXPECT_EQ(sds.sem_perm.mode & 0777, 0600u);
}

TEST_F(Shares, HeldSemaphoreIsSkippedAndFreedOnDisconnection)
{
    gpWPara->m_CntNetVideoType = 2;
    Start();
    auto canvas = Canvas(64, 48);
    gpNet->CNT_AddUseMemory(0, 64, 48, canvas.data());
    NetPeer peer;
    Connect(peer);
    ASSERT_TRUE(peer.holdShare(0));
    QElapsedTimer t;
    t.start();
    // The peer holds the semaphore, so this picture is skipped quickly instead of waiting for the
    // peer.
    EXPECT_FALSE(gpNet->CNT_UpdateMemory(0, canvas.data()));
    EXPECT_LT(t.elapsed(), 500);
    // A skipped write must not release a semaphore that it never took.
    EXPECT_EQ(gpNet->m_VideoShares.value(0).semaphore->value(), 0);
    peer.close();
    ASSERT_TRUE(WaitFor([] { return !gpNet->m_Connected.load(); }, 2000));
    // A client that goes while holding a semaphore cannot give it back, so the disconnection
    // resets it; otherwise this share would stay blocked for the next client.
    EXPECT_EQ(gpNet->m_VideoShares.value(0).semaphore->value(), 1);
    // A new connection gets the announcement again and the frames flow.
    NetPeer again;
    Connect(again);
    EXPECT_TRUE(gpNet->CNT_UpdateMemory(0, canvas.data()));
}

TEST_F(Shares, TickStampsTheCanvasAsADirectTextDrawWould)
{
    gpWPara->m_CntNetVideoType = 2;
    const QDateTime at = QDateTime::fromString(QStringLiteral("2024-03-05 07:08:09"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A fixed clock makes the stamped text known in advance.
    NetClock::setSource([at] { return at; });
    Start();
    const int w = 640, h = 240;
    std::vector<unsigned char> canvas(static_cast<size_t>(w) * h * 4, 40);
    gpNet->CNT_AddUseMemory(0, w, h, canvas.data());
    NetPeer peer;
    Connect(peer);
    gpNet->ShareTick();
    gpNet->writer()->drain();
    EXPECT_EQ(gpNet->writer()->written(), 1);

    // The reference gets the same text drawn straight onto a picture of the same grey. RGB32
    // ignores the fourth byte, so the 40 stored there in the canvas plays no part.
    QImage want(w, h, QImage::Format_RGB32);
    want.fill(QColor(40, 40, 40));
    {
        QPainter p(&want);
        p.setFont(KitFont(QStringLiteral("wqy-microhei"), 50));
        p.setPen(Qt::green);
        p.drawText(QRect(0, h - 100, w, 100), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("2024-03-05 07:08:09 "));
    }
    // Wraps the canvas memory without copying, so this is the very picture that the tick stamped
    // in place.
    const QImage got(canvas.data(), w, h, w * 4, QImage::Format_RGB32);
    int worst = 0, inked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            // Background green is 40, so more than 100 counts as text. Without this count two
            // blank pictures would pass as equal.
            inked += qGreen(b) > 100 ? 1 : 0;
            // The stamp belongs in the lowest 100 rows; with h = 240, rows 0 to 139 have to stay
            // untouched.
            if (y < h - 100) {
                ASSERT_EQ(a, qRgb(40, 40, 40)) << x << "," << y;
            }
        }
    EXPECT_GT(inked, 500);   // the reference has text to compare with
    EXPECT_LE(worst, 2);
}

TEST_F(Shares, AClientConnectedBeforeTheScreenShareHearsOfItWhenItIsRegistered)
{
    gpWPara->m_CntNetVideoType = 1;
    Start();
    NetPeer peer;
    ASSERT_TRUE(peer.connectTo(Port()));
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
    // An announcement with no shares sends nothing and must not use up the one allowed per
    // connection, or the registration below would go unheard.
    gpNet->CNT_SendMemoryInfo();   // the window's announcement: nothing registered yet
    Pump(300);
    EXPECT_TRUE(peer.frames().isEmpty());

    // With video type 1 this call registers the screen as a share by itself, cut to even sides: &
    // ~1 turns 65 into 64.
    gpNet->CNT_FirstInit();
    ASSERT_TRUE(peer.waitFrames(1, 3000));
    EXPECT_EQ(peer.frames().at(0).type, 9);
    const QJsonArray a = peer.shares();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.at(0).toObject().value(QStringLiteral("width")).toInt(), gShowW & ~1);
    EXPECT_EQ(a.at(0).toObject().value(QStringLiteral("height")).toInt(), gShowH & ~1);
    // Still once per connection.
    gpNet->CNT_SendMemoryInfo();
    Pump(300);
    EXPECT_EQ(peer.frames().size(), 1);
}

TEST_F(Shares, ADisconnectionWaitsForTheWriterBeforeItFreesASemaphore)
{
    gpWPara->m_CntNetVideoType = 2;
    Start();
    // Large shares keep the writer inside a semaphore for a while.
    std::vector<std::vector<unsigned char>> canvases;
    for (int c = 0; c < 8; ++c) {
        // When the outer vector grows, the inner vectors are moved and keep their pixel memory, so
        // the pointers registered on earlier passes stay valid.
        canvases.push_back(Canvas(1920, 1080));
        gpNet->CNT_AddUseMemory(c, 1920, 1080, canvases.back().data());
    }
    int caught = 0;
    for (int round = 0; round < 20; ++round) {
        NetPeer peer;
        Connect(peer);
        std::vector<ShareWriter::Item> items;
        for (int c = 0; c < 8; ++c)
            items.push_back({gpNet->m_VideoShares.value(c), canvases[c].data(), 1920 * 4, QImage()});
        ASSERT_TRUE(gpNet->writer()->post(std::move(items), 1000));
        // The moment the writer holds one, the client goes.
        QElapsedTimer t;
        t.start();
        bool held = false;
        // Polls without any pause, as a semaphore is held only briefly. A round in which none is
        // seen held within 2 s still runs, but is not counted as caught.
        while (!held && t.elapsed() < 2000)
            for (int c = 0; c < 8 && !held; ++c)
                held = gpNet->m_VideoShares.value(c).semaphore->value() == 0;
        caught += held ? 1 : 0;
        // Called directly, so that it runs while the writer is inside a share. If it set a held
        // semaphore to 1 without waiting, the writer's own release would raise it to 2, which the
        // check for exactly 1 would catch.
        gpNet->SlotDisConnetced();
        gpNet->writer()->drain();
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(gpNet->m_VideoShares.value(c).semaphore->value(), 1) << "round " << round << ", share " << c;
        peer.close();
        Pump(50);
    }
    EXPECT_GT(caught, 10);   // the race was really run
}
