#pragma once
// The hand-over of one camera slot's frames from its capture thread to the
// cycle: one frame buffer under its own lock, with the time the frame
// arrived and whether the cycle has taken it yet.

#include <QtGlobal>

#include <mutex>
#include <vector>

class FrameSlot
{
public:
    // A black frame of `bytes` bytes (at least one), not new.
    explicit FrameSlot(int bytes);
    FrameSlot(const FrameSlot&) = delete;
    FrameSlot& operator=(const FrameSlot&) = delete;

    int Bytes() const { return static_cast<int>(m_Frame.size()); }
    // The buffer itself: read or written only while Lock() is held.
    unsigned char* Data() { return m_Frame.data(); }
    const unsigned char* Data() const { return m_Frame.data(); }
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(m_Mutex); }

    // Capture side: `fill(buffer)` writes a frame under the lock and says
    // whether it did; a written frame is new and stamped with the monotonic
    // clock. Gives what fill gave.
    template <class Fill>
    bool Put(Fill&& fill)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!fill(m_Frame.data()))
            return false;
        Stamp();
        return true;
    }

    // Cycle side: a new frame is copied into `to` (Bytes() bytes), its time
    // into `at`, and is new no more. False (nothing copied) without one.
    bool Take(unsigned char* to, qint64* at = nullptr);

    bool HasNew() const;
    void ClearNew();
    // Monotonic milliseconds at which the frame in the buffer arrived, 0 before the first.
    qint64 TimeMs() const;

private:
    void Stamp();

    mutable std::mutex m_Mutex;
    std::vector<unsigned char> m_Frame;
    qint64 m_Ms = 0;
    bool m_New = false;
};
