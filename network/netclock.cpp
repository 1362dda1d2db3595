/*
 * Gives the present moment from one replaceable function, or from the system clock while none is
 * set.
 */
#include "network/netclock.h"

#include <QMutex>

namespace NetClock {
namespace {
QMutex gMutex;
std::function<QDateTime()> gSource;

QDateTime now()
{
    QMutexLocker lock(&gMutex);
    // The source runs with the mutex held and must not call back into NetClock, because the mutex
    // is not recursive.
    return gSource ? gSource() : QDateTime::currentDateTime();
}
}  // namespace

QDateTime nowUtc()
{
    return now().toUTC();
}

QDateTime nowLocal()
{
    return now().toLocalTime();
}

void setSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&gMutex);
    gSource = std::move(source);
}

}  // namespace NetClock
