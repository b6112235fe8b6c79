/*
 * Checks the one-pole level followers EnvelopeDetector and PeakDetector and the maximum keeper
 * PeakHolder against closed formulas and against each other. The detectors turn a time and a
 * sample rate into a coefficient, and each input then moves the level towards it by that share;
 * the peak form jumps up at once and uses the coefficient to fall. Sample, block and caller-state
 * calls have to follow the same law, so several cases compare one form with another for exact
 * equality.
 */
#include "dsp/dynamics/EnvelopeDetector.h"
#include "dsp/dynamics/PeakDetector.h"
#include "dsp/dynamics/PeakHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using Pyrix::EnvelopeDetector;
using Pyrix::PeakDetector;
using Pyrix::PeakHolder;

// The coefficient is c = 1 - e^(-1/N) for N = ms * rate / 1000, so N steps leave (1 - c)^N = 1/e
// of the distance. For 10 ms at 44.1 kHz, N is 441 and c about 0.002265.
TEST(EnvelopeDetectorTest, StepReachesOneMinusOneOverEAfterItsTimeConstant)
{
    struct Case
    {
        float ms, rate;
    } cases[] = {{10, 44100}, {100, 44100}, {5, 48000}, {200, 96000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ms);
        EnvelopeDetector<double> detector(c.ms, c.rate);
        const int samples = static_cast<int>(std::lround(c.ms * c.rate / 1000.0));
        double level = 0.0;
        for (int i = 0; i < samples; ++i)
            level = detector.process(1.0);
        EXPECT_NEAR(level, 1.0 - std::exp(-1.0), 1e-6);
    }

    EnvelopeDetector<float> f(10.0f, 44100.0f);
    EXPECT_NEAR(f.getCoefficient(), 0.002265, 1e-6);
}

TEST(EnvelopeDetectorTest, TimeOrRateOfZeroJumpsToTheInput)
{
    // A coefficient of 1 covers the whole distance in one step, so the level equals the input and
    // no division by a zero time or rate shows up in the result.
    EnvelopeDetector<double> detector(0.0f, 44100.0f);
    EXPECT_EQ(detector.getCoefficient(), 1.0);
    EXPECT_EQ(detector.process(0.7), 0.7);
    detector.setTime(10.0);
    detector.setSampleRate(0.0f);
    EXPECT_EQ(detector.getCoefficient(), 1.0);
}

TEST(EnvelopeDetectorTest, ChangingTimeOrRateKeepsTheLevel)
{
    EnvelopeDetector<double> detector(10.0f, 44100.0f);
    for (int i = 0; i < 100; ++i)
        detector.process(1.0);
    // The level is saved in the middle of the rise, where a reset or a jump to the input would be
    // visible.
    const double level = detector.getLevel();
    const double c = detector.getCoefficient();
    detector.setTime(50.0);
    detector.setSampleRate(48000.0f);
    EXPECT_EQ(detector.getLevel(), level);
    // The time constant grows from 441 to 2400 samples, so each step gets smaller.
    EXPECT_LT(detector.getCoefficient(), c);
    EXPECT_DOUBLE_EQ(detector.getCoefficient(), 1.0 - std::exp(-1000.0 / (50.0 * 48000.0)));
}

TEST(EnvelopeDetectorTest, BlockFormsRectifyOnlyWhenAsked)
{
    const std::vector<float> in(64, -1.0f);
    std::vector<float> out(64);

    EnvelopeDetector<float> plain(1.0f, 44100.0f);
    plain.processBlock(in.data(), out.data(), 64);
    // The signed form follows the input below zero. After 64 samples with a time constant of 44.1
    // the magnitude is about 0.77.
    EXPECT_LT(out.back(), -0.5f);

    EnvelopeDetector<float> rectified(1.0f, 44100.0f);
    rectified.processBlockRectified(in.data(), out.data(), 64);
    EXPECT_GT(out.back(), 0.5f);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_GT(out[i], out[i - 1]);

    EnvelopeDetector<float> fed(1.0f, 44100.0f);
    // This feed writes no output, but has to leave the same level as the block form that does.
    fed.feedRectified(in.data(), 64);
    EXPECT_EQ(fed.getLevel(), rectified.getLevel());

    // nothing happens for n below 1
    EnvelopeDetector<float> idle(1.0f, 44100.0f);
    idle.feedRectified(in.data(), 0);
    idle.processBlock(in.data(), out.data(), -1);
    EXPECT_EQ(idle.getLevel(), 0.0f);
}

TEST(EnvelopeDetectorTest, AdvanceMovesOnlyTheCallersState)
{
    EnvelopeDetector<double> detector(10.0f, 44100.0f);
    detector.setLevel(0.25);
    double state = 0.0;
    // From 0 towards 1.0, one step equals the coefficient itself. The detector lends its law while
    // its own level of 0.25 stays put.
    detector.advance(1.0, &state);
    EXPECT_DOUBLE_EQ(state, detector.getCoefficient());
    EXPECT_EQ(detector.getLevel(), 0.25);
    detector.reset();
    EXPECT_EQ(detector.getLevel(), 0.0);
}

TEST(PeakDetectorTest, InstantAttackAndExponentialRelease)
{
    PeakDetector<float> peak(200.0f, 44100.0f);
    EXPECT_EQ(peak.process(1.0f), 1.0f);
    float level = 1.0f;
    // 8820 samples are the 200 ms release time at 44.1 kHz, so the level falls from 1 to 1/e.
    for (int i = 0; i < 8820; ++i)
        level = peak.process(0.0f);
    EXPECT_NEAR(level, std::exp(-1.0f), 1e-4);

    // A larger input jumps at once, a smaller one only slows the decay.
    EXPECT_EQ(peak.process(0.9f), 0.9f);
    EXPECT_LT(peak.process(0.5f), 0.9f);

    // The block forms follow the peak law through the virtual table.
    PeakDetector<float> meter(500.0f, 44100.0f);
    const std::vector<float> block = {0.1f, -0.8f, 0.2f, 0.0f};
    // The level jumps to 0.8 at the second sample and then decays for two samples, so it ends just
    // below 0.8.
    meter.feedRectified(block.data(), 4);
    EXPECT_GT(meter.getLevel(), 0.79f);
    EXPECT_LT(meter.getLevel(), 0.8f);

    // detectBlock is the meters' name for the same feed.
    PeakDetector<float> detected(500.0f, 44100.0f);
    detected.detectBlock(block.data(), 4);
    EXPECT_EQ(detected.getLevel(), meter.getLevel());

    float state = 0.3f;
    meter.advance(0.6f, &state);
    EXPECT_EQ(state, 0.6f);
    meter.advance(0.0f, &state);
    EXPECT_LT(state, 0.6f);
    EXPECT_GT(meter.getLevel(), 0.79f);
}

TEST(PeakHolderTest, HoldsTheLargestMagnitudeUntilCleared)
{
    PeakHolder<float> holder;
    // The largest magnitude comes from a negative sample, and the NaN after it must neither
    // replace the peak nor wipe it out.
    const std::vector<float> in = {-0.9f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.2f};
    holder.process(in.data(), 4);
    EXPECT_EQ(holder.getPeak(), 0.9f);
    holder.clear();
    EXPECT_EQ(holder.getPeak(), 0.0f);
    holder.process(in.data() + 1, 1);
    EXPECT_EQ(holder.getPeak(), 0.5f);
}

// The meters' block feed is the sample law bit for bit: after every block of
// any length, the level equals that of a twin fed sample by sample with the
// magnitudes (bursts that jump the level, silences that let it fall).
TEST(PeakDetectorTest, BlockFeedEqualsTheSampleLawForAnyBlockLength)
{
    // In the quiet stretches of 400 samples the level falls to about 0.85 of its value, as the
    // release is 2400 samples long, so it stays far above the new input.
    const int n = 3000;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>((i / 400 % 2 == 0 ? 0.9 : 0.01) * std::sin(0.31 * i + 0.002 * i * i));
    PeakDetector<float> block(50.0f, 48000.0f), sample(50.0f, 48000.0f);
    int done = 0;
    // The block lengths run 1, 6, 31, 29, 19 and so on, between 1 and 127, and the last one is cut
    // to what remains.
    for (int length = 1; done < n; length = length * 5 % 127 + 1)
    {
        const int m = std::min(length, n - done);
        block.detectBlock(x.data() + done, m);
        for (int i = 0; i < m; ++i)
            sample.process(std::fabs(x[done + i]));
        done += m;
        ASSERT_EQ(block.getLevel(), sample.getLevel()) << done;
    }
    EXPECT_GT(block.getLevel(), 0.0f);
}
