#pragma once
// The reporting service's clock: heartbeat supervision and message times read
// it, so tests can move time without waiting.

#include <QDateTime>

#include <functional>

namespace NetClock {

// Now, in UTC and in local time.
QDateTime nowUtc();
QDateTime nowLocal();

// Replaces the clock (a function giving the present moment); an empty
// function brings the system clock back.
void setSource(std::function<QDateTime()> source);

}  // namespace NetClock
