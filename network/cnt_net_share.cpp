// Shared live frames of the reporting service.
#include "network/cnt_net.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/kitfont.h"
#include "network/cnt_semaphore.h"
#include "network/netclock.h"
#include "network/sharewriter.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

#include <QDir>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <glog/logging.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

const int kFps[] = {5, 10, 15, 20, 25};

// A segment we may trust: ours, mode 0600, of exactly `size` bytes.
bool Trusted(int id, int size)
{
    // The query fails for an id that no longer exists, which counts as not usable.
    struct shmid_ds ds {};
    if (shmctl(id, IPC_STAT, &ds) != 0)
        return false;
    // The mask drops the status bits Linux keeps in the same field. The size reported is the one
    // requested, not rounded up to whole pages, so an exact comparison works.
    return ds.shm_perm.uid == geteuid() && (ds.shm_perm.mode & 0777) == 0600
        && ds.shm_segsz == static_cast<size_t>(size);
}

int GetSegment(key_t key, int size)
{
    // An existing segment smaller than `size` makes this call fail, while a larger one is returned
    // and then rejected by the size test in Trusted.
    int id = shmget(key, static_cast<size_t>(size), IPC_CREAT | 0600);
    if (id != -1 && Trusted(id, size))
        return id;
    // Left by an earlier run with other settings, or not ours: made anew.
    const int old = id != -1 ? id : shmget(key, 0, 0);
    // Removal frees the key at once even if another process is still attached; the old memory
    // itself lasts until its last detach.
    if (old != -1)
        shmctl(old, IPC_RMID, nullptr);
    // IPC_EXCL makes the call fail with -1 if another process has taken the key in between,
    // instead of adopting that segment.
    return shmget(key, static_cast<size_t>(size), IPC_CREAT | IPC_EXCL | 0600);
}

// The time stamp of the band along the bottom edge of a canvas of `size`,
// as antialiased green text on transparency, and where it goes.
struct Stamp {
    QImage image;
    QPoint at;
};

// Only the text's own rectangle is rasterised, with a 4 pixel margin, clipped to the 100 pixel
// band. An empty rectangle returns a null image, which ShareTick skips.
Stamp MakeStamp(QSize size, const QString& text)
{
    const QFont f = KitFont(QStringLiteral("wqy-microhei"), 50);
    const QRect band(0, size.height() - 100, size.width(), 100);
    const QRect box = QFontMetrics(f).boundingRect(band, Qt::AlignRight | Qt::AlignVCenter, text).adjusted(-4, -4, 4, 4) & band;
    Stamp s;
    if (box.isEmpty())
        return s;
    s.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    s.image.fill(Qt::transparent);
    s.at = box.topLeft();
    QPainter p(&s.image);
    p.setFont(f);
    p.setPen(Qt::green);
    // Shifting the band by the box's corner keeps the text where it would fall on the full canvas.
    // On 1280x720 the band starts at (0, 620); with a box at (900, 640) it is drawn from (-900,
    // -20).
    p.drawText(band.translated(-box.topLeft()), Qt::AlignRight | Qt::AlignVCenter, text);
    return s;
}

}  // namespace

QString CNT_Net::KeyPath()
{
    if (SysAction::isDevice())
        return QStringLiteral("/tmp");
    const QString p = SysAction::sysPath(QStringLiteral("/tmp"));
    // ftok needs an existing path, so the directory is made before any key is derived from it.
    QDir().mkpath(p);
    return p;
}

// Registers one camera's share and adds it to the announcement. `frame` is kept as a pointer, not
// copied: ShareTick paints on it and passes it to the writer, so it must stay valid, at the uncut
// size with 4 bytes per pixel, until CNT_FreeShareMemory. Cameras are limited to 0 to 7, the range
// the cleanup loops walk.
void CNT_Net::CNT_AddUseMemory(int camera, int width, int height, void* frame)
{
    if (camera < 0 || camera > 7)
        return;
    const QSize source(width, height);
    // I420 needs even sizes: an odd edge is cut off and announced so.
    width &= ~1;
    height &= ~1;
    // I420 takes one full plane and two quarter planes: 641x480 is cut to 640x480 and needs 460800
    // bytes.
    const int size = width * height * 3 / 2;
    const QByteArray path = KeyPath().toLocal8Bit();

    int shmid = -1;
    void* address = nullptr;
    if (size > 0) {
        // ftok uses only the low 8 bits of the number. 1000 to 1007 give 0xE8 to 0xEF and 2000 to
        // 2007 give 0xD0 to 0xD7, so the cameras stay distinct; other bases must keep that.
        const key_t key = ftok(path.constData(), 1000 + camera);
        if (key != -1)
            shmid = GetSegment(key, size);
        if (shmid != -1) {
            address = shmat(shmid, nullptr, 0);
            // shmat reports failure as -1, not null. The share is still stored and announced, with
            // shmid -1, and the frame writers skip it.
            if (address == reinterpret_cast<void*>(-1)) {
                address = nullptr;
                shmid = -1;
            }
        }
    }
    const key_t semKey = ftok(path.constData(), 2000 + camera);
    auto* sem = new CNT_Semaphore(static_cast<int>(semKey));
    const int semid = semKey == -1 ? -1 : sem->create_sem(1);

    const int fpsIndex = gpWPara ? gpWPara->m_CntNetVideoFps : 0;
    // Index 2 gives 15; an index outside 0 to 4, or no parameter record, gives 5.
    const int fps = fpsIndex >= 0 && fpsIndex < 5 ? kFps[fpsIndex] : kFps[0];

    auto old = m_VideoShares.find(camera);
    if (old != m_VideoShares.end()) {
        if (old->address && old->address != address)
            shmdt(old->address);
        delete old->semaphore;
    }
    VideoShareInfo info;
    info.cameraid = camera;
    info.width = width;
    info.height = height;
    info.size = size;
    info.shmid = shmid;
    info.semid = semid;
    info.address = address;
    info.semaphore = sem;
    info.fps = fps;
    m_VideoShares[camera] = info;
    m_ShareSource[camera] = source;

    if (!m_MemoryInfo) {
        m_MemoryInfo = cJSON_CreateObject();
        m_MemoryInfoArray = cJSON_CreateArray();
        cJSON_AddItemToObject(m_MemoryInfo, "memoryinfo", m_MemoryInfoArray);
    }
    cJSON* item = cJSON_CreateObject();
    cJSON_AddNumberToObject(item, "shmid", shmid);
    cJSON_AddNumberToObject(item, "semid", semid);
    cJSON_AddNumberToObject(item, "cameraid", camera);
    cJSON_AddNumberToObject(item, "size", size);
    cJSON_AddNumberToObject(item, "width", width);
    cJSON_AddNumberToObject(item, "height", height);
    cJSON_AddNumberToObject(item, "fps", fps);
    cJSON_AddItemToArray(m_MemoryInfoArray, item);
    m_MemInfoReady = true;

    if (shmid != -1 && frame)
        m_FrameSources[camera] = frame;
}

void CNT_Net::CNT_FirstInit()
{
    if (gpWPara && gpWPara->m_CntNetVideoType == CntNetVideoType::ScreenImage)
        CNT_AddUseMemory(0, gShowW, gShowH, nullptr);
    // The name test keeps a repeated call from starting a second frame timer.
    if (!m_VideoShares.isEmpty() && !m_TimerNames.values().contains(QStringLiteral("send_timer")))
        m_TimerNames[startTimer(50, Qt::PreciseTimer)] = QStringLiteral("send_timer");
    // A client that connected before anything was registered (the window's
    // announcement runs before this) learns of the shares now.
    if (m_Socket && m_Socket->state() == QAbstractSocket::ConnectedState && gpWPara
        && gpWPara->m_CntNetVideoType != CntNetVideoType::NoVideo)
        CNT_SendMemoryInfo();
}

void CNT_Net::CNT_SendMemoryInfo()
{
    // Sent once per connection: the flag is set when the message is queued and cleared by
    // DropSocket.
    if (!SendEnabled(SendType::MemoryInfo) || m_MemInfoSent || !m_MemInfoReady || !m_MemoryInfo)
        return;
    LOG(INFO) << "send shared memory info";
    char* text = cJSON_Print(m_MemoryInfo);
    const QString body = QString::fromUtf8(text);
    cJSON_free(text);
    QueueFrame(SendType::MemoryInfo, body);
    m_MemInfoSent = true;
}

bool CNT_Net::CNT_UpdateMemory(int camera, const void* picture)
{
    if (!m_Connected.load() || !m_MemInfoSent)
        return false;
    const auto it = m_VideoShares.constFind(camera);
    if (it == m_VideoShares.constEnd() || it->shmid == -1 || it->semid == -1)
        return false;
    // The row length comes from the uncut width: a 641 pixel picture has rows of 2564 bytes
    // although only 640 pixels are shared.
    return WriteShare(*it, picture, m_ShareSource.value(camera, QSize(it->width, it->height)).width() * 4, kShareWaitMs);
}

void CNT_Net::CNT_FreeShareMemory()
{
    // Waits for copies in progress, as the mappings they write to are detached below. The
    // destructor has already released the writer, hence the test.
    if (m_Writer)
        m_Writer->drain();
    for (int c = 0; c < 8; ++c) {
        auto it = m_VideoShares.find(c);
        if (it == m_VideoShares.end())
            continue;
        if (it->shmid != -1 && it->semid != -1) {
            if (it->address)
                shmdt(it->address);
            // Marks the segment for removal; the memory goes once the client has detached too.
            shmctl(it->shmid, IPC_RMID, nullptr);
            it->semaphore->remove();
        }
        delete it->semaphore;
    }
    m_VideoShares.clear();
    m_FrameSources.clear();
}

void CNT_Net::ShareTick()
{
    if (!gpWPara || gpWPara->m_CntNetVideoType == CntNetVideoType::NoVideo || !gpWPara->m_UseCntNet
        || !m_Connected.load() || !m_MemInfoSent)
        return;
    if (QString::fromLatin1(gpWPara->m_CntNetUseName) == QLatin1String("null"))
        return;

    std::vector<ShareWriter::Item> round;
    if (gpWPara->m_CntNetVideoType == CntNetVideoType::CameraImage) {
        const QString text = NetClock::nowLocal().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "));
        // The stamp is laid out and rasterised once per tick and size, then
        // only blended onto each canvas: eight text draws took milliseconds
        // of the GUI thread.
        QHash<QSize, Stamp> stamps;
        for (auto it = m_VideoShares.constBegin(); it != m_VideoShares.constEnd(); ++it) {
            void* canvas = m_FrameSources.value(it.key(), nullptr);
            if (!canvas || it->shmid == -1 || it->semid == -1)
                continue;
            const QSize src = m_ShareSource.value(it.key(), QSize(it->width, it->height));
            const int stride = src.width() * 4;
            // The image wraps the canvas without copying it, so the stamp is painted into the
            // registered frame itself.
            QImage img(static_cast<uchar*>(canvas), src.width(), src.height(), stride, QImage::Format_RGB32);
            const Stamp& st = stamps.contains(src) ? stamps[src] : (stamps[src] = MakeStamp(src, text));
            if (!st.image.isNull()) {
                QPainter p(&img);
                p.drawImage(st.at, st.image);
            }
            round.push_back({*it, canvas, stride, QImage()});
        }
    } else if (gpWPara->m_CntNetVideoType == CntNetVideoType::ScreenImage && gpWin) {
        const auto it = m_VideoShares.constFind(0);
        if (it == m_VideoShares.constEnd() || it->shmid == -1 || it->semid == -1)
            return;
        QImage shot = gpWin->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A grab is in device pixels, so a display with ratio 2 yields twice the width and height;
        // it is brought back to the size CNT_FirstInit registered.
        if (shot.width() != gShowW || shot.height() != gShowH)
            shot = shot.scaled(gShowW, gShowH).convertToFormat(QImage::Format_RGB32);
        if (shot.width() < it->width || shot.height() < it->height)
            return;
        // The image travels with the item because the pointer refers to its pixels: the shared
        // copy keeps them alive after this method returns. The camera branch passes an empty
        // image, since its canvas is owned elsewhere.
        round.push_back({*it, shot.constBits(), static_cast<int>(shot.bytesPerLine()), shot});
    }
    if (!round.empty())
        m_Writer->post(std::move(round), kShareWaitMs);
}
