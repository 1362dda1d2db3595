/*
 * Hands the latest camera frame between threads through one mutex-guarded buffer, where a newer
 * frame overwrites one not yet taken.
 */
#include "engine/frameslot.h"

#include "platform/tickcount.h"

#include <cstring>

FrameSlot::FrameSlot(int bytes)
    : m_Frame(bytes > 0 ? static_cast<size_t>(bytes) : 1u, 0)
{
}

// Takes no lock: Put calls it with m_Mutex held, and locking a std::mutex twice would deadlock.
void FrameSlot::Stamp()
{
    m_Ms = static_cast<qint64>(GetTickCount());
    m_New = true;
}

bool FrameSlot::Take(unsigned char* to, qint64* at)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_New)
        return false;
    if (to)
        std::memcpy(to, m_Frame.data(), m_Frame.size());
    m_New = false;
    if (at)
        *at = m_Ms;
    return true;
}

bool FrameSlot::HasNew() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_New;
}

void FrameSlot::ClearNew()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_New = false;
}

qint64 FrameSlot::TimeMs() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Ms;
}
