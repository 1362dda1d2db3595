// The cycle and the archive's writer on the board simulator and a simulated
// camera: with every write slowed down, the release and the alarm go out on
// time, and the OK image, "count.txt" and the alarm's row arrive after them;
// what is queued is on disk once the monitor lets its files go.

#include "cycle_rig.h"

#include "core/archivewriter.h"
#include "engine/savefialimagethread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>

#include <cstring>

using namespace cycle;

namespace {

constexpr int kSlowMs = 2500;   // every archive write

QStringList OkImages()
{
    return QDir(SaveFialImageThread::FolderPath(0, 1, 1)).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

QByteArray Counters()
{
    QFile f(QStringLiteral("count.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CycleArchiveTest : public CycleTest
{
protected:
    void TearDown() override
    {
        ArchiveWriter::SetTestDelay(0);
        CycleTest::TearDown();
    }

    // An OK mould detection with its OK image kept; returns the wall time
    // from the edge until the cycle had released the clamp.
    qint64 OkCycle()
    {
        gPicNumOK = 2;
        QFile::remove(QStringLiteral("count.txt"));
        QDir(SaveFialImageThread::FolderPath(0, 1, 1)).removeRecursively();
        QDir().mkpath(SaveFialImageThread::FolderPath(0, 1, 1));
        if (!m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 8000))
            return -1;
        QElapsedTimer wall;
        wall.start();
        m_Board.In(1, 1);
        if (!m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 5000) || !m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 8000))
            return -1;
        return wall.elapsed();
    }
};

}  // namespace

TEST_F(CycleArchiveTest, TheReleaseDoesNotWaitForASlowArchiveAndTheFilesArriveAfterIt)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ArchiveWriter::SetTestDelay(kSlowMs);
    const qint64 released = OkCycle();
    ASSERT_GE(released, 0);
    // A cycle that waited for the disk would release only after the writes.
    EXPECT_LT(released, kSlowMs - 500);
    EXPECT_TRUE(Counters().isEmpty()) << "not written yet";
    EXPECT_TRUE(OkImages().isEmpty()) << "not written yet";
    EXPECT_EQ(w->m_PageState, PageState::ResultShown);

    QByteArray expected;
    for (int i = 0; i < 8; ++i)
        expected += QByteArray::number(gAllNum[i]) + ' ' + QByteArray::number(gFailNum[i]) + ' ';
    EXPECT_TRUE(WaitFor([] { return !Counters().isEmpty(); }, 4 * kSlowMs));
    EXPECT_EQ(Counters(), expected);
    EXPECT_TRUE(WaitFor([] { return OkImages().size() == 1; }, 4 * kSlowMs));
    m_Board.In(1, 0);
}

TEST_F(CycleArchiveTest, TheAlarmDoesNotWaitForItsRecord)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ArchiveWriter::SetTestDelay(kSlowMs);
    Show(0, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
    QElapsedTimer wall;
    wall.start();
    m_Board.In(1, 1);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 1, 4000));
    EXPECT_LT(wall.elapsed(), kSlowMs - 500);
    EXPECT_TRUE(Bit(m_Board.Word(), OutputIndex::ClampInterlock)) << "held";
    // Read once the writer is through: the row is there all the same.
    EXPECT_TRUE(Records().contains(Lan(151).arg(1).chopped(1) + Lan(152)));
    m_Board.In(1, 0);
}

TEST_F(CycleArchiveTest, WhatIsQueuedIsOnDiskOnceTheFilesAreLetGo)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ArchiveWriter::SetTestDelay(300);
    ASSERT_GE(OkCycle(), 0);
    w->InsertRecord(QStringLiteral("going down"));
    // What the shut-down, reboot and exit paths call before the process goes.
    w->FLushAll();
    EXPECT_FALSE(Counters().isEmpty());
    EXPECT_EQ(OkImages().size(), 1);
    ArchiveWriter::SetTestDelay(0);
    EXPECT_TRUE(Records().contains(QStringLiteral("going down")));
    m_Board.In(1, 0);
}

TEST_F(CycleArchiveTest, AnImageAskedForIsWrittenAsDrawnThoughTheNextCycleDrawsItsSlotAgain)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gPicNumNG = 3;
    CammerWidget* v = w->m_CammerWidget[0];
    const QString ng = SaveFialImageThread::FolderPath(0, 1, 0);
    QDir(ng).removeRecursively();
    QDir().mkpath(ng);
    // This cycle's NG image, asked for; the next cycle draws the slot at once.
    std::memset(v->m_CorrectedFrame, 30, static_cast<size_t>(gColorLen));
    v->SaveFailImage(1, 0);
    {
        QMutexLocker lock(pMutexSaveFail);
        gisSaveFail[0][1][0] = true;
    }
    std::memset(v->m_CorrectedFrame, 220, static_cast<size_t>(gColorLen));
    v->SaveFailImage(1, 0);
    ASSERT_TRUE(WaitFor([&] { return QDir(ng).entryList({QStringLiteral("*.jpg")}, QDir::Files).size() == 1; }, 5000));
    Pump(500);
    const QStringList files = QDir(ng).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << "one request, one image";
    const QImage img(ng + QLatin1Char('/') + files.first());
    ASSERT_EQ(img.size(), QSize(kW, kH));
    EXPECT_LT(qGray(img.pixel(kW - 4, kH - 4)), 60) << "the image asked for, not the one drawn after it";
}
