/*
 * Joins the monotonic clock's seconds and nanoseconds into one 64-bit count.
 */
#include "platform/tickcount.h"

#include <time.h>

std::uint64_t GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
}
