#include "engine/savefialimagethread.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/netreport.h"
#include "engine/engineglobals.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <glog/logging.h>

SaveFialImageThread* gpSaveFialImageThread = nullptr;

namespace {

// Slots whose drawing was dropped; under pMutexSaveFail.
bool gSlotLost[8][8][2] = {};

// The cameras and detections in use as the last pass could read them.
std::atomic<int> gCamerasInUse{0};
std::atomic<int> gDetectsInUse{0};

// numCamera and gDNum change under the cycle lock. A pass never waits for
// it (its holder may be waiting for this pass): without it the last range holds.
void ReadInUse()
{
    if (!CycleLock::TryLock())
        return;
    gCamerasInUse = numCamera;
    gDetectsInUse = gDNum;
    CycleLock::Unlock();
}

size_t SlotBytes() { return static_cast<size_t>(gImageLen > 0 ? gImageLen : 0) * 4; }

void FreePixels(void* p) { std::free(p); }

// Under pMutexSaveFail: the requested images of c, d leave their slots (each
// slot gets a new buffer). taken[i] stays null for an image not requested,
// not there, or lost.
void TakeLocked(int c, int d, const bool want[2], unsigned char* taken[2])
{
    for (int i = 0; i < 2; ++i) {
        taken[i] = nullptr;
        if (!want[i] || !gpFailImage[c][d][i])
            continue;
        if (gSlotLost[c][d][i]) {
            LOG(WARNING) << "archive: the " << (i == 0 ? "NG" : "second") << " image of camera " << c + 1
                         << " detection " << d + 1 << " was dropped, not written";
            continue;
        }
        auto* fresh = static_cast<unsigned char*>(std::calloc(SlotBytes(), 1));
        if (!fresh)
            continue;
        taken[i] = gpFailImage[c][d][i];
        gpFailImage[c][d][i] = fresh;
    }
}

void WriteTaken(int c, int d, bool f0, unsigned char* taken[2])
{
    for (int i = 0; i < 2; ++i) {
        if (!taken[i])
            continue;
        const QImage work(taken[i], gImageW, gImageH, QImage::Format_RGB32, FreePixels, taken[i]);
        // The image taken after an NG image belongs with it.
        const bool ng = i == 0 || f0;
        const QString path = SaveFialImageThread::SaveAndPrune(work, SaveFialImageThread::FolderPath(c, d, ng ? 0 : 1),
                                                               ng ? gPicNumNG : gPicNumOK);
        if (!path.isEmpty())
            NetReport::AlarmPic(path, QLatin1Char('.') + path.mid(QDir::currentPath().size()));
        // The pair's second image is written a second later, under another name.
        if (i == 0 && taken[1])
            QThread::msleep(1000);
    }
}

}  // namespace

SaveFialImageThread::SaveFialImageThread() = default;

SaveFialImageThread::~SaveFialImageThread()
{
    // Ended here: its last passes need this class.
    requestInterruption();
    wait();
}

QString SaveFialImageThread::FolderPath(int c, int d, int k)
{
    return QStringLiteral("%1//camera%2//detect%3//%4")
        .arg(QStringLiteral("./alarmimage"))
        .arg(c + 1)
        .arg(d + 1)
        .arg(k == 0 ? QStringLiteral("NG") : QStringLiteral("OK"));
}

QString SaveFialImageThread::SaveAndPrune(const QImage& image, const QString& folder, int limit)
{
    const QString dir = QDir(folder).absolutePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    // Two images within one second must not replace each other.
    QString path = QStringLiteral("%1/%2.jpg").arg(dir, stamp);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3.jpg").arg(dir, stamp).arg(n);
    // Written aside and renamed: a reader of the folder never sees half a file.
    const QString part = path + QStringLiteral(".part");
    if (!image.save(part, "JPG") || !QFile::rename(part, path)) {
        QFile::remove(part);
        return QString();   // a full disk must not cost the images already kept
    }

    // The oldest go only once the new one is on disk; equal times by name,
    // which carries the time too.
    QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() > b.fileName();
    });
    const QString written = QFileInfo(path).fileName();
    int kept = 1;   // the new image itself
    for (const QFileInfo& f : files) {
        if (f.fileName() == written)
            continue;
        if (kept < std::max(limit, 1))
            ++kept;
        else
            QFile::remove(f.absoluteFilePath());
    }
    return path;
}

void SaveFialImageThread::TakeRequested(int c, int d)
{
    if (c < 0 || c >= 8 || d < 0 || d >= 8)
        return;
    bool f0, f1;
    {
        QMutexLocker lock(pMutexSaveFail);
        f0 = gisSaveFail[c][d][0];
        f1 = gisSaveFail[c][d][1];
        if (!f0 && !f1)
            return;
        // Answered by the job below, before the drawing queued after it.
        gisSaveFail[c][d][0] = gisSaveFail[c][d][1] = false;
    }
    Job job;
    job.kind = Kind::Control;
    job.tag = Tag(c, d);
    job.run = [c, d, f0, f1] {
        const bool want[2] = {f0, f1};
        unsigned char* taken[2] = {};
        {
            QMutexLocker lock(pMutexSaveFail);
            TakeLocked(c, d, want, taken);
        }
        WriteTaken(c, d, f0, taken);
    };
    Post(std::move(job));
}

void SaveFialImageThread::StoreSlot(int c, int d, int k, unsigned char* rgb)
{
    {
        QMutexLocker lock(pMutexSaveFail);
        if (gpFailImage[c][d][k]) {
            std::swap(gpFailImage[c][d][k], rgb);
            gSlotLost[c][d][k] = false;
        }
    }
    std::free(rgb);
}

bool SaveFialImageThread::PaintSlot(int c, int d, int k, const std::function<void(QImage&)>& paint)
{
    QMutexLocker lock(pMutexSaveFail);
    if (!gpFailImage[c][d][k])
        return false;
    QImage img(gpFailImage[c][d][k], gImageW, gImageH, QImage::Format_RGB32);
    paint(img);
    return true;
}

void SaveFialImageThread::MarkLost(int c, int d, int k)
{
    QMutexLocker lock(pMutexSaveFail);
    gSlotLost[c][d][k] = true;
}

void SaveFialImageThread::Idle()
{
    ReadInUse();
    const int cameras = gCamerasInUse, detects = gDetectsInUse;
    for (int c = 0; c < cameras && c < 8; ++c) {
        for (int d = 0; d < detects && d < 8; ++d) {
            bool want[2];
            unsigned char* taken[2] = {};
            {
                QMutexLocker lock(pMutexSaveFail);
                want[0] = gisSaveFail[c][d][0];
                want[1] = gisSaveFail[c][d][1];
                // A request set after its drawing was queued waits for it.
                if ((!want[0] && !want[1]) || Pending(Tag(c, d)) > 0)
                    continue;
                gisSaveFail[c][d][0] = gisSaveFail[c][d][1] = false;
                TakeLocked(c, d, want, taken);
            }
            TestDelay();
            WriteTaken(c, d, want[0], taken);
        }
    }
}
