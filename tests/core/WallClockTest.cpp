#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <time.h>
#include <thread>

#include "core/WallClock.h"

namespace
{
// The fine real-time clock the code reads, in milliseconds. std::time reads the
// kernel's coarse clock, which may still show the previous second just after the
// fine clock crossed into the next one, so it cannot bracket a reading.
int64_t fineClockMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_nsec) / 1000000;
}
}

TEST(WallClock, CountsMillisecondsSinceTheEpoch)
{
    const int64_t before = fineClockMilliseconds();
    const int64_t now = Pyrix::nowInMilliseconds();
    const int64_t after = fineClockMilliseconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // A plausible date: after 2020-01-01 and before 2200-01-01.
    EXPECT_GT(now, int64_t{1577836800} * 1000);
    EXPECT_LT(now, int64_t{7258118400} * 1000);
}

TEST(WallClock, ReadingsAdvanceWithRealTime)
{
    const int64_t first = Pyrix::nowInMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t second = Pyrix::nowInMilliseconds();
    EXPECT_GE(second - first, 49);
    EXPECT_LT(second - first, 5000);
}
