#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "amps/bassman/Bassman.h"
#include "tests/amps/bassman/CompactAmpModelChecks.h"
#include "tests/amps/support/AmpModelProperties.h"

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
    expectModeAndPentodeTypeDecoding<Bassman>(
        {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.0f, 1}, {-3.0f, 0}, {7.0f, 1}, {std::nanf(""), 1}});
}

TEST(BassmanModel, ModeOutsideItsRangeRendersTheNearestPath)
{
    expectModeOutsideItsRangeRendersTheNearestPath<Bassman>();
}

TEST(BassmanModel, ControlsReachTheirBlocks)
{
    expectControlsReachTheirBlocks<Bassman>();
}

// "Gain" moves both interstage targets; the path not selected keeps its
// smoothing progress.
TEST(BassmanModel, GainMovesBothInterstagesAndTheIdlePathWaits)
{
    Bassman amp(48000.0f);
    amp.setParameter(2, 0.8f);
    EXPECT_EQ(amp.normalInterstage->getTarget(0), 0.8f);
    EXPECT_EQ(amp.brightInterstage->getTarget(0), 0.8f);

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
    expectStatusBypassesAndReturnsWithoutReset<Bassman>();
}

TEST(BassmanModel, EmptyBlockWritesNothing)
{
    expectEmptyBlockWritesNothing<Bassman>();
}

TEST(BassmanModel, ResetReturnsToTheSettledState)
{
    expectResetReturnsToTheSettledState<Bassman>();
}

TEST(BassmanModel, UnsettledModelReportsItAndStaysFinite)
{
    expectUnsettledModelReportsItAndStaysFinite<Bassman>();
}

TEST(BassmanModel, FadeLengthFollowsEachRateWithoutCreep)
{
    expectFadeLengthFollowsEachRateWithoutCreep<Bassman>();
}

TEST(BassmanModel, PentodeTypeBiasAndModeChangeTheSound)
{
    expectSettingsChangeTheSound<Bassman>({{11, 0.0f}, {11, 1.0f}, {8, 0.9f}, {1, 1.0f}});
}
