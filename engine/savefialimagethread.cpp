#include "engine/savefialimagethread.h"

#include "core/coreglobals.h"
#include "core/netreport.h"
#include "engine/engineglobals.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

SaveFialImageThread* gpSaveFialImageThread = nullptr;

SaveFialImageThread::SaveFialImageThread()
    : QThread(nullptr)
{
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

void SaveFialImageThread::run()
{
    QImage work;
    while (!isInterruptionRequested()) {
        for (int c = 0; c < numCamera && c < 8; ++c) {
            for (int d = 0; d < gDNum && d < 8; ++d) {
                bool f0, f1;
                {
                    QMutexLocker lock(pMutexSaveFail);
                    f0 = gisSaveFail[c][d][0];
                    f1 = gisSaveFail[c][d][1];
                }
                for (int i = 0; i < 2; ++i) {
                    {
                        QMutexLocker lock(pMutexSaveFail);
                        if (!gisSaveFail[c][d][i])
                            continue;
                        if (work.width() != gImageW || work.height() != gImageH)
                            work = QImage(gImageW, gImageH, QImage::Format_RGB32);
                        if (gpFailImage[c][d][i] && !work.isNull())
                            std::memcpy(work.bits(), gpFailImage[c][d][i], static_cast<size_t>(gImageLen) * 4);
                        gisSaveFail[c][d][i] = false;
                        if (!gpFailImage[c][d][i])
                            continue;
                    }
                    // The image taken after an NG image belongs with it.
                    const bool ng = i == 0 || f0;
                    const QString path = SaveAndPrune(work, FolderPath(c, d, ng ? 0 : 1), ng ? gPicNumNG : gPicNumOK);
                    if (!path.isEmpty()) {
                        NetReport::AlarmPic(path, QLatin1Char('.') + path.mid(QDir::currentPath().size()));
                    }
                    // The pair's second image is written a second later, under another name.
                    QThread::msleep(i == 0 && f0 && f1 ? 1000 : 200);
                }
            }
        }
        QThread::msleep(100);
    }
}
