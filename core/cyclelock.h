#pragma once
// The lock of the detection cycle's state. The cycle's thread holds it for
// each piece of its work; the GUI thread holds it while it dispatches input,
// timer and queued events (not while painting), so that what the screens
// read and change of the cycle is never half-written. A thread may take it
// again while it holds it; a nested event loop gives it up entirely and
// takes it back after.

namespace CycleLock {

void Lock();
void Unlock();
// Lock() if that needs no wait; false when another thread holds it.
bool TryLock();
// The depth this thread held, now given up entirely (0: it held nothing).
int ReleaseAll();
// Takes the lock back to the depth ReleaseAll returned.
void Retake(int depth);
bool HeldHere();

}  // namespace CycleLock

class CycleLocker
{
public:
    CycleLocker() { CycleLock::Lock(); }
    ~CycleLocker() { CycleLock::Unlock(); }
    CycleLocker(const CycleLocker&) = delete;
    CycleLocker& operator=(const CycleLocker&) = delete;
};

// Gives the lock up for a wait that runs other events (a modal box).
class CycleUnlocker
{
public:
    CycleUnlocker() : m_Depth(CycleLock::ReleaseAll()) {}
    ~CycleUnlocker() { CycleLock::Retake(m_Depth); }
    CycleUnlocker(const CycleUnlocker&) = delete;
    CycleUnlocker& operator=(const CycleUnlocker&) = delete;

private:
    int m_Depth;
};
