#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "core/WallClock.h"

TEST(WallClock, CountsMillisecondsSinceTheEpoch)
{
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = Pyrix::nowInMilliseconds();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now / 1000, before);
    EXPECT_LE(now / 1000, after);
}

TEST(WallClock, ReadingsAdvanceWithRealTime)
{
    const int64_t first = Pyrix::nowInMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t second = Pyrix::nowInMilliseconds();
    EXPECT_GE(second - first, 49);
    EXPECT_LT(second - first, 5000);
}
