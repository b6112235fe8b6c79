#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "amps/bassman/Bassman.h"
#include "tests/amps/support/AmpModelProperties.h"
#include "tests/amps/support/PluckedSignal.h"

using namespace PyrixLib;
using namespace PyrixTest;

namespace
{
AmpModelUnderTest bassmanUnderTest()
{
    AmpModelUnderTest m;
    m.name = "Bassman";
    m.create = [](float rate) { return std::make_unique<Bassman>(rate); };
    m.controls = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    m.parameterCount = Bassman::kParameterCount;
    // Stated bounds: silence below -120 dBFS; at most 4.0 (+12 dBFS) for any
    // extreme setting and a +12 dBFS input; steps of at most 0.5 while a
    // control sweeps; small-signal response within 0.5 dB of 96 kHz.
    m.silenceDb = -120.0;
    m.outputBound = 4.0;
    m.sweepStepBound = 0.5;
    m.rateToleranceDb = 0.5;
    return m;
}

std::vector<double> play(Bassman& amp, const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    amp.processMono(in.data(), out.data(), static_cast<int>(in.size()));
    return out;
}

double peak(const std::vector<double>& x)
{
    double p = 0.0;
    for (double v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

const std::vector<double>& guitar()
{
    static const std::vector<double> signal = pluckedSignal(48000.0, 24000, 0.5);
    return signal;
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(BassmanProperties, bassmanUnderTest)

TEST(BassmanModel, ConstructionState)
{
    Bassman amp(48000.0f);
    static const char* const names[] = {"Status", "Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume",
                                        "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"};
    ASSERT_EQ(amp.parameterCount, 12);
    for (int i = 0; i < 12; ++i)
    {
        const float expected = i == 0 ? 1.0f : (i == 1 ? 0.0f : 0.5f);
        EXPECT_EQ(amp.parameters[i].index, i);
        EXPECT_STREQ(amp.parameters[i].name, names[i]);
        EXPECT_EQ(amp.parameters[i].value, expected) << i;
        EXPECT_EQ(amp.parameters[i].defaultValue, expected) << i;
    }
    EXPECT_EQ(amp.sampleRate, 48000.0f);
    EXPECT_EQ(amp.getMode(), 0);
    EXPECT_TRUE(amp.hasSettled());
    EXPECT_EQ(amp.powerStage->getPentodeType(), 1);
    EXPECT_EQ(amp.powerStage->getBiasMain(), -45.0);
    EXPECT_EQ(amp.powerStage->getBiasPush(), 0.0);
    EXPECT_EQ(amp.powerStage->getBiasPull(), 0.0);
    EXPECT_EQ(amp.outputGain, 5e-4);
    EXPECT_EQ(amp.tonestack->getSampleRate(), 48000.0f);
    EXPECT_EQ(amp.powerAmp->getFadeLength(), 480);
}

TEST(BassmanModel, ModeAndPentodeTypeDecoding)
{
    Bassman amp(48000.0f);
    for (const auto& [x, mode] : std::vector<std::pair<float, int>>{
             {0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.0f, 1}, {-3.0f, 0}, {7.0f, 1}, {std::nanf(""), 1}})
    {
        amp.setParameter(1, x);
        EXPECT_EQ(amp.getMode(), mode) << x;
    }
    for (const auto& [x, type] : std::vector<std::pair<float, int>>{
             {0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.67f, 2}, {1.0f, 2}})
    {
        amp.setParameter(11, x);
        EXPECT_EQ(amp.powerStage->getPentodeType(), type) << x;
    }
    // Positions that decode to no type leave the type alone.
    for (float x : {-1.0f, 1.5f, 1e20f, std::nanf("")})
    {
        amp.setParameter(11, x);
        EXPECT_EQ(amp.powerStage->getPentodeType(), 2) << x;
    }
}

// "Mode" outside its range renders the nearest path instead of only scaling
// the input.
TEST(BassmanModel, ModeOutsideItsRangeRendersTheNearestPath)
{
    for (const auto& [outside, inside] : std::vector<std::pair<float, float>>{{5.0f, 1.0f}, {-2.0f, 0.0f}})
    {
        Bassman a(48000.0f), b(48000.0f);
        a.setParameter(1, outside);
        b.setParameter(1, inside);
        const auto ya = play(a, guitar());
        const auto yb = play(b, guitar());
        EXPECT_EQ(ya, yb) << outside;
        EXPECT_GT(peak(ya), 1e-3);
    }
}

TEST(BassmanModel, PathsAndControlsReachTheirBlocks)
{
    Bassman amp(48000.0f);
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
    amp.setParameter(2, 0.8f);
    EXPECT_EQ(amp.normalInterstage->getTarget(0), 0.8f);
    EXPECT_EQ(amp.brightInterstage->getTarget(0), 0.8f);
    amp.setParameter(8, 1.0f);
    EXPECT_EQ(amp.powerStage->getBiasMain(), -30.0);
    amp.setParameter(9, 1.0f);
    EXPECT_EQ(amp.powerStage->getBiasPush(), 10.0);
    amp.setParameter(10, 0.0f);
    EXPECT_EQ(amp.powerStage->getBiasPull(), -10.0);
    // A bias that is not a number keeps the bias it had.
    for (int index : {8, 9, 10})
        amp.setParameter(index, std::nanf(""));
    EXPECT_EQ(amp.powerStage->getBiasMain(), -30.0);
    EXPECT_EQ(amp.powerStage->getBiasPush(), 10.0);
    EXPECT_EQ(amp.powerStage->getBiasPull(), -10.0);

    // Unknown indices change nothing.
    Bassman reference(48000.0f), probed(48000.0f);
    probed.setParameter(12, 0.9f);
    probed.setParameter(-1, 0.9f);
    EXPECT_EQ(play(probed, guitar()), play(reference, guitar()));

    // The path not selected keeps its smoothing state.
    Bassman paths(48000.0f);
    paths.setParameter(1, 1.0f);
    paths.setParameter(2, 1.0f);
    play(paths, guitar());
    EXPECT_TRUE(paths.normalInterstage->isSmoothing());
    EXPECT_EQ(paths.normalInterstage->getFilter().getParameter(0), 0.5f);
    EXPECT_NE(paths.brightInterstage->getFilter().getParameter(0), 0.5f);
}

TEST(BassmanModel, StatusBypassesAndReturnsWithoutReset)
{
    Bassman amp(48000.0f), reference(48000.0f);
    const auto first = play(amp, guitar());
    EXPECT_EQ(first, play(reference, guitar()));
    amp.setParameter(0, 0.49f);
    EXPECT_EQ(play(amp, guitar()), guitar());
    amp.setParameter(0, std::nanf(""));
    EXPECT_EQ(play(amp, guitar()), guitar());
    amp.setParameter(0, 1.0f);
    // The blocks were not touched while bypassed: the model continues where
    // it stopped, as the reference does on its second pass.
    EXPECT_EQ(play(amp, guitar()), play(reference, guitar()));
}

TEST(BassmanModel, EmptyBlockWritesNothing)
{
    Bassman amp(48000.0f);
    double sentinel = 1234.5;
    const double in = 1.0;
    amp.processMono(&in, &sentinel, 0);
    EXPECT_EQ(sentinel, 1234.5);
}

TEST(BassmanModel, ResetReturnsToTheSettledOperatingPoint)
{
    Bassman amp(48000.0f);
    const auto settled = amp.inputStage->getOperatingPoint();
    play(amp, guitar());
    amp.reset();
    const auto now = amp.inputStage->getNodeVoltages();
    EXPECT_EQ(now.plate, settled.plate);
    EXPECT_EQ(now.cathode, settled.cathode);
    EXPECT_NE(settled.plate, 300.0); // not the solver's initial guess
    // And the output after reset is what a fresh model gives.
    Bassman fresh(48000.0f);
    const auto a = play(amp, guitar());
    const auto b = play(fresh, guitar());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-9) << i;
}

// A settling loop that hits its bound says so, and the model still plays
// finite samples.
TEST(BassmanModel, UnsettledModelReportsItAndStaysFinite)
{
    Bassman amp(48000.0f, 3);
    EXPECT_FALSE(amp.hasSettled());
    EXPECT_EQ(amp.getSettlingIterations(), 3);
    const auto y = play(amp, pluckedSignal(48000.0, 48000, 2.0));
    for (double v : y)
        ASSERT_TRUE(std::isfinite(v));
}

// Repeated rate changes keep the 10 ms fade at its length for each rate.
TEST(BassmanModel, FadeLengthFollowsEachRateWithoutCreep)
{
    Bassman amp(44100.0f);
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

// The selected pentode type and the bias shape the output at once.
TEST(BassmanModel, PentodeTypeAndBiasChangeTheSound)
{
    Bassman reference(48000.0f);
    const auto base = play(reference, guitar());
    for (const auto& [index, value] : std::vector<std::pair<int, float>>{{11, 0.0f}, {11, 1.0f}, {8, 0.9f}})
    {
        Bassman amp(48000.0f);
        amp.setParameter(index, value);
        const auto y = play(amp, guitar());
        double difference = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            difference = std::max(difference, std::fabs(y[i] - base[i]));
        EXPECT_GT(difference, 1e-4) << index << " " << value;
    }
}
