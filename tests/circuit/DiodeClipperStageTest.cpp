#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "circuit/stages/DiodeClipperStage.h"
#include "support/CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

using namespace PyrixLib;

namespace
{
constexpr double kR1 = 51000.0, kR2 = 4700.0, kC1 = 4.7e-8, kC2 = 5.1e-11;

DiodeClipperStage makeStage(double rate)
{
    return DiodeClipperStage(&kShockleyAntiparallelDiodes, kR1, kR2, kC1, kC2, rate);
}

// Small-signal gain of the clipper: 1 + Zf / Zg, with the diodes' slope at
// 0 V across the feedback resistor, at the analog frequency that the
// trapezoidal capacitors map the digital one to.
double expectedGain(double f, double rate)
{
    const double warped = 2.0 * rate * std::tan(M_PI * f / rate);
    const std::complex<double> s(0.0, warped);
    const double gd = 2.0 * (2.228224e-8 * 17.691988579516337 + 1.92e-7);
    const std::complex<double> zf = 1.0 / (1.0 / kR1 + s * kC2 + gd);
    const std::complex<double> zg = kR2 + 1.0 / (s * kC1);
    return std::abs(1.0 + zf / zg);
}
} // namespace

TEST(DiodeClipperStage, RestGivesExactZero)
{
    DiodeClipperStage stage = makeStage(48000.0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(stage.processSample(0.0), 0.0);
}

TEST(DiodeClipperStage, SmallSignalGainIsTheNetworkGain)
{
    for (double f : {300.0, 1000.0, 4000.0})
    {
        DiodeClipperStage stage = makeStage(48000.0);
        const double gain =
            CircuitTest::measureGain([&](double x) { return stage.processSample(x); }, 1e-4, f, 48000.0, 48000);
        EXPECT_NEAR(gain, expectedGain(f, 48000.0), 0.005 * gain) << f;
    }
    // About 1 + R1/R2 at mid frequencies.
    EXPECT_NEAR(expectedGain(4000.0, 48000.0), 1.0 + kR1 / kR2, 1.0); // the diodes barely conduct
}

TEST(DiodeClipperStage, LargeInputsClipAtTheDiodeKnee)
{
    for (int mode : {0, 1})
    {
        DiodeClipperStage stage = makeStage(48000.0);
        stage.setDiodeMode(mode);
        double highest = 0.0, lowest = 0.0;
        for (int i = 0; i < 9600; ++i)
        {
            const double x = 0.5 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0);
            const double across = stage.processSample(x) - x;
            if (i > 4800)
            {
                highest = std::max(highest, across);
                lowest = std::min(lowest, across);
            }
        }
        // Far below the 5.9 V that the linear gain would give.
        EXPECT_LT(highest, 1.5) << mode;
        EXPECT_GT(lowest, -1.5) << mode;
        if (mode == 0)
            EXPECT_NEAR(highest, -lowest, 0.02 * highest);
        else
            EXPECT_LT(highest * 1.3, -lowest); // one diode against two in series
    }
}

TEST(DiodeClipperStage, NonFiniteSolutionClearsTheState)
{
    DiodeClipperStage stage = makeStage(48000.0);
    for (int i = 0; i < 50; ++i)
        stage.processSample(0.3 * std::sin(0.2 * i));
    EXPECT_EQ(stage.processSample(std::nan("")), 0.0);
    EXPECT_EQ(stage.processSample(0.0), 0.0); // starts again from rest
    EXPECT_EQ(stage.processSample(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(stage.processSample(0.0), 0.0);
}

TEST(DiodeClipperStage, ModeAndControlChanges)
{
    DiodeClipperStage stage = makeStage(48000.0);
    EXPECT_FALSE(stage.isAsymmetric());
    stage.setDiodeMode(1);
    EXPECT_TRUE(stage.isAsymmetric());
    stage.setDiodeMode(2);
    EXPECT_TRUE(stage.isAsymmetric());
    stage.setDiodeMode(0);
    EXPECT_FALSE(stage.isAsymmetric());

    // More feedback resistance, more small-signal gain.
    DiodeClipperStage more = makeStage(48000.0);
    more.setFeedbackResistance(100000.0);
    DiodeClipperStage less = makeStage(48000.0);
    const double gMore = CircuitTest::measureGain([&](double x) { return more.processSample(x); }, 1e-4, 2000.0, 48000.0, 9600);
    const double gLess = CircuitTest::measureGain([&](double x) { return less.processSample(x); }, 1e-4, 2000.0, 48000.0, 9600);
    EXPECT_GT(gMore, 1.5 * gLess);

    // A larger ground-leg capacitor passes more low end.
    DiodeClipperStage big = makeStage(48000.0);
    big.setGroundLegCapacitance(9.4e-8);
    DiodeClipperStage small = makeStage(48000.0);
    const double gBig = CircuitTest::measureGain([&](double x) { return big.processSample(x); }, 1e-4, 300.0, 48000.0, 48000);
    const double gSmall = CircuitTest::measureGain([&](double x) { return small.processSample(x); }, 1e-4, 300.0, 48000.0, 48000);
    EXPECT_GT(gBig, gSmall);
}
