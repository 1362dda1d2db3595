#pragma once
// The picture a camera view paints, made off the GUI thread: a frame
// (grey bytes, or RGB32 in colour mode) converted to RGB32 at full size, the
// pixel overlays laid on it, then scaled to the view's size. A view hands
// over what it shows; its own thread makes the picture and tells the view.

#include <QImage>
#include <QRect>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ViewPreparer
{
public:
    // Mask bytes of an image box (row by row, box-sized): a set byte paints
    // the pixel in `colour`.
    struct Overlay {
        QRect box;
        quint32 colour = 0;
        std::vector<unsigned char> mask;
        bool operator==(const Overlay& o) const { return box == o.box && colour == o.colour && mask == o.mask; }
    };
    struct Job {
        // width x height grey bytes, or RGB32 when colour; not changed once handed over.
        std::shared_ptr<const std::vector<unsigned char>> frame;
        int width = 0, height = 0;
        bool colour = false;
        std::vector<Overlay> overlays;
        QSize target;                       // device pixels
        qreal ratio = 1.0;                  // device pixels per view pixel
        // Where the full-size picture is copied as well (width x height x 4
        // bytes, held by the caller while the preparer lives), or null.
        unsigned char* canvas = nullptr;
    };

    // `ready` runs on the preparer's thread after each picture.
    explicit ViewPreparer(std::function<void()> ready);
    ~ViewPreparer();
    ViewPreparer(const ViewPreparer&) = delete;
    ViewPreparer& operator=(const ViewPreparer&) = delete;

    // Hands a job over; one still waiting is replaced by it.
    void Post(Job job);
    // Copies the last full-size picture into the last job's canvas again
    // (what is drawn over the canvas between pictures goes).
    void RefreshCanvas();
    // The last picture made (null before the first).
    QImage Picture() const;
    // Waits until every job handed over is made; false after `ms`.
    bool WaitIdle(int ms) const;
    // Stops the thread; later jobs are dropped.
    void Stop();

    // The picture of `job` (what the thread does), and the mask bytes of
    // `box` in a full-size mask (cut to the image).
    static QImage Make(const Job& job, QImage* full = nullptr);
    static Overlay Cut(const unsigned char* mask, int width, int height, const QRect& box, quint32 colour);

private:
    void Loop();

    std::function<void()> m_Ready;
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Cond;
    Job m_Job;
    bool m_Pending = false;
    bool m_Refresh = false;
    bool m_Busy = false;
    bool m_Quit = false;
    QImage m_Picture;
    QImage m_Full;                      // the thread's own
    unsigned char* m_Canvas = nullptr;  // the thread's own
    std::thread m_Thread;
};
