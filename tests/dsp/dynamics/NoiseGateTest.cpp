/*
 * Checks the per-sample gate Gate<double> and the effect NoiseGate that drives one from four
 * parameters. A sample whose magnitude exceeds the threshold moves the envelope towards 1 with the
 * attack coefficient, another moves it towards 0 with the release coefficient, and the output is
 * the input times the resulting gain. NoiseGate hands its parameter values to the gate in
 * applyAllParameters(), so cases that skip this call see the gate's own settings. Expected values
 * come from formulas or from a second gate fed sample by sample.
 */
#include "dsp/dynamics/Gate.h"
#include "dsp/dynamics/NoiseGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Pyrix::Gate;
using Pyrix::NoiseGate;

namespace
{
// Works out the expected coefficient apart from the gate: for 10 ms at 44.1 kHz it is 1 -
// e^(-1/441), about 0.002265.
double coefficient(double ms, double rate)
{
    return 1.0 - std::exp(-1000.0 / (ms * rate));
}

std::vector<double> constant(int n, double v)
{
    return std::vector<double>(n, v);
}
} // namespace

TEST(GateTest, AttackReachesOneMinusOneOverEAfterItsTimeConstant)
{
    struct Case
    {
        double ms;
        float rate;
    } cases[] = {{10, 44100}, {5.009, 44100}, {1, 48000}, {50, 96000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ms);
        Gate<double> gate;
        gate.setSampleRate(c.rate);
        gate.setThreshold(-40.0);
        gate.setAttackTime(c.ms);
        // The measurement relies on an envelope of 0, as the formula below counts the steps from
        // there.
        gate.reset();
        // For 5.009 ms at 44.1 kHz, 220.9 samples round to 221. This is why the comparison with 1
        // - 1/e further down has a wider tolerance than the one that uses k itself.
        const int k = static_cast<int>(std::lround(c.ms * c.rate / 1000.0));
        // 0.5 lies well above the threshold of -40 dB, a magnitude of 0.01, so the gate opens on
        // each sample.
        const std::vector<double> in = constant(k, 0.5);
        std::vector<double> out(k);
        gate.processBlock(in.data(), out.data(), k);
        const double expectedGain = 1.0 - std::pow(1.0 - coefficient(c.ms, c.rate), k);
        EXPECT_NEAR(gate.getGain(), expectedGain, 1e-9);
        EXPECT_NEAR(out.back(), 0.5 * expectedGain, 1e-9);
        if (c.ms == 10)
        {
            EXPECT_NEAR(gate.getGain(), 1.0 - std::exp(-1.0), 1e-3);
        }
        // The measured gain follows the time-constant law at every rate: after
        // k samples of a time constant of ms * rate / 1000 samples it is
        // 1 - e^(-k / that), so 1 - 1/e once k is the time constant (within
        // the rounding of k to whole samples).
        const double timeConstantSamples = c.ms * c.rate / 1000.0;
        EXPECT_NEAR(gate.getGain(), 1.0 - std::exp(-k / timeConstantSamples), 1e-12);
        EXPECT_NEAR(gate.getGain(), 1.0 - std::exp(-1.0), 5e-4);
    }
}

TEST(GateTest, ReleaseClosesWithTheDecayTimeConstantAndSilenceStaysSilent)
{
    Gate<double> gate;
    gate.setThreshold(-40.0);
    gate.setTimes(1.0, 20.0);
    // 4410 samples are 100 attack times of 1 ms, which brings the gain to 1 before the release is
    // measured.
    std::vector<double> loud = constant(4410, 0.5), out(4410);
    gate.processBlock(loud.data(), out.data(), 4410);
    ASSERT_NEAR(gate.getGain(), 1.0, 1e-9);

    const int k = 882; // 20 ms
    const std::vector<double> silence = constant(k, 0.0);
    std::vector<double> quiet(k);
    gate.processBlock(silence.data(), quiet.data(), k);
    // The gate scales its input and adds nothing, so silence stays exactly zero even while the
    // gain is still high.
    for (double v : quiet)
        EXPECT_EQ(v, 0.0);
    EXPECT_NEAR(gate.getEnvelope(), std::pow(1.0 - coefficient(20.0, 44100.0), k), 1e-12);
    EXPECT_NEAR(gate.getEnvelope(), std::exp(-1.0), 1e-3);
}

TEST(GateTest, ThresholdDecidesPerSampleOnTheMagnitude)
{
    struct Case
    {
        double thresholdDb, magnitude;
        bool opens;
    } cases[] = {
        {-90.0, 3.2e-5, true}, {-90.0, 3.1e-5, false}, {0.0, 1.0, false},
        {0.0, 1.5, true},      {-6.0, -0.6, true},     {-6.0, 0.4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.magnitude);
        Gate<double> gate;
        gate.setThreshold(c.thresholdDb);
        gate.processSample(c.magnitude);
        // The envelope starts at 0, so after a single sample any value above 0 means that the gate
        // took the attack branch.
        EXPECT_EQ(gate.getEnvelope() > 0.0, c.opens);
    }
}

TEST(GateTest, FreshAndResetGatesOpenFromZero)
{
    Gate<double> fresh;
    EXPECT_EQ(fresh.getThreshold(), 0.0);
    // Before the first sample the gain reads 1 although the envelope starts at 0, so it must not
    // be taken as a sign that the gate is open.
    EXPECT_EQ(fresh.getGain(), 1.0);
    // 2.0 is above the threshold of 0 dB, and one attack step yields 2.0 * 0.002265.
    const double y = fresh.processSample(2.0);
    EXPECT_NEAR(y, 2.0 * coefficient(10.0, 44100.0), 1e-12);
    EXPECT_NEAR(fresh.getGain(), 0.002265, 1e-6);

    Gate<double> open;
    open.setThreshold(-20.0);
    // One second is 100 attack times, so the gate is fully open and the reset has something to
    // undo.
    for (int i = 0; i < 44100; ++i)
        open.processSample(0.9);
    open.reset();
    EXPECT_NEAR(open.processSample(0.9), 0.9 * coefficient(10.0, 44100.0), 1e-12);
}

TEST(NoiseGateTest, ParametersMapToTheGate)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    EXPECT_EQ(gate.getNumParameters(), 4);
    EXPECT_EQ(gate.getValue(1), 0.4f);
    // not applied at construction
    EXPECT_EQ(gate.getGate().getThreshold(), 0.0);

    // Up to this call the stored 0.4 has no effect on the gate; afterwards it stands for -54 dB, a
    // gain of about 0.002.
    gate.applyAllParameters();
    EXPECT_NEAR(gate.getGate().getThreshold(), -54.0, 1e-4);
    EXPECT_NEAR(gate.getGate().getThresholdGain(), std::pow(10.0, -54.0 / 20.0), 1e-9);
    EXPECT_NEAR(gate.getGate().getAttackTime(), 5.009, 1e-4);
    EXPECT_NEAR(gate.getGate().getReleaseTime(), 50.75, 1e-4);
    EXPECT_EQ(gate.getProcessingState(), Pyrix::ProcessingState::Active);

    // Parameter 0 acts as a switch with its edge at 0.5, which itself counts as on.
    gate.setParameter(0, 0.49f);
    EXPECT_EQ(gate.getProcessingState(), Pyrix::ProcessingState::Bypassed);
    gate.setParameter(0, 0.5f);
    EXPECT_EQ(gate.getProcessingState(), Pyrix::ProcessingState::Active);
}

TEST(NoiseGateTest, BypassedGatePassesTheInputAndFloatCallsRoundTrip)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    gate.setBlockSize(256);
    gate.applyAllParameters();
    std::vector<float> in(256), out(256);
    for (int i = 0; i < 256; ++i)
        in[i] = 0.3f * std::sin(0.1f * static_cast<float>(i));
    gate.setParameter(0, 0.0f);
    gate.processMono(in.data(), out.data(), 256);
    // Exact equality holds because each float survives the way to double and back unchanged.
    EXPECT_EQ(out, in);

    gate.setParameter(0, 1.0f);
    gate.processMono(in.data(), out.data(), 256);
    // The reference starts fresh, so the match also needs the bypassed block before to have left
    // the gate's envelope at 0.
    Gate<double> reference;
    reference.setThreshold(-54.0);
    // The times are read back from the effect because its float values, widened to double, differ
    // slightly from literals such as 5.009, and that would spoil the bit-for-bit comparison.
    reference.setTimes(static_cast<double>(gate.getPlainValue(2)), static_cast<double>(gate.getPlainValue(3)));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], static_cast<float>(reference.processSample(static_cast<double>(in[i]))));
}

TEST(NoiseGateTest, SampleRateReachesTheGateAlsoWhenBuiltAtIt)
{
    NoiseGate gate("Noise Gate", 44100.0f);
    gate.setSampleRate(48000.0f);
    // No parameters have been applied, so the gate still has its own times of 10 ms and 100 ms,
    // not the 5.009 ms and 50.75 ms of the parameters.
    EXPECT_NEAR(gate.getGate().getAttackCoefficient(), coefficient(10.0, 48000.0), 1e-12);

    NoiseGate built("Noise Gate", 96000.0f);
    // As this call changes nothing, the constructor must already have passed its rate to the gate.
    built.setSampleRate(96000.0f); // unchanged: no preparation
    EXPECT_NEAR(built.getGate().getAttackCoefficient(), coefficient(10.0, 96000.0), 1e-12);
    EXPECT_NEAR(built.getGate().getReleaseCoefficient(), coefficient(100.0, 96000.0), 1e-12);
}

TEST(NoiseGateTest, AnyBlockSplitGivesIdenticalOutputAndResetReopensFromZero)
{
    const int n = 2000;
    std::vector<double> in(n);
    // Stretches of 300 samples alternate between peaks of 0.4 and 0.0005 around the threshold of
    // about 0.002, so the splits also fall into opening and closing.
    for (int i = 0; i < n; ++i)
        in[i] = (i / 300 % 2 == 0 ? 0.4 : 0.0005) * std::sin(0.07 * i);

    NoiseGate whole("Noise Gate", 44100.0f);
    whole.setBlockSize(2048);
    whole.applyAllParameters();
    std::vector<double> expected(n);
    whole.processMono(in.data(), expected.data(), n);

    for (int split : {1, 5, 64, 511})
    {
        SCOPED_TRACE(split);
        NoiseGate g("Noise Gate", 44100.0f);
        g.setBlockSize(2048);
        g.applyAllParameters();
        std::vector<double> out(n);
        for (int start = 0; start < n; start += split)
            g.processMono(in.data() + start, out.data() + start, std::min(split, n - start));
        EXPECT_EQ(out, expected);
    }

    whole.reset();
    EXPECT_EQ(whole.getGate().getEnvelope(), 0.0);
}

// The gate's block form is its sample law bit for bit, in place or not, for
// blocks of any length: the same output, envelope and last gain, through
// opening, closing and a threshold change between blocks.
TEST(GateTest, BlockFormEqualsTheSampleLaw)
{
    // The 0.002 stretches stay below both thresholds, -30 dB or 0.032 and -50 dB or 0.0032, while
    // the 0.5 stretches cross them.
    const int n = 4000;
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = (i / 500 % 2 == 0 ? 0.5 : 0.002) * std::sin(0.05 * i);
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace);
        Gate<double> block, sample;
        for (Gate<double>* g : {&block, &sample})
        {
            g->setSampleRate(48000.0f);
            g->setTimes(2.0, 30.0);
            g->setThreshold(-30.0);
        }
        // In place, out starts as a copy of the input and is overwritten block by block; the
        // sample gate keeps reading from in, which stays untouched.
        std::vector<double> out = inPlace ? in : std::vector<double>(n);
        int done = 0;
        // The block lengths run 1, 8, 57, 189 and so on, between 1 and 211.
        for (int length = 1; done < n; length = length * 7 % 211 + 1)
        {
            const int m = std::min(length, n - done);
            // Both gates get the new threshold before the same block, or their envelopes would
            // part. Setting it again for later blocks repeats the same value.
            if (done > n / 2)
                for (Gate<double>* g : {&block, &sample})
                    g->setThreshold(-50.0);
            block.processBlock(inPlace ? out.data() + done : in.data() + done, out.data() + done, m);
            for (int i = 0; i < m; ++i)
                ASSERT_EQ(out[done + i], sample.processSample(in[done + i])) << done + i;
            ASSERT_EQ(block.getEnvelope(), sample.getEnvelope());
            ASSERT_EQ(block.getGain(), sample.getGain());
            done += m;
        }
    }
}
