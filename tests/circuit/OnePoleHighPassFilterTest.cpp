/*
 * Tests a one-pole high-pass whose output is its coefficient times the sum of the last output and
 * the change in input. Cutoff and sample rate set only the coefficient, while setState() and
 * latchState() decide what reset() returns to. The tests read the filter's fields between samples
 * to follow both.
 */
#include "circuit/stages/OnePoleHighPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using PyrixLib::OnePoleHighPassFilter;

TEST(OnePoleHighPassFilter, CoefficientFromCutoffAndRate)
{
    OnePoleHighPassFilter f(1.0, 44100.0);
    const double a = 44100.0 / (2.0 * M_PI);
    EXPECT_NEAR(a, 7018.733, 1e-3);
    EXPECT_NEAR(f.coefficient, a / (a + 1.0), 1e-15);
    EXPECT_NEAR(f.coefficient, 0.9998575, 1e-7);
    EXPECT_EQ(f.lastInput, 0.0);
    EXPECT_EQ(f.initialOutput, 0.0);
    EXPECT_DOUBLE_EQ(f.processSample(2.0), 2.0 * f.coefficient);

    OnePoleHighPassFilter g(10.0, 48000.0);
    EXPECT_NEAR(g.coefficient, 0.9986927, 1e-7);
}

TEST(OnePoleHighPassFilter, PrimedFilterRemovesTheQuiescentLevel)
{
    OnePoleHighPassFilter f(1.0, 44100.0);
    f.setCutoffFrequency(10.0);
    // With 250 as the last input and 0 as the last output, a held 250 has no change to pass on, so
    // the output is exactly 0 from the first sample.
    f.setState(250.0, 0.0, true);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(f.processSample(250.0), 0.0);

    // A step decays by the factor k per sample.
    const double k = f.coefficient;
    // The jump is 253 - 250 = 3, so the outputs run 3k, then 3k times k, and so on.
    double expected = 3.0 * k;
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_NEAR(f.processSample(253.0), expected, 1e-12);
        expected *= k;
    }

    f.reset();
    EXPECT_EQ(f.lastInput, 250.0);
    EXPECT_EQ(f.lastOutput, 0.0);
    EXPECT_EQ(f.processSample(250.0), 0.0);
}

TEST(OnePoleHighPassFilter, RateAndCutoffChangesKeepTheState)
{
    OnePoleHighPassFilter f(10.0, 44100.0);
    f.setState(1.0, 0.5, true);
    // With false only the running state moves; the reset state keeps the 1.0 and 0.5 stored with
    // true.
    f.setState(2.0, 0.25, false);
    const double before = f.coefficient;
    f.setSampleRate(96000.0);
    EXPECT_GT(f.coefficient, before);
    f.setCutoffFrequency(20.0);
    EXPECT_EQ(f.lastInput, 2.0);
    EXPECT_EQ(f.lastOutput, 0.25);
    EXPECT_EQ(f.initialInput, 1.0);
    EXPECT_EQ(f.initialOutput, 0.5);
}

TEST(OnePoleHighPassFilter, LatchedStateIsTheResetState)
{
    OnePoleHighPassFilter f(10.0, 44100.0);
    f.setState(5.0, 0.0, true);
    f.processSample(6.0);
    f.processSample(7.0);
    f.latchState();
    const double latchedInput = f.lastInput;
    const double latchedOutput = f.lastOutput;
    f.processSample(-3.0);
    f.reset();
    EXPECT_EQ(f.lastInput, latchedInput);
    EXPECT_EQ(f.lastOutput, latchedOutput);
}
