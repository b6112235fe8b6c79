#pragma once

// Checks that the compact amp models (Bassman, JCM800: same twelve controls,
// same construction scheme) share, written once for any of them. M is the
// model class; each check records gtest failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "tests/amps/support/AmpModelProperties.h"
#include "tests/amps/support/ModelTestHelpers.h"
#include "tests/amps/support/PluckedSignal.h"

namespace PyrixTest
{
// The shared property checks of a compact model: its nine continuous
// controls swept, every index tried at 0, 1 and NaN.
template <class M>
AmpModelUnderTest compactAmpUnderTest(const char* name)
{
    AmpModelUnderTest m;
    m.name = name;
    m.create = [](float rate) { return std::make_unique<M>(rate); };
    m.controls = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    m.parameterCount = M::kParameterCount;
    m.recoveries = recoveriesOf<M>();
    // Stated bounds: silence below -120 dBFS; at most 4.0 (+12 dBFS) for any
    // extreme setting and a +12 dBFS input; steps of at most 0.5 while a
    // control sweeps; small-signal response within 0.5 dB of 96 kHz.
    m.silenceDb = -120.0;
    m.outputBound = 4.0;
    m.sweepStepBound = 0.5;
    m.rateToleranceDb = 0.5;
    return m;
}

// The twelve records in order, named, at their defaults: "Status" 1, "Mode"
// and "Pentodes Type" as given, every other control 0.5.
template <class M>
void expectCompactParameterTable(const M& amp, float modeDefault, float pentodesTypeDefault)
{
    static const char* const names[] = {"Status",   "Mode",   "Gain",      "Bass",      "Mids",      "Treble",
                                        "Presence", "Volume", "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"};
    ASSERT_EQ(amp.parameterCount, 12);
    for (int i = 0; i < 12; ++i)
    {
        const float expected = i == 0 ? 1.0f : (i == 1 ? modeDefault : (i == 11 ? pentodesTypeDefault : 0.5f));
        EXPECT_EQ(amp.parameters[i].index, i);
        EXPECT_STREQ(amp.parameters[i].name, names[i]);
        EXPECT_EQ(amp.parameters[i].value, expected) << i;
        EXPECT_EQ(amp.parameters[i].defaultValue, expected) << i;
    }
}

// Half a second of plucked guitar at 48 kHz, peaking at -6 dBFS.
inline const std::vector<double>& guitar()
{
    static const std::vector<double> signal = pluckedSignal(48000.0, 24000, 0.5);
    return signal;
}

// "Mode" decodes to the expected path; "Pentodes Type" to its type, and a
// position that decodes to no type leaves the type alone.
template <class M>
void expectModeAndPentodeTypeDecoding(const std::vector<std::pair<float, int>>& modes)
{
    M amp(48000.0f);
    for (const auto& [x, mode] : modes)
    {
        amp.setParameter(1, x);
        EXPECT_EQ(amp.getMode(), mode) << x;
    }
    for (const auto& [x, type] :
         std::vector<std::pair<float, int>>{{0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.67f, 2}, {1.0f, 2}})
    {
        amp.setParameter(11, x);
        EXPECT_EQ(amp.powerStage->getPentodeType(), type) << x;
    }
    for (float x : {-1.0f, 1.5f, 1e20f, std::nanf("")})
    {
        amp.setParameter(11, x);
        EXPECT_EQ(amp.powerStage->getPentodeType(), 2) << x;
    }
}

// "Mode" outside its range renders the nearest path instead of only scaling
// the input.
template <class M>
void expectModeOutsideItsRangeRendersTheNearestPath()
{
    for (const auto& [outside, inside] : std::vector<std::pair<float, float>>{{5.0f, 1.0f}, {-2.0f, 0.0f}})
    {
        M a(48000.0f), b(48000.0f);
        a.setParameter(1, outside);
        b.setParameter(1, inside);
        const auto ya = play(a, guitar());
        EXPECT_EQ(ya, play(b, guitar())) << outside;
        EXPECT_GT(peakOf(ya), 1e-3);
    }
}

// A NaN "Gain" counts as the pot's top and leaves the glide working: the
// network of the path that plays still reaches a later gain.
template <class M, class Interstage>
void expectNaNGainLeavesTheGlideWorking(Interstage playingInterstage)
{
    M amp(48000.0f);
    amp.setParameter(2, std::nanf(""));
    EXPECT_EQ(playingInterstage(amp)->getTarget(0), 1.0f);
    play(amp, guitar());
    amp.setParameter(2, 0.2f);
    play(amp, guitar());
    EXPECT_NEAR(playingInterstage(amp)->getFilter().getParameter(0), 0.2f, 0.002f);
}

// The tone-stack, power-amp and power-stage controls reach their blocks; a
// NaN bias keeps the bias; unknown indices change nothing.
template <class M>
void expectControlsReachTheirBlocks()
{
    M amp(48000.0f);
    amp.setParameter(7, 0.9f);
    EXPECT_EQ(amp.powerAmp->getFilter().getParameter(0), 0.9f);
    EXPECT_EQ(amp.tonestack->getFilter().getParameter(0), 0.5f);
    amp.setParameter(6, 0.2f);
    EXPECT_EQ(amp.powerAmp->getFilter().getParameter(1), 0.2f);
    for (int i = 0; i < 3; ++i)
    {
        amp.setParameter(3 + i, 0.1f * static_cast<float>(i + 1));
        EXPECT_EQ(amp.tonestack->getFilter().getParameter(i), 0.1f * static_cast<float>(i + 1));
    }
    amp.setParameter(8, 1.0f);
    EXPECT_EQ(amp.powerStage->getBiasMain(), -30.0);
    amp.setParameter(9, 1.0f);
    EXPECT_EQ(amp.powerStage->getBiasPush(), 10.0);
    amp.setParameter(10, 0.0f);
    EXPECT_EQ(amp.powerStage->getBiasPull(), -10.0);
    for (int index : {8, 9, 10})
        amp.setParameter(index, std::nanf(""));
    EXPECT_EQ(amp.powerStage->getBiasMain(), -30.0);
    EXPECT_EQ(amp.powerStage->getBiasPush(), 10.0);
    EXPECT_EQ(amp.powerStage->getBiasPull(), -10.0);

    M reference(48000.0f), probed(48000.0f);
    probed.setParameter(12, 0.9f);
    probed.setParameter(-1, 0.9f);
    EXPECT_EQ(play(probed, guitar()), play(reference, guitar()));
}

// "Status" below 0.5 (and NaN) bypasses without touching any block; 1.0
// renders again without a reset.
template <class M>
void expectStatusBypassesAndReturnsWithoutReset()
{
    M amp(48000.0f), reference(48000.0f);
    EXPECT_EQ(play(amp, guitar()), play(reference, guitar()));
    amp.setParameter(0, 0.49f);
    EXPECT_EQ(play(amp, guitar()), guitar());
    amp.setParameter(0, std::nanf(""));
    EXPECT_EQ(play(amp, guitar()), guitar());
    amp.setParameter(0, 1.0f);
    EXPECT_EQ(play(amp, guitar()), play(reference, guitar()));
}

template <class M>
void expectEmptyBlockWritesNothing()
{
    M amp(48000.0f);
    double sentinel = 1234.5;
    const double in = 1.0;
    amp.processMono(&in, &sentinel, 0);
    EXPECT_EQ(sentinel, 1234.5);
}

// reset returns the first stage to the operating point the settling stored
// (not the solver's initial guess) and the model to the output of a fresh one.
template <class M>
void expectResetReturnsToTheSettledState()
{
    M amp(48000.0f);
    const auto settled = amp.inputStage->getOperatingPoint();
    play(amp, guitar());
    amp.reset();
    const auto now = amp.inputStage->getNodeVoltages();
    EXPECT_EQ(now.plate, settled.plate);
    EXPECT_EQ(now.cathode, settled.cathode);
    EXPECT_NE(settled.plate, 300.0);
    M fresh(48000.0f);
    const auto a = play(amp, guitar());
    const auto b = play(fresh, guitar());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-9) << i;
}

// A settling loop that hits its bound says so, and the model still plays
// finite samples.
template <class M>
void expectUnsettledModelReportsItAndStaysFinite()
{
    M amp(48000.0f, 3);
    EXPECT_FALSE(amp.hasSettled());
    EXPECT_EQ(amp.getSettlingIterations(), 3);
    for (double v : play(amp, pluckedSignal(48000.0, 48000, 2.0)))
        ASSERT_TRUE(std::isfinite(v));
}

// Repeated rate changes keep the 10 ms fade at its length for each rate.
template <class M>
void expectFadeLengthFollowsEachRateWithoutCreep()
{
    M amp(44100.0f);
    EXPECT_EQ(amp.tonestack->getFadeLength(), 441);
    for (int round = 0; round < 3; ++round)
    {
        amp.prepare(11025.0f);
        EXPECT_EQ(amp.tonestack->getFadeLength(), 111);
        EXPECT_EQ(amp.powerAmp->getFadeLength(), 111);
        amp.prepare(44100.0f);
        EXPECT_EQ(amp.tonestack->getFadeLength(), 441);
        EXPECT_EQ(amp.powerAmp->getFadeLength(), 441);
    }
}

// Each (index, value) changes the output of a model at its defaults.
template <class M>
void expectSettingsChangeTheSound(const std::vector<std::pair<int, float>>& settings)
{
    M reference(48000.0f);
    const auto base = play(reference, guitar());
    for (const auto& [index, value] : settings)
    {
        M amp(48000.0f);
        amp.setParameter(index, value);
        const auto y = play(amp, guitar());
        double difference = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            difference = std::max(difference, std::fabs(y[i] - base[i]));
        EXPECT_GT(difference, 1e-4) << index << " " << value;
    }
}
} // namespace PyrixTest
