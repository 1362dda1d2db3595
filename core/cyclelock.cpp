/*
 * Makes a plain QMutex re-entrant by counting the nesting in a thread-local depth: only the steps
 * between 0 and 1 touch the mutex.
 */
#include "core/cyclelock.h"

#include <QMutex>

namespace {

QMutex& Mutex()
{
    static QMutex m;
    return m;
}

thread_local int tDepth = 0;

}  // namespace

namespace CycleLock {

void Lock()
{
    if (tDepth++ == 0)
        Mutex().lock();
}

bool TryLock()
{
    if (tDepth > 0) {
        ++tDepth;
        return true;
    }
    if (!Mutex().tryLock())
        return false;
    tDepth = 1;
    return true;
}

void Unlock()
{
    if (tDepth > 0 && --tDepth == 0)
        Mutex().unlock();
}

int ReleaseAll()
{
    const int depth = tDepth;
    if (depth > 0) {
        tDepth = 0;
        Mutex().unlock();
    }
    return depth;
}

void Retake(int depth)
{
    if (depth <= 0)
        return;
    // Locked once whatever the depth; the count is restored only after the wait.
    Mutex().lock();
    tDepth = depth;
}

bool HeldHere()
{
    return tDepth > 0;
}

}  // namespace CycleLock
