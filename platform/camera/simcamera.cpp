/*
 * Turns a folder of small files into a camera: enumerate reads the folders into Info records, and
 * a Camera built from one paces, loads and renders its frames. nextFrame is the centre: it polls
 * frameDue until a frame is owed, refreshes the picture through loadPicture, then applies window,
 * mirror, pixel format and noise. The control files are looked at again while running, so picture,
 * rate and trigger can be changed from outside.
 */
#include "platform/camera/simcamera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <thread>

namespace SimCam {

namespace {

// A missing file and a blank one both give an empty string, which callers answer with a default.
QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString Folder(const char* family)
{
    const QString named = QString::fromLocal8Bit(qgetenv("MOULD_CAMERAS"));
    const int colon = named.indexOf(QLatin1Char(':'));
    // Splits at the first colon only: "mvs:C:/cams" gives family mvs and folder C:/cams. A missing
    // colon (-1) or an empty family name (0) finds nothing.
    if (colon <= 0 || named.left(colon) != QLatin1String(family))
        return QString();
    return named.mid(colon + 1);
}

}  // namespace

QVector<Info> enumerate(const char* family)
{
    QVector<Info> list;
    const QString root = Folder(family);
    if (root.isEmpty())
        return list;
    for (int k = 0; k < 8; ++k) {
        const QString dir = QStringLiteral("%1/cam%2").arg(root).arg(k);
        if (!QFileInfo(dir).isDir())
            continue;
        Info info;
        info.index = k;
        info.folder = dir;
        info.serial = ReadText(dir + QStringLiteral("/serial"));
        if (info.serial.isEmpty())
            info.serial = QStringLiteral("SIMCAM000000%1").arg(k);
        info.model = ReadText(dir + QStringLiteral("/model"));
        info.mono = QFileInfo::exists(dir + QStringLiteral("/mono"));
        QImageReader reader(dir + QStringLiteral("/frame.png"));
        const QSize size = reader.size();
        info.width = size.isValid() ? size.width() : 1920;
        info.height = size.isValid() ? size.height() : 1080;
        list.push_back(info);
    }
    return list;
}

// A file gainrange holding "0 24" gives {0, 24}; another number of words, or a word that is no
// integer, gives the fallback.
Range range(const QString& folder, const char* name, Range fallback)
{
    const QStringList parts = ReadText(QStringLiteral("%1/%2range").arg(folder, QLatin1String(name)))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return fallback;
    bool a = false, b = false;
    Range r{parts[0].toInt(&a), parts[1].toInt(&b)};
    return a && b ? r : fallback;
}

// The first frame is due at once. The seed depends on the camera index, so cameras differ in
// noise, and each repeats its own sequence from run to run.
Camera::Camera(const Info& info)
    : m_Info(info)
    , m_Next(std::chrono::steady_clock::now())
    , m_Noise(0x9e3779b9u ^ static_cast<std::uint32_t>(info.index * 7919 + 1))
{
}

void Camera::setFormat(unsigned pixelFormat)
{
    m_Format = pixelFormat;
}

void Camera::setWindow(int x, int y, int w, int h)
{
    m_WinX = x;
    m_WinY = y;
    m_WinW = w;
    m_WinH = h;
}

void Camera::setMirror(int direction, bool on)
{
    (direction ? m_MirrorV : m_MirrorH) = on;
}

void Camera::set(const std::string& name, double v)
{
    std::lock_guard<std::mutex> lock(m_ValueLock);
    m_Values[name] = v;
}

double Camera::get(const std::string& name, double fallback) const
{
    std::lock_guard<std::mutex> lock(m_ValueLock);
    auto it = m_Values.find(name);
    return it == m_Values.end() ? fallback : it->second;
}

bool Camera::present() const
{
    return QFileInfo(m_Info.folder).isDir();
}

bool Camera::loadPicture()
{
    const QString path = m_Info.folder + QStringLiteral("/frame.png");
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (m_PicW == 0) {   // no picture at all: a black sensor
            m_PicW = m_Info.width;
            m_PicH = m_Info.height;
            m_Rgb.assign(static_cast<size_t>(m_PicW) * m_PicH * 3, 0);
        }
        return true;
    }
    // Decoding is skipped while time stamp and size are unchanged; a failed load leaves both old,
    // so the next frame tries again.
    const qint64 stamp = fi.lastModified().toMSecsSinceEpoch();
    if (stamp == m_PicStamp && fi.size() == m_PicSize)
        return true;
    QImage img(path);
    if (img.isNull())
        return m_PicW > 0;   // half-written: keep the last picture
    // Going through grey makes R, G and B equal for a mono camera while the buffer keeps three
    // bytes a pixel.
    img = img.convertToFormat(m_Info.mono ? QImage::Format_Grayscale8 : QImage::Format_RGB888)
              .convertToFormat(QImage::Format_RGB888);
    m_PicW = img.width();
    m_PicH = img.height();
    m_Rgb.resize(static_cast<size_t>(m_PicW) * m_PicH * 3);
    // Copied row by row because QImage pads rows to 4 bytes: at width 5, 15 of 16 bytes are used.
    for (int y = 0; y < m_PicH; ++y)
        std::copy_n(img.constScanLine(y), m_PicW * 3, m_Rgb.data() + static_cast<size_t>(y) * m_PicW * 3);
    m_PicStamp = stamp;
    m_PicSize = fi.size();
    return true;
}

bool Camera::frameDue()
{
    const QString dir = m_Info.folder;
    if (!present() || QFileInfo::exists(dir + QStringLiteral("/stall")))
        return false;
    if (m_Trigger) {
        const QString t = dir + QStringLiteral("/trigger");
        // Removing the file uses the trigger up, so one file gives at most one frame.
        return QFileInfo::exists(t) && QFile::remove(t);
    }
    double fps = m_FpsOverride;
    if (fps <= 0.0) {
        fps = ReadText(dir + QStringLiteral("/fps")).toDouble();
        if (fps <= 0.0)
            fps = 10.0;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < m_Next)
        return false;
    const auto period = std::chrono::microseconds(static_cast<long long>(1e6 / fps));
    // At 10 fps, a poll 30 ms late still adds 100 ms to the old due time, which keeps the average
    // rate; after a gap of more than one period the clock restarts from now, so missed frames do
    // not come in a burst.
    m_Next = (now - m_Next > period) ? now + period : m_Next + period;
    return true;
}

bool Camera::nextFrame(std::vector<std::uint8_t>& out, int& w, int& h, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!frameDue()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!loadPicture())
        return false;

    const int x0 = std::clamp(m_WinX, 0, m_PicW);
    const int y0 = std::clamp(m_WinY, 0, m_PicH);
    // In a picture 640 wide, a window at 600 of width 100 is cut to 40; a negative width takes the
    // rest.
    w = m_WinW < 0 ? m_PicW - x0 : std::min(m_WinW, m_PicW - x0);
    h = m_WinH < 0 ? m_PicH - y0 : std::min(m_WinH, m_PicH - y0);
    const int channels = m_Format == kRGB8 ? 3 : 1;
    out.resize(static_cast<size_t>(w) * h * channels);
    const bool noise = !QFileInfo::exists(m_Info.folder + QStringLiteral("/nonoise"));

    std::uint8_t* o = out.data();
    for (int y = 0; y < h; ++y) {
        // Mirrors inside the window: with y0 = 10 and h = 4, row 0 reads picture row 13.
        const int sy = y0 + (m_MirrorV ? h - 1 - y : y);
        const std::uint8_t* row = m_Rgb.data() + static_cast<size_t>(sy) * m_PicW * 3;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + static_cast<size_t>(x0 + (m_MirrorH ? w - 1 - x : x)) * 3;
            for (int c = 0; c < channels; ++c) {
                // Bayer colours follow output coordinates, so red stays at even row and column
                // whatever the window or mirror. The grey weights sum to 1000 and the 500 rounds:
                // pure red 255 gives 76.
                int v;
                if (m_Format == kRGB8)
                    v = p[c];
                else if (m_Format == kBayerRG8)
                    v = (y & 1) == 0 ? ((x & 1) == 0 ? p[0] : p[1]) : ((x & 1) == 0 ? p[1] : p[2]);
                else
                    v = (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000;
                if (noise) {
                    // About one grey level of sensor noise: -1, 0 or +1.
                    m_Noise ^= m_Noise << 13;
                    m_Noise ^= m_Noise >> 17;
                    m_Noise ^= m_Noise << 5;
                    v += static_cast<int>(m_Noise % 3) - 1;
                }
                *o++ = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return true;
}

}  // namespace SimCam
