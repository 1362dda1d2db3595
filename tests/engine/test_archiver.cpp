// The result image archiver on real image slots and real folders: JPEGs into
// the NG/OK folders, pruning to the newest, no overwrite within one second.

#include "testenv.h"

#include "core/coreglobals.h"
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
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(10);
    return done();
}

QStringList Jpegs(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

void Fill(int c, int d, int k, QRgb colour)
{
    QMutexLocker lock(pMutexSaveFail);
    QImage view(gpFailImage[c][d][k], gImageW, gImageH, QImage::Format_RGB32);
    view.fill(colour);
}

void Request(int c, int d, int k)
{
    QMutexLocker lock(pMutexSaveFail);
    gisSaveFail[c][d][k] = true;
}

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
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-100 + i), QFileDevice::FileModificationTime);
        names << name;
    }
    return names;
}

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
    }
    void TearDown() override
    {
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
        QMutexLocker lock(pMutexSaveFail);
        gisSaveFail[0][0][0] = gisSaveFail[0][0][1] = true;
    }
    ASSERT_TRUE(WaitFor([&] { return Jpegs(ng).size() == 2; }));
    EXPECT_TRUE(Jpegs(ok).isEmpty());
    const QStringList pair = Jpegs(ng);
    const QDateTime first = QFileInfo(ng + QLatin1Char('/') + pair[0]).lastModified();
    const QDateTime second = QFileInfo(ng + QLatin1Char('/') + pair[1]).lastModified();
    EXPECT_GE(first.msecsTo(second), 900);

    Request(0, 0, 1);
    ASSERT_TRUE(WaitFor([&] { return Jpegs(ok).size() == 1; }));
    EXPECT_EQ(Jpegs(ng).size(), 2);
}

TEST_F(Archiver, RequestsOutsideTheCamerasAndDetectionsInUseAreNotServed)
{
    gpFailImage[2][0][0] = static_cast<unsigned char*>(std::calloc(size_t(gImageLen) * 4, 1));
    QDir().mkpath(SaveFialImageThread::FolderPath(2, 0, 0));
    Request(2, 0, 0);
    Request(0, 2, 0);
    Request(0, 1, 0);   // served: shows the passes ran
    ASSERT_TRUE(WaitFor([&] { return !Requested(0, 1, 0); }));
    QThread::msleep(300);
    EXPECT_TRUE(Requested(2, 0, 0));
    EXPECT_TRUE(Requested(0, 2, 0));
    EXPECT_TRUE(Jpegs(SaveFialImageThread::FolderPath(2, 0, 0)).isEmpty());
}

TEST_F(Archiver, FoldersKeepTheNewestUpToTheLimit)
{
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
    for (int s = 0; s < 3; ++s) {
        const QString name = now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")) + QStringLiteral(".jpg");
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first");
        taken << name;
    }
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = SaveFialImageThread::SaveAndPrune(img, folder, 10);
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(name.endsWith(QStringLiteral("_1.jpg"))) << name.toStdString();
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
    EXPECT_TRUE(SaveFialImageThread::SaveAndPrune(QImage(), folder, 1).isEmpty());
    EXPECT_EQ(Jpegs(folder), old);
}
