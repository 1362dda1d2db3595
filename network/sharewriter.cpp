/*
 * Turns BGRA pictures into I420 and copies them to shared memory on one worker thread. post()
 * hands over a round and sets m_Busy, loop() writes the round and clears m_Busy, and drain() waits
 * for that. Pictures passed by pointer must stay valid until then.
 */
#include "network/sharewriter.h"

#include "network/cnt_semaphore.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

bool WriteShare(const VideoShareInfo& info, const void* picture, int stride, int waitMs)
{
    if (!picture || !info.address || info.width <= 0 || info.height <= 0)
        return false;
    const cv::Mat bgra(info.height, info.width, CV_8UC4, const_cast<void*>(picture), static_cast<size_t>(stride));
    cv::Mat i420;
    cv::cvtColor(bgra, i420, cv::COLOR_BGRA2YUV_I420);
    // Taken only after the conversion, so the client is kept out just for the copy. Without a
    // semaphore the copy goes straight ahead.
    if (info.semaphore && !info.semaphore->P_sem(waitMs))
        return false;   // the client holds it: skip this frame
    std::memcpy(info.address, i420.data, static_cast<size_t>(info.size));
    if (info.semaphore)
        info.semaphore->V_sem();
    return true;
}

// m_Thread is declared last, so the mutex, condition and flags exist before loop() runs.
ShareWriter::ShareWriter()
    : m_Thread([this] { loop(); })
{
}

ShareWriter::~ShareWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Cond.notify_all();
    m_Thread.join();
}

bool ShareWriter::post(std::vector<Item> round, int waitMs)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Busy)
            return false;
        m_Round = std::move(round);
        m_WaitMs = waitMs;
        m_Busy = true;
    }
    m_Cond.notify_all();
    return true;
}

void ShareWriter::drain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Cond.wait(lock, [this] { return !m_Busy; });
}

int ShareWriter::written() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Written;
}

void ShareWriter::loop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Cond.wait(lock, [this] { return m_Quit || m_Busy; });
        if (m_Busy) {
            std::vector<Item> round = std::move(m_Round);
            const int waitMs = m_WaitMs;
            // Unlocked while writing, so post() can refuse at once instead of blocking.
            lock.unlock();
            int n = 0;
            for (const Item& it : round)
                n += WriteShare(it.info, it.picture, it.stride, waitMs) ? 1 : 0;
            lock.lock();
            m_Written += n;
            m_Busy = false;
            m_Cond.notify_all();
        }
        // Checked after the round, so one already handed over is written before the thread ends.
        if (m_Quit)
            return;
    }
}
