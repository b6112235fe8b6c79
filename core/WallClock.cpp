/*
 * Turns a gettimeofday reading into whole milliseconds.
 */
#include "core/WallClock.h"

#include <sys/time.h>

namespace Pyrix
{
int64_t nowInMilliseconds() noexcept
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widening first keeps a 32-bit tv_sec from overflowing.
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}
}
