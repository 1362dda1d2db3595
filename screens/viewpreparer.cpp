/*
 * Makes view pictures on one worker thread, while the caller posts a job and later reads the
 * result. Post() and RefreshCanvas() set flags under m_Mutex and wake Loop(), which builds the
 * picture with Make(), stores it for Picture() and calls the ready callback. There is one job
 * slot, so a slow worker skips to the newest job instead of queueing. m_Full and m_Canvas are
 * touched by the worker alone and need no lock. Stop() ends the thread, and the destructor calls
 * it.
 */
#include "screens/viewpreparer.h"

#include <QPainter>

#include <chrono>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

ViewPreparer::ViewPreparer(std::function<void()> ready)
    : m_Ready(std::move(ready))
{
    // Started in the body, once the mutex and flags that Loop() uses at once are initialised.
    m_Thread = std::thread([this] { Loop(); });
}

ViewPreparer::~ViewPreparer()
{
    Stop();
}

// Lets a picture in the making finish, but drops a waiting job. A second call finds nothing to
// join, so the destructor may follow an explicit Stop(). It must not be called from the ready
// callback, which runs on the thread joined here.
void ViewPreparer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
        m_Pending = false;
    }
    m_Cond.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void ViewPreparer::Post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Quit)
            return;
        m_Job = std::move(job);
        m_Pending = true;
    }
    m_Cond.notify_all();
}

void ViewPreparer::RefreshCanvas()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Quit)
            return;
        m_Refresh = true;
    }
    m_Cond.notify_all();
}

QImage ViewPreparer::Picture() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Picture;
}

// A stop also ends the wait with true, so true does not prove that the last job was made.
bool ViewPreparer::WaitIdle(int ms) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Cond.wait_for(lock, std::chrono::milliseconds(ms),
                           [this] { return m_Quit || (!m_Pending && !m_Refresh && !m_Busy); });
}

void ViewPreparer::Loop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (true) {
        m_Cond.wait(lock, [this] { return m_Quit || m_Pending || m_Refresh; });
        if (m_Quit)
            break;
        // A refresh gets its own round when no job waits. The copy runs unlocked, with m_Busy set
        // so that WaitIdle() still waits for it.
        if (!m_Pending) {
            m_Refresh = false;
            m_Busy = true;
            lock.unlock();
            if (m_Canvas && !m_Full.isNull())
                for (int y = 0; y < m_Full.height(); ++y)
                    std::memcpy(m_Canvas + static_cast<size_t>(y) * m_Full.width() * 4, m_Full.constScanLine(y),
                                static_cast<size_t>(m_Full.width()) * 4);
            lock.lock();
            m_Busy = false;
            m_Cond.notify_all();
            continue;
        }
        // The flags are cleared before unlocking, so a Post() during the work sets them again and
        // gets its own round.
        Job job = std::move(m_Job);
        m_Pending = false;
        m_Refresh = false;   // the new picture fills the canvas
        m_Busy = true;
        lock.unlock();
        m_Canvas = job.canvas;
        QImage picture = Make(job, &m_Full);
        // The lock covers the swap and is released for the callback, which may therefore call
        // Picture() or Post() without deadlock.
        lock.lock();
        m_Picture = std::move(picture);
        lock.unlock();
        // Told before it counts as made: a waiter finds the view told.
        if (m_Ready)
            m_Ready();
        lock.lock();
        m_Busy = false;
        m_Cond.notify_all();
    }
    m_Busy = false;
    m_Cond.notify_all();
}

// Clips the box first, then copies its rows out of the full-size mask. A box at left -2 and 10
// wide becomes left 0 and 8 wide, so 8 bytes are copied per row. A null mask or a box outside the
// image gives an overlay without bytes.
ViewPreparer::Overlay ViewPreparer::Cut(const unsigned char* mask, int width, int height, const QRect& box, quint32 colour)
{
    Overlay o;
    o.colour = colour;
    if (!mask)
        return o;
    o.box = box.intersected(QRect(0, 0, width, height));
    if (o.box.isEmpty())
        return o;
    o.mask.resize(static_cast<size_t>(o.box.width()) * o.box.height());
    for (int y = 0; y < o.box.height(); ++y)
        std::memcpy(&o.mask[static_cast<size_t>(y) * o.box.width()],
                    mask + static_cast<size_t>(o.box.top() + y) * width + o.box.left(), static_cast<size_t>(o.box.width()));
    return o;
}

QImage ViewPreparer::Make(const Job& job, QImage* keep)
{
    // Emptied first, so a job refused below leaves no old picture for a later refresh to copy.
    if (keep)
        *keep = QImage();
    const int w = job.width, h = job.height;
    const size_t pixels = static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0);
    // Grey needs one byte per pixel and colour four: 640 x 480 takes 307200 or 1228800 bytes. A
    // smaller buffer gives a null picture and leaves the canvas as it was.
    if (pixels == 0 || !job.frame || job.frame->size() < pixels * (job.colour ? 4 : 1) || job.target.isEmpty())
        return QImage();
    const unsigned char* frame = job.frame->data();
    QImage full(w, h, QImage::Format_RGB32);
    if (job.colour) {
        for (int y = 0; y < h; ++y)
            std::memcpy(full.scanLine(y), frame + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    } else {
        // Grey into opaque B = G = R = grey, the bytes of RGB32 0xFFgggggg.
        const cv::Mat grey(h, w, CV_8UC1, const_cast<unsigned char*>(frame));
        // This header wraps the image's own memory with matching size and type, so cvtColor writes
        // straight into it.
        cv::Mat bgra(h, w, CV_8UC4, full.bits(), static_cast<size_t>(full.bytesPerLine()));
        cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    }
    for (const Overlay& o : job.overlays) {
        // An overlay whose mask does not match its box, or whose box leaves the image, is skipped,
        // which keeps the writes below in range. Later overlays paint over earlier ones.
        if (o.mask.size() != static_cast<size_t>(o.box.width()) * o.box.height() || !QRect(0, 0, w, h).contains(o.box))
            continue;
        for (int y = 0; y < o.box.height(); ++y) {
            auto* px = reinterpret_cast<quint32*>(full.scanLine(o.box.top() + y)) + o.box.left();
            const unsigned char* m = &o.mask[static_cast<size_t>(y) * o.box.width()];
            for (int x = 0; x < o.box.width(); ++x)
                if (m[x])
                    px[x] = o.colour | 0xFF000000u;   // RGB32 wants an opaque alpha byte when scaled
        }
    }
    if (keep)
        *keep = full;
    // constScanLine, because the pixels may now be shared with *keep and a writable access would
    // copy the whole image.
    if (job.canvas)
        for (int y = 0; y < h; ++y)
            std::memcpy(job.canvas + static_cast<size_t>(y) * w * 4, full.constScanLine(y), static_cast<size_t>(w) * 4);
    QImage out;
    if (job.target == full.size()) {
        out = full;
    } else {
        // Drawn as the view's painter drew the full frame into its rectangle.
        out = QImage(job.target, QImage::Format_RGB32);
        QPainter p(&out);
        p.drawImage(QRect(QPoint(0, 0), job.target), full);
    }
    // Set after the painter has ended, so the scaling above works in device pixels. A 1920-wide
    // target at ratio 2 shows 960 view pixels wide.
    out.setDevicePixelRatio(job.ratio);
    return out;
}
