#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "circuit/stages/DiodeClipperStage.h"
#include "support/CircuitTestSupport.h"
#include "support/StageCounterChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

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
    const double gMore =
        CircuitTest::measureGain([&](double x) { return more.processSample(x); }, 1e-4, 2000.0, 48000.0, 9600);
    const double gLess =
        CircuitTest::measureGain([&](double x) { return less.processSample(x); }, 1e-4, 2000.0, 48000.0, 9600);
    EXPECT_GT(gMore, 1.5 * gLess);

    // A larger ground-leg capacitor passes more low end.
    DiodeClipperStage big = makeStage(48000.0);
    big.setGroundLegCapacitance(9.4e-8);
    DiodeClipperStage small = makeStage(48000.0);
    const double gBig =
        CircuitTest::measureGain([&](double x) { return big.processSample(x); }, 1e-4, 300.0, 48000.0, 48000);
    const double gSmall =
        CircuitTest::measureGain([&](double x) { return small.processSample(x); }, 1e-4, 300.0, 48000.0, 48000);
    EXPECT_GT(gBig, gSmall);
}

// Hot input at high drive: a Newton step from below the diode knee lands far
// above it, where the walk back down the exponential takes more steps than
// allowed. Every returned sample must still solve the node equation (what
// leaves through C2, the diodes and R1 comes back through the ground leg),
// and the voltage across the diodes stays at the knee instead of spiking.
TEST(DiodeClipperStage, HotInputSolvesTheNodeEquationAtEverySample)
{
    struct Case
    {
        double amplitude, hz, rate, r1;
        int mode;
    };
    const Case cases[] = {
        {2.0, 110.0, 48000.0, 5.051e6, 1},   {2.0, 110.0, 48000.0, 5.051e6, 0},  {27.0, 82.0, 48000.0, 5.051e6, 1},
        {27.0, 440.0, 96000.0, 551000.0, 0}, {8.0, 220.0, 192000.0, 5.051e6, 1}, {27.0, 1000.0, 44100.0, kR1, 0},
    };
    const auto& diodes = kShockleyAntiparallelDiodes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.amplitude << " V " << c.hz << " Hz R1 " << c.r1 << " mode " << c.mode
                                        << " at " << c.rate);
        DiodeClipperStage stage(&diodes, c.r1, kR2, kC1, kC2, c.rate);
        stage.setDiodeMode(c.mode);
        const double gg = 2.0 * c.rate * kC1, gf = 2.0 * c.rate * kC2;
        double groundNode = 0.0, groundCurrent = 0.0, lastX = 0.0, lastV = 0.0, feedbackCurrent = 0.0;
        double largestAcross = 0.0;
        const int n = static_cast<int>(4.0 * c.rate / c.hz);
        for (int i = 0; i < n; ++i)
        {
            const double x = c.amplitude * std::sin(2.0 * M_PI * c.hz * i / c.rate);
            const double v = stage.processSample(x);
            ASSERT_TRUE(std::isfinite(v)) << "sample " << i;
            const double node = (gg * groundNode + x / kR2 + groundCurrent) / (gg + 1.0 / kR2);
            groundCurrent = gg * (node - groundNode) - groundCurrent;
            groundNode = node;
            const double capacitor = gf * ((v - x) - (lastV - lastX)) - feedbackCurrent;
            double id = 0.0, byVa = 0.0, byVb = 0.0;
            if (c.mode == 1)
                diodes.evaluateAsymmetric(x, v, &id, &byVa, &byVb);
            else
                diodes.evaluateSymmetric(x, v, &id, &byVa, &byVb);
            const double residual = capacitor + id + (v - x) / c.r1 - (x - node) / kR2;
            const double slope = gf + std::fabs(byVb) + 1.0 / c.r1;
            ASSERT_LE(std::fabs(residual), 1e-6 * slope + 1e-15) << "sample " << i << ", " << v - x << " V across";
            feedbackCurrent = capacitor;
            lastV = v;
            lastX = x;
            largestAcross = std::max(largestAcross, std::fabs(v - x));
        }
        EXPECT_LT(largestAcross, 2.0);
        EXPECT_EQ(stage.getNewtonFailures(), 0);
    }
}

namespace
{
CircuitTest::CountedStage countedClipper()
{
    auto stage = std::make_shared<DiodeClipperStage>(makeStage(48000.0));
    return {[stage](double x) { return stage->processSample(x); },
            [stage] { stage->reset(); },
            [stage] { return stage->getNewtonFailures(); },
            {}};
}
} // namespace

// reset() clears the failure count, and a runaway after the clipper inside a
// chunk of the chunked renderer counts the failures of the samples the
// clipper runs again once, as sample by sample.
TEST(DiodeClipperStage, ResetClearsTheFailureCountAndARerunCountsOnce)
{
    CircuitTest::expectResetClearsTheCounters(countedClipper(), "diode clipper");
    CircuitTest::expectRunawayRerunCountsEachSampleOnce(countedClipper, "diode clipper");
}
