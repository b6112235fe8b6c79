#include "framework/TapTempoDetector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using Pyrix::TapTempoDetector;

namespace
{
// A wall-clock time far from 0, as tapNow would give.
constexpr std::int64_t kT = 1700000000000LL;

struct TapCase
{
    const char* name;
    std::vector<std::int64_t> offsets;
    std::vector<bool> answers;
    double interval;
    double bpm;
};

const TapCase kCases[] = {
    {"three taps 500 ms apart", {0, 500, 1000}, {false, false, true}, 500.0, 120.0},
    {"a long pause is kept until it leaves", {0, 3500, 4000, 4500}, {false, false, false, true}, 500.0, 120.0},
    {"exactly the maximum is accepted", {0, 3000, 6000}, {false, false, true}, 3000.0, 20.0},
    {"one ms above the maximum is refused", {0, 3001, 6002}, {false, false, false}, -1.0, 2.0},
    {"10 ms taps are limited to 960 BPM", {0, 10, 20}, {false, false, true}, 10.0, 960.0},
    {"uneven taps average", {0, 400, 1000}, {false, false, true}, 500.0, 120.0},
    {"a clock step backwards counts", {0, 500, 300}, {false, false, true}, 150.0, 400.0},
};
} // namespace

TEST(TapTempoDetectorTest, TapSequencesGiveTheAverageIntervalAndTempo)
{
    for (const TapCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        TapTempoDetector detector(3, 3000, 2.0, 960.0);
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(detector.tap(kT + c.offsets[i]), c.answers[i]) << "tap " << i;
        EXPECT_DOUBLE_EQ(detector.getIntervalMs(), c.interval);
        EXPECT_DOUBLE_EQ(detector.getBpm(), c.bpm);
    }
}

TEST(TapTempoDetectorTest, RefusedTapsKeepThePreviousAverage)
{
    TapTempoDetector detector(3, 3000, 2.0, 960.0);
    detector.tap(kT);
    detector.tap(kT + 600);
    ASSERT_TRUE(detector.tap(kT + 1200));
    EXPECT_DOUBLE_EQ(detector.getIntervalMs(), 600.0);

    EXPECT_FALSE(detector.tap(kT + 5000)); // a pause restarts the count
    EXPECT_FALSE(detector.tap(kT + 5250));
    EXPECT_DOUBLE_EQ(detector.getIntervalMs(), 600.0);
    EXPECT_DOUBLE_EQ(detector.getBpm(), 100.0);
    EXPECT_TRUE(detector.tap(kT + 5500));
    EXPECT_DOUBLE_EQ(detector.getIntervalMs(), 250.0);
    EXPECT_DOUBLE_EQ(detector.getBpm(), 240.0);
}

TEST(TapTempoDetectorTest, BeforeAnyAcceptedSequenceTheLimitsAnswer)
{
    TapTempoDetector detector(3, 3000, 2.0, 960.0);
    EXPECT_DOUBLE_EQ(detector.getIntervalMs(), -1.0);
    EXPECT_DOUBLE_EQ(detector.getBpm(), 2.0);

    // Taps close to time 0 are intervals like any other.
    TapTempoDetector fromZero(2, 3000, 2.0, 960.0);
    EXPECT_TRUE(fromZero.tap(1000));
    EXPECT_DOUBLE_EQ(fromZero.getIntervalMs(), 1000.0);
    EXPECT_DOUBLE_EQ(fromZero.getBpm(), 60.0);
}

TEST(TapTempoDetectorTest, TapNowUsesTheWallClock)
{
    TapTempoDetector detector(2, 60000, 2.0, 960.0);
    EXPECT_FALSE(detector.tapNow()); // the first interval reaches back to time 0
    EXPECT_TRUE(detector.tapNow());
    EXPECT_GE(detector.getIntervalMs(), 0.0);
    EXPECT_LT(detector.getIntervalMs(), 60000.0);
}
