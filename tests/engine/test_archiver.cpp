// The result image archiver on real image slots and real folders: JPEGs into
// the NG/OK folders, pruning to the newest, no overwrite within one second;
// the archive's one writer: in order, bounded, drained when it ends.

#include "testenv.h"

#include "core/archivewriter.h"
#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "engine/engineglobals.h"
#include "engine/savefialimagethread.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Polls every 10 ms until the condition holds or the time is up. The condition is asked once more
// at the end, so one that came true during the last sleep still counts. It runs on the test's
// thread.
bool WaitFor(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(10);
    return done();
}

// Sorted by name. Archived names begin with date and time, so for them name order is also the
// order of writing. A folder that does not exist gives an empty list.
QStringList Jpegs(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

// Paints straight into the slot's memory: the QImage only wraps the buffer and neither copies nor
// frees it. The slot must hold gImageLen * 4 bytes, which SetUp provides for cameras 0 and 1 only.
void Fill(int c, int d, int k, QRgb colour)
{
    QMutexLocker lock(pMutexSaveFail);
    QImage view(gpFailImage[c][d][k], gImageW, gImageH, QImage::Format_RGB32);
    view.fill(colour);
}

// Only raises the flag; the running thread finds it on one of its passes.
void Request(int c, int d, int k)
{
    QMutexLocker lock(pMutexSaveFail);
    gisSaveFail[c][d][k] = true;
}

// A cleared flag means the request was taken up, not that the file is on disk. Tests that need the
// file wait for it as well, or call Flush.
bool Requested(int c, int d, int k)
{
    QMutexLocker lock(pMutexSaveFail);
    return gisSaveFail[c][d][k];
}

// Old images with modification times `age` seconds back, oldest first.
QStringList MakeOld(const QString& folder, int n)
{
    QStringList names;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("old%1.jpg").arg(i);
        const QString path = folder + QLatin1Char('/') + name;
        img.save(path, "JPG");
        QFile f(path);
        // The file has to be open for its time to be set.
        f.open(QIODevice::ReadWrite);
        // One second apart, so the order by age is never a tie: of five files old0 is 100 s old
        // and old4 96 s. All are clearly older than an image written during the test.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-100 + i), QFileDevice::FileModificationTime);
        names << name;
    }
    return names;
}

// Runs the real archiver thread on a fresh install with two cameras, two detections and 64 x 48
// images, keeping 3 NG and 2 OK images. Tests reach it through the slots and flags, by posting
// jobs to ArchiveWriter, or by calling SaveAndPrune directly on their own thread.
class Archiver : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        numCamera = 2;
        gDNum = 2;
        gImageW = 64;
        gImageH = 48;
        gImageLen = gImageW * gImageH;
        gPicNumNG = 3;
        gPicNumOK = 2;
        // All flags are cleared, but only the cameras in use get buffers. They come from calloc
        // because TearDown gives every slot to std::free.
        for (int c = 0; c < 8; ++c)
            for (int d = 0; d < 8; ++d)
                for (int k = 0; k < 2; ++k) {
                    gisSaveFail[c][d][k] = false;
                    if (c < numCamera)
                        gpFailImage[c][d][k] = static_cast<unsigned char*>(std::calloc(size_t(gImageLen) * 4, 1));
                }
        for (int c = 0; c < numCamera; ++c)
            for (int d = 0; d < 8; ++d)
                for (int k = 0; k < 2; ++k)
                    QDir().mkpath(SaveFialImageThread::FolderPath(c, d, k));
        thread = new SaveFialImageThread();
        thread->start();
        // A test must not post before the writer runs: without a writer the job is done by the
        // caller, and a Gate job would then block the test itself.
        ASSERT_TRUE(WaitFor([] { return ArchiveWriter::Running(); }));
    }
    void TearDown() override
    {
        // Delay and limits outlive the test, so they go back to normal here. The delay goes first,
        // so that jobs still queued are drained at full speed.
        ArchiveWriter::SetTestDelay(0);
        ArchiveWriter::SetTestLimits(ArchiveWriter::kMaxBytes, ArchiveWriter::kMaxJobs);
        // The thread must have ended before the slots are freed, since it reads them up to its
        // last pass.
        thread->requestInterruption();
        thread->wait();
        delete thread;
        for (auto& cam : gpFailImage)
            for (auto& det : cam)
                for (auto*& slot : det) {
                    std::free(slot);
                    slot = nullptr;
                }
        numCamera = 0;
    }
    SaveFialImageThread* thread = nullptr;
};

}  // namespace

TEST_F(Archiver, AnNgImageIsWrittenOnlyOnceRequested)
{
    // Written out in full to pin the folder layout: the indices count from 0, the folder names
    // from 1, so camera 1, detection 1, image 0 is camera2, detect2, NG.
    const QString ng = QStringLiteral("./alarmimage//camera2//detect2//NG");
    EXPECT_EQ(SaveFialImageThread::FolderPath(1, 1, 0), ng);
    Fill(1, 1, 0, qRgb(200, 30, 40));
    QThread::msleep(400);   // a few passes: the held image stays in its slot
    EXPECT_TRUE(Jpegs(ng).isEmpty());

    Request(1, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return !Jpegs(ng).isEmpty(); }));
    EXPECT_FALSE(Requested(1, 1, 0));
    const QStringList files = Jpegs(ng);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d\\.jpg$")).match(files[0]).hasMatch()) << files[0].toStdString();
    QImage back(ng + QLatin1Char('/') + files[0]);
    ASSERT_EQ(back.size(), QSize(64, 48));
    // JPEG is lossy, hence the margin of 8. The three channels are far enough apart that red and
    // blue swapped (200 against 40) would fail.
    const QColor px = back.pixelColor(32, 24);
    EXPECT_NEAR(px.red(), 200, 8);
    EXPECT_NEAR(px.green(), 30, 8);
    EXPECT_NEAR(px.blue(), 40, 8);
    EXPECT_TRUE(Jpegs(SaveFialImageThread::FolderPath(1, 1, 1)).isEmpty());
}

TEST_F(Archiver, PairsGoIntoTheNgFolderAndASecondImageAloneIntoOk)
{
    const QString ng = SaveFialImageThread::FolderPath(0, 0, 0);
    const QString ok = SaveFialImageThread::FolderPath(0, 0, 1);
    {
        // Both flags go up under one lock. Raised one by one, a pass in between could see a single
        // request and archive it alone.
        QMutexLocker lock(pMutexSaveFail);
        gisSaveFail[0][0][0] = gisSaveFail[0][0][1] = true;
    }
    ASSERT_TRUE(WaitFor([&] { return Jpegs(ng).size() == 2; }));
    EXPECT_TRUE(Jpegs(ok).isEmpty());
    const QStringList pair = Jpegs(ng);
    const QDateTime first = QFileInfo(ng + QLatin1Char('/') + pair[0]).lastModified();
    const QDateTime second = QFileInfo(ng + QLatin1Char('/') + pair[1]).lastModified();
    // File names resolve to one second, so the images of a pair are written about a second apart
    // and sort in the order they were taken. The limit leaves 100 ms of slack.
    EXPECT_GE(first.msecsTo(second), 900);

    // The same second image, now without the first, goes to OK and leaves the pair in NG alone.
    Request(0, 0, 1);
    ASSERT_TRUE(WaitFor([&] { return Jpegs(ok).size() == 1; }));
    EXPECT_EQ(Jpegs(ng).size(), 2);
}

TEST_F(Archiver, RequestsOutsideTheCamerasAndDetectionsInUseAreNotServed)
{
    // With two cameras in use, index 2 is the first outside. It gets a buffer and a folder of its
    // own, so that only the range can be the reason it is not served.
    gpFailImage[2][0][0] = static_cast<unsigned char*>(std::calloc(size_t(gImageLen) * 4, 1));
    QDir().mkpath(SaveFialImageThread::FolderPath(2, 0, 0));
    Request(2, 0, 0);
    Request(0, 2, 0);
    Request(0, 1, 0);   // served: shows the passes ran
    ASSERT_TRUE(WaitFor([&] { return !Requested(0, 1, 0); }));
    // Gives the thread further passes in which it could still wrongly serve the other two.
    QThread::msleep(300);
    EXPECT_TRUE(Requested(2, 0, 0));
    EXPECT_TRUE(Requested(0, 2, 0));
    EXPECT_TRUE(Jpegs(SaveFialImageThread::FolderPath(2, 0, 0)).isEmpty());
}

// The detections in use change on the GUI thread (a new system function,
// a settings page) while the writer runs: it serves the new range.
TEST_F(Archiver, DetectionsAddedWhileRunningAreServed)
{
    QDir().mkpath(SaveFialImageThread::FolderPath(0, 2, 0));
    {
        // The thread is already running, so the count changes under the cycle lock; SetUp sets it
        // bare because no thread exists yet.
        CycleLocker lock;
        gDNum = 3;
    }
    Request(0, 2, 0);
    EXPECT_TRUE(WaitFor([&] { return !Requested(0, 2, 0); }));
    EXPECT_TRUE(WaitFor([&] { return Jpegs(SaveFialImageThread::FolderPath(0, 2, 0)).size() == 1; }));
}

TEST_F(Archiver, FoldersKeepTheNewestUpToTheLimit)
{
    // With 5 old images and a limit of 3 the new one and the two newest old ones stay; 2 old and
    // the new one just reach the limit, so nothing goes; a limit of 1 leaves the new image alone.
    struct Case {
        int old, limit, keptOld;
    };
    const QString folder = SaveFialImageThread::FolderPath(1, 0, 1);
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (const Case& c : {Case{5, 3, 2}, Case{2, 3, 2}, Case{4, 1, 0}}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QStringList old = MakeOld(folder, c.old);
        const QString path = SaveFialImageThread::SaveAndPrune(img, folder, c.limit);
        ASSERT_FALSE(path.isEmpty());
        // The old names run from oldest to newest, so the tail is what survives: for 5 old and 2
        // kept, mid(3) gives old3 and old4.
        QStringList expected = old.mid(c.old - c.keptOld);
        expected << QFileInfo(path).fileName();
        expected.sort();
        EXPECT_EQ(Jpegs(folder), expected) << c.old << " " << c.limit;
    }
}

TEST_F(Archiver, ImagesOfOneSecondKeepTheirOwnNames)
{
    const QString folder = QDir(SaveFialImageThread::FolderPath(0, 1, 0)).absolutePath();
    // Whatever second the write falls in, its plain name is taken already.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Covers this second and the two after it, in case the clock moves on before the write.
    for (int s = 0; s < 3; ++s) {
        const QString name = now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")) + QStringLiteral(".jpg");
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first");
        taken << name;
    }
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The limit of 10 is above the four files here, so pruning cannot remove the ones whose
    // contents are checked below.
    const QString path = SaveFialImageThread::SaveAndPrune(img, folder, 10);
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(name.endsWith(QStringLiteral("_1.jpg"))) << name.toStdString();
    // Cutting the six characters of "_1.jpg" gives back the plain name, which must be one of those
    // taken: the suffix was added because of a clash.
    EXPECT_TRUE(taken.contains(name.left(name.size() - 6) + QStringLiteral(".jpg")));
    for (const QString& t : taken) {
        QFile f(folder + QLatin1Char('/') + t);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("first"));
    }
    EXPECT_FALSE(QImage(path).isNull());
}

TEST_F(Archiver, NothingIsRemovedWhenTheNewImageCannotBeWritten)
{
    const QString folder = SaveFialImageThread::FolderPath(1, 1, 1);
    const QStringList old = MakeOld(folder, 3);
    // A null image cannot be saved. With a limit of 1, pruning before or despite the failed write
    // would leave fewer than the three old files.
    EXPECT_TRUE(SaveFialImageThread::SaveAndPrune(QImage(), folder, 1).isEmpty());
    EXPECT_EQ(Jpegs(folder), old);
}

namespace {

// A job that appends `line` to "order.txt".
ArchiveWriter::Job Append(const QByteArray& line, ArchiveWriter::Kind kind = ArchiveWriter::Kind::Small, qint64 bytes = 0)
{
    ArchiveWriter::Job job;
    job.kind = kind;
    job.bytes = bytes;
    // The text doubles as the job's name in the log, where the test of the full queue looks for
    // it.
    job.what = QString::fromLatin1(line);
    // The line is captured by value, since the job runs later and usually on the writer's thread.
    job.run = [line] {
        QFile f(QStringLiteral("order.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(line + '\n');
    };
    return job;
}

// Empty as long as no job has written yet.
QByteArray Order()
{
    QFile f(QStringLiteral("order.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds the writer inside a job until released.
struct Gate {
    // The writer releases `entered` once it is inside the job, then waits on `open` for the test.
    // The job keeps a pointer to the Gate, so the Gate must live until the job has finished.
    QSemaphore entered, open;
    ArchiveWriter::Job Job()
    {
        ArchiveWriter::Job job;
        job.run = [this] {
            entered.release();
            open.acquire();
        };
        return job;
    }
};

// Returns 0 when the folder has no image, which no colour check here accepts as the expected blue.
QRgb Centre(const QString& folder)
{
    const QStringList files = Jpegs(folder);
    return files.isEmpty() ? 0 : QImage(folder + QLatin1Char('/') + files.first()).pixel(32, 24);
}

}  // namespace

TEST_F(Archiver, ASlowDiskDoesNotHoldTheCallerAndTheWritesLandInOrder)
{
    ArchiveWriter::SetTestDelay(150);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ArchiveWriter::Post(Append(QByteArray::number(i))));
    // Less than the 150 ms of a single delayed write, so not even one was waited for.
    EXPECT_LT(t.elapsed(), 100) << "handed over, not written";
    // Each job writes two bytes, so all five together make exactly 10.
    EXPECT_TRUE(Order().size() < 10) << "nothing waited for the disk";
    ArchiveWriter::Flush();
    // Five delays one after the other take 750 ms; 20 ms are left for timer rounding.
    EXPECT_GE(t.elapsed(), 5 * 150 - 20);
    EXPECT_EQ(Order(), QByteArray("0\n1\n2\n3\n4\n"));
}

TEST_F(Archiver, WhatIsQueuedIsWrittenBeforeTheWriterEnds)
{
    ArchiveWriter::SetTestDelay(100);
    Fill(0, 1, 0, qRgb(10, 200, 10));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ArchiveWriter::Post(Append(QByteArray::number(i))));
    Request(0, 1, 0);
    // At 100 ms a job, the end is asked for while jobs are still queued and the image request is
    // fresh. Both must be served before the thread returns.
    thread->requestInterruption();
    ASSERT_TRUE(thread->wait(10000));
    EXPECT_EQ(Order(), QByteArray("0\n1\n2\n3\n"));
    EXPECT_EQ(Jpegs(SaveFialImageThread::FolderPath(0, 1, 0)).size(), 1);
    EXPECT_FALSE(Requested(0, 1, 0));

    // With no writer left a write is done by its caller, at once.
    ASSERT_TRUE(ArchiveWriter::Post(Append("after")));
    // Checked without a Flush, since the call to Post has already done the write.
    EXPECT_EQ(Order(), QByteArray("0\n1\n2\n3\nafter\n"));
}

TEST_F(Archiver, AFullQueueDropsTheNewestImagesAndRowsAndSaysSo)
{
    ArchiveWriter::SetTestLimits(1000, 4);
    Gate gate;
    ASSERT_TRUE(ArchiveWriter::Post(gate.Job()));
    // Only once the writer is held inside the gate does nothing leave the queue, which makes the
    // counts below exact.
    ASSERT_TRUE(gate.entered.tryAcquire(1, 5000));
    // The count is not reset between tests, so only the difference is compared.
    const int before = ArchiveWriter::Dropped();
    using K = ArchiveWriter::Kind;
    struct Step {
        const char* line;
        K kind;
        qint64 bytes;
        bool kept;
    };
    // Images a and b take 800 of 1000 bytes, and c would make 1200. With row a and counters 1 the
    // queue holds four jobs, so row b is one too many. Counters 2 needs no new place, and control
    // enters as a fifth.
    const Step steps[] = {
        {"image a", K::Image, 400, true},
        {"image b", K::Image, 400, true},
        {"image c", K::Image, 400, false},   // past the bytes
        {"row a", K::Small, 0, true},
        {"counters 1", K::Latest, 0, true},
        {"row b", K::Small, 0, false},       // past the jobs
        {"counters 2", K::Latest, 0, true},  // in the place of the first
        {"control", K::Control, 0, true},    // never dropped
    };
    for (const Step& s : steps) {
        ArchiveWriter::Job job = Append(s.line, s.kind, s.bytes);
        // Every job carries the same key, yet only the one of kind Latest is replaced by its
        // successor.
        job.key = QStringLiteral("counters");
        EXPECT_EQ(ArchiveWriter::Post(std::move(job)), s.kept) << s.line;
    }
    // Image c and row b; the replaced counters 1 does not count as dropped.
    EXPECT_EQ(ArchiveWriter::Dropped(), before + 2);
    gate.open.release();
    ArchiveWriter::Flush();
    EXPECT_EQ(Order(), QByteArray("image a\nimage b\nrow a\ncounters 2\ncontrol\n"));
    // (The log's files by level may each hold the line.)
    const QStringList logged = TestEnv::programLog().filter(QStringLiteral("archive queue full"));
    EXPECT_FALSE(logged.filter(QStringLiteral("dropped image c")).isEmpty());
    EXPECT_FALSE(logged.filter(QStringLiteral("dropped row b")).isEmpty());
    EXPECT_TRUE(logged.filter(QStringLiteral("dropped image a")).isEmpty());
}

TEST_F(Archiver, ARequestIsServedWithTheDrawingBeforeItNotTheOneAfter)
{
    const QString ng = SaveFialImageThread::FolderPath(1, 0, 0);
    const auto drawing = [](QRgb colour) {
        ArchiveWriter::Job job;
        job.kind = ArchiveWriter::Kind::Image;
        // Names the camera and detection the drawing belongs to, the same pair that TakeRequested
        // is given below.
        job.tag = SaveFialImageThread::Tag(1, 0);
        job.run = [colour] {
            // Not freed here after StoreSlot has it. It must come from malloc, because the slots
            // are freed with std::free.
            auto* rgb = static_cast<unsigned char*>(std::malloc(size_t(gImageLen) * 4));
            QImage(rgb, gImageW, gImageH, QImage::Format_RGB32).fill(colour);
            SaveFialImageThread::StoreSlot(1, 0, 0, rgb);
        };
        return job;
    };
    // The writer is busy: a drawing queued, then its request.
    Gate gate;
    ASSERT_TRUE(ArchiveWriter::Post(gate.Job()));
    ASSERT_TRUE(gate.entered.tryAcquire(1, 5000));
    ASSERT_TRUE(ArchiveWriter::Post(drawing(qRgb(0, 0, 250))));
    Request(1, 0, 0);
    // The next cycle draws the slot again before the first was written.
    SaveFialImageThread::TakeRequested(1, 0);
    // The queue now holds the blue drawing, the request taken between them, then the red drawing.
    // The file must therefore be blue although the slot ends up red.
    ASSERT_TRUE(ArchiveWriter::Post(drawing(qRgb(250, 0, 0))));
    gate.open.release();
    ArchiveWriter::Flush();
    ASSERT_EQ(Jpegs(ng).size(), 1);
    const QRgb px = Centre(ng);
    EXPECT_GT(qBlue(px), 200);
    EXPECT_LT(qRed(px), 60);
    QMutexLocker lock(pMutexSaveFail);
    // The slot itself was never compressed, so here the colour is compared exactly.
    EXPECT_EQ(QImage(gpFailImage[1][0][0], gImageW, gImageH, QImage::Format_RGB32).pixel(32, 24), qRgb(250, 0, 0));
}

TEST_F(Archiver, AnImageWhoseDrawingWasDroppedIsNotWrittenInItsPlace)
{
    Fill(0, 0, 1, qRgb(90, 90, 90));   // the last cycle's image
    // The slot still holds the grey picture of an earlier cycle. Without the mark, the request
    // would archive it as if it were the new one.
    SaveFialImageThread::MarkLost(0, 0, 1);
    Request(0, 0, 1);
    // The request is taken up all the same, so it does not stay pending for a later image.
    ASSERT_TRUE(WaitFor([&] { return !Requested(0, 0, 1); }));
    ArchiveWriter::Flush();
    EXPECT_TRUE(Jpegs(SaveFialImageThread::FolderPath(0, 0, 1)).isEmpty());
    EXPECT_FALSE(TestEnv::programLog().filter(QStringLiteral("camera 1 detection 1 was dropped, not written")).isEmpty());
}
