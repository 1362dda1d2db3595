#pragma once
// Milliseconds of the monotonic clock: for time stamps and intervals that must
// not jump when the wall clock is set.

#include <cstdint>

std::uint64_t GetTickCount();
