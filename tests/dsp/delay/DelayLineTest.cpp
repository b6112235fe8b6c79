#include "dsp/delay/DelayLine.h"
#include "dsp/delay/DelayMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Pyrix::DelayLine;
using Pyrix::DelayMixer;

namespace
{
// Runs x through the line and returns the outputs.
template <typename T>
std::vector<T> run(DelayLine<T>& line, const std::vector<T>& x)
{
    std::vector<T> y;
    for (T v : x)
        y.push_back(line.process(v));
    return y;
}

std::vector<double> ramp(int n, double start = 1.0)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = start + i;
    return x;
}
} // namespace

TEST(DelayLineTest, DurationsBecomeWholeSamples)
{
    struct Case
    {
        int value, unit;
        float rate;
        int expected;
    } cases[] = {
        {441, 0, 44100, 441}, {10, 1, 44100, 441}, {1, 1, 48000, 48}, {1, 2, 44100, 44100},  {3, 1, 44100, 133},
        {-5, 0, 44100, 0},    {-1, 1, 44100, 0},   {5, 3, 44100, 0},  {100000, 2, 44100, 0}, {0, 1, 44100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pyrix::samplesForDuration(c.value, c.unit, c.rate), c.expected) << c.value << " unit " << c.unit;
}

TEST(DelayLineTest, DefaultLineDelaysOneSecond)
{
    DelayLine<double> line;
    EXPECT_EQ(line.getCapacity(), 88200);
    EXPECT_EQ(line.getDelay(), 44100);
    std::vector<double> x(44101, 0.0);
    x[0] = 1.0;
    const std::vector<double> y = run(line, x);
    for (int i = 0; i < 44100; ++i)
        ASSERT_EQ(y[i], 0.0) << i;
    EXPECT_EQ(y[44100], 1.0);
}

TEST(DelayLineTest, ConstructedFromADurationHoldsTwiceIt)
{
    DelayLine<double> line(10.0f, 44100.0f);
    EXPECT_EQ(line.getDelay(), 441);
    EXPECT_EQ(line.getCapacity(), 882);
    DelayLine<float> empty(0.0f, 44100.0f);
    EXPECT_EQ(empty.getCapacity(), 0);
    EXPECT_EQ(empty.getDelay(), 0);
}

TEST(DelayLineTest, ShorterDelayMovesTheReadPositionWithoutClearing)
{
    DelayLine<double> line(1.0f, 10000.0f); // 10 samples, capacity 20
    run(line, ramp(30));                    // inputs 1 .. 30
    line.setDelay(4, Pyrix::delayUnitSamples);
    // The next outputs are samples already in the buffer: 27, 28, 29, 30.
    const std::vector<double> y = run(line, std::vector<double>(4, 0.0));
    EXPECT_EQ(y, (std::vector<double>{27, 28, 29, 30}));

    // The same delay again changes nothing, also not the contents.
    const int readBefore = line.getReadIndex();
    line.setDelay(4, Pyrix::delayUnitSamples);
    EXPECT_EQ(line.getReadIndex(), readBefore);
}

TEST(DelayLineTest, DelayBeyondTheBufferIsClampedWithoutReallocating)
{
    DelayLine<double> line; // capacity 88200
    const double* before = line.getBuffer();
    line.setDelay(100000, Pyrix::delayUnitSamples);
    EXPECT_EQ(line.getBuffer(), before);
    EXPECT_EQ(line.getCapacity(), 88200);
    EXPECT_EQ(line.getDelay(), 88199);

    // A tempo-synced delay of minutes asks for no memory either.
    line.setDelay(600, Pyrix::delayUnitSeconds);
    EXPECT_EQ(line.getBuffer(), before);
    EXPECT_EQ(line.getDelay(), 88199);

    // The clamped line still delays by exactly its delay.
    line.clear();
    std::vector<double> x(88200, 0.0);
    x[0] = 1.0;
    const std::vector<double> y = run(line, x);
    EXPECT_EQ(y[88198], 0.0);
    EXPECT_EQ(y[88199], 1.0);
}

TEST(DelayLineTest, EnsureCapacityGrowsByDoublingIntoASilentLine)
{
    DelayLine<double> line;
    run(line, ramp(50000));
    ASSERT_TRUE(line.ensureCapacity(100000));
    EXPECT_EQ(line.getCapacity(), 176400);
    EXPECT_EQ(line.getDelay(), 44100);
    line.setDelay(100000, Pyrix::delayUnitSamples);
    EXPECT_EQ(line.getDelay(), 100000);
    const std::vector<double> y = run(line, std::vector<double>(100000, 0.0));
    for (double v : y)
        ASSERT_EQ(v, 0.0);

    // Asking for less than the capacity keeps the buffer.
    const double* buffer = line.getBuffer();
    EXPECT_TRUE(line.ensureCapacity(1000));
    EXPECT_EQ(line.getBuffer(), buffer);
}

TEST(DelayLineTest, SetMaxDelaySizesTheBufferExactly)
{
    DelayLine<float> line; // capacity 88200, delay 44100
    run(line, std::vector<float>(100, 1.0f));
    ASSERT_TRUE(line.setMaxDelay(1000));
    EXPECT_EQ(line.getCapacity(), 1001);
    EXPECT_EQ(line.getDelay(), 1000); // clamped
    const float* buffer = line.getBuffer();
    EXPECT_TRUE(line.setMaxDelay(1000)); // the same size keeps the buffer
    EXPECT_EQ(line.getBuffer(), buffer);
    EXPECT_FALSE(line.setMaxDelay(-1));
    EXPECT_EQ(line.getCapacity(), 1001);

    // The new buffer is silent and delays by exactly its delay.
    std::vector<float> x(1001, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> y = run(line, x);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    EXPECT_EQ(y[1000], 1.0f);
}

TEST(DelayLineTest, ClearSilencesTheFirstDelaySamples)
{
    DelayLine<float> line(1.0f, 8000.0f); // 8 samples
    for (int i = 0; i < 40; ++i)
        line.process(1.0f);
    line.clear();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(line.process(5.0f), 0.0f) << i;
    EXPECT_EQ(line.process(0.0f), 5.0f);
}

TEST(DelayLineTest, NewRateKeepsTheDurationAndTheLongestDelay)
{
    DelayLine<double> line(10.0f, 44100.0f); // 441 samples in 882
    line.setSampleRate(48000.0f);
    EXPECT_EQ(line.getDelay(), 480);
    EXPECT_EQ(line.getSampleRate(), 48000.0f);
    // The buffer now covers the same longest duration (881 samples at 44100
    // Hz) and no more, also at a lower rate.
    EXPECT_EQ(line.getMaxDelay(), 959);
    EXPECT_EQ(line.getCapacity(), 960);
    line.setSampleRate(22050.0f);
    EXPECT_EQ(line.getDelay(), 221);
    EXPECT_EQ(line.getMaxDelay(), 441);

    DelayLine<double> def;
    def.setSampleRate(96000.0f);
    EXPECT_EQ(def.getDelay(), 96000);
    def.setSampleRate(96000.0f); // the same rate changes nothing
    EXPECT_EQ(def.getDelay(), 96000);
    def.setSampleRate(44100.0f);
    EXPECT_EQ(def.getDelay(), 44100);
}

TEST(DelayLineTest, CopyFromContinuesExactlyWhereTheOtherLineIs)
{
    DelayLine<double> a(1.0f, 10000.0f);
    DelayLine<double> b(1.0f, 10000.0f);
    run(a, ramp(37));
    run(b, ramp(5, 100.0));
    ASSERT_TRUE(b.copyFrom(a));
    const std::vector<double> in = ramp(50, 500.0);
    EXPECT_EQ(run(b, in), run(a, in));

    // A smaller line refuses and stays unchanged.
    DelayLine<double> small(0.5f, 10000.0f);
    const int delayBefore = small.getDelay();
    EXPECT_FALSE(small.copyFrom(a));
    EXPECT_EQ(small.getDelay(), delayBefore);
}

TEST(DelayMixerTest, ConstructionAndParametersAt44100)
{
    DelayMixer<float> mixer(441, 44100.0f);
    EXPECT_EQ(mixer.getCapacity(), 882);
    EXPECT_EQ(mixer.getDelay(), 441);
    EXPECT_FLOAT_EQ(mixer.getParameter(0), 10.0f);
    EXPECT_EQ(mixer.getParameter(2), 1.0f);

    mixer.setParameter(0, 5.0f);
    EXPECT_EQ(mixer.getDelay(), 221); // ceil(220.5)
    mixer.setParameter(0, 10.0f);
    EXPECT_EQ(mixer.getDelay(), 441);
    EXPECT_FLOAT_EQ(mixer.getParameter(0), 10.0f);
    EXPECT_EQ(mixer.getParameter(1), 441.0f);

    mixer.setParameter(1, 0.0f);
    EXPECT_EQ(mixer.getDelay(), 0);
    EXPECT_NEAR(mixer.getParameter(0), 1000.0f / 44100.0f, 1e-7);
    EXPECT_EQ(mixer.getParameter(1), 1.0f);

    for (int n : {1, 7, 100, 333, 440})
    {
        mixer.setParameter(1, static_cast<float>(n));
        EXPECT_EQ(mixer.getParameter(1), static_cast<float>(n)) << n;
    }

    // Longer than the buffer allows: clamped, and reported as set.
    mixer.setParameter(0, 1000.0f);
    EXPECT_EQ(mixer.getDelay(), 881);
    EXPECT_EQ(mixer.getParameter(1), 881.0f);

    mixer.setParameter(2, 0.25f);
    EXPECT_EQ(mixer.getParameter(2), 0.25f);
    mixer.setParameter(7, 3.0f); // ignored
    EXPECT_EQ(mixer.getParameter(7), 0.0f);
}

TEST(DelayMixerTest, MixBlendsInputAndDelayedInput)
{
    DelayMixer<float> mixer(4, 44100.0f);
    mixer.setParameter(2, 0.0f);
    std::vector<float> dryOut;
    for (int i = 0; i < 10; ++i)
        dryOut.push_back(mixer.processSample(static_cast<float>(i + 1)));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dryOut[i], static_cast<float>(i + 1)); // input unchanged
    // ... while the buffer still filled: fully wet now plays the last inputs.
    mixer.setParameter(2, 1.0f);
    EXPECT_EQ(mixer.processSample(0.0f), 7.0f);

    mixer.setParameter(2, 0.5f);
    mixer.clear();
    mixer.processSample(2.0f);
    mixer.processSample(0.0f);
    mixer.processSample(0.0f);
    mixer.processSample(0.0f);
    EXPECT_EQ(mixer.processSample(4.0f), 0.5f * 4.0f + 0.5f * 2.0f);
}

TEST(DelayMixerTest, NewRateKeepsTheDelayDuration)
{
    DelayMixer<float> mixer(441, 44100.0f);
    mixer.setSampleRate(48000.0f);
    EXPECT_EQ(mixer.getDelay(), 480);
    // The longest delay keeps its duration too: 10 ms still fits.
    mixer.setParameter(0, 10.0f);
    EXPECT_EQ(mixer.getDelay(), 480);
    mixer.setParameter(0, 20.0f);
    EXPECT_GE(mixer.getDelay(), 959);
}

// An owner may install its own per-sample routine; every sample, also the
// ones a crossfader runs, goes through it, and null restores the default.
TEST(DelayMixerTest, InstalledSampleFunctionProcessesEverySample)
{
    DelayMixer<float> mixer(4, 44100.0f);
    EXPECT_EQ(mixer.getSampleFunction(), &DelayMixer<float>::processIntegerDelay);
    mixer.setSampleFunction(
        [](DelayMixer<float>* line, float x) { return 2.0f * DelayMixer<float>::processIntegerDelay(line, x); });
    mixer.setParameter(2, 0.0f);
    EXPECT_EQ(mixer.processSample(3.0f), 6.0f);
    mixer.setSampleFunction(nullptr);
    EXPECT_EQ(mixer.processSample(3.0f), 3.0f);
}
