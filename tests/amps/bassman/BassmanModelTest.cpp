/*
 * Tests the complete Bassman model: the shared property suite runs on the description from
 * bassmanUnderTest(), and single tests build their own amps or hand the type to a helper template.
 * "Mode" 0 plays the normal interstage and "Mode" 1 the bright one, and the one not played stands
 * still, so a check of an interstage has to know which path it is on. Parameters go by index: 1 is
 * "Mode", 2 is "Gain".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "amps/bassman/Bassman.h"
#include "tests/amps/support/CompactAmpModelChecks.h"
#include "tests/amps/support/AmpModelProperties.h"

using namespace PyrixLib;
using namespace PyrixTest;

namespace
{
AmpModelUnderTest bassmanUnderTest()
{
    AmpModelUnderTest m = compactAmpUnderTest<Bassman>("Bassman");
    // An unstable pole in both "Gain" networks makes the state run away.
    m.destabilise = [](PyrixLib::AudioProcessorLite<double>& model) {
        // The hook receives the base type, so this downcast holds only while the description
        // builds a Bassman. Both networks are spoilt so that one hook works whichever path "Mode"
        // selects.
        auto& amp = static_cast<Bassman&>(model);
        amp.normalInterstage->getFilter().digitalDenominator[1] = -3.0;
        amp.brightInterstage->getFilter().digitalDenominator[1] = -3.0;
    };
    return m;
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(BassmanProperties, bassmanUnderTest)

// The property suite plays the default path; the other path recovers the same
// way.
TEST(BassmanModel, RunawayOnTheOtherPathRecoversAsSampleBySample)
{
    AmpModelUnderTest m = bassmanUnderTest();
    m.name += " with \"Mode\" 1 (the bright network)";
    m.setup = {{1, 1.0f}};
    expectRunawayRecoversAsSampleBySample(m);
}

TEST(BassmanModel, ConstructionState)
{
    Bassman amp(48000.0f);
    ASSERT_NO_FATAL_FAILURE(expectCompactParameterTable(amp, 0.0f, 0.5f));
    EXPECT_EQ(amp.sampleRate, 48000.0f);
    EXPECT_EQ(amp.getMode(), 0);
    EXPECT_TRUE(amp.hasSettled());
    EXPECT_EQ(amp.powerStage->getPentodeType(), 1);
    EXPECT_EQ(amp.powerStage->getBiasMain(), -45.0);
    EXPECT_EQ(amp.powerStage->getBiasPush(), 0.0);
    EXPECT_EQ(amp.powerStage->getBiasPull(), 0.0);
    EXPECT_EQ(amp.outputGain, 5e-4);
    EXPECT_EQ(amp.tonestack->getSampleRate(), 48000.0f);
    // 480 samples are 10 ms at 48 kHz.
    EXPECT_EQ(amp.powerAmp->getFadeLength(), 480);
}

TEST(BassmanModel, ModeAndPentodeTypeDecoding)
{
    // The switch point 0.5 belongs to the upper value, and values outside 0 to 1 take the nearer
    // end. NaN must give 1: a decoder written as x >= 0.5 would give 0, because every ordered
    // comparison with NaN is false.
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

TEST(BassmanModel, NaNGainLeavesTheGlideWorking)
{
    // The normal interstage is the one to watch: a new amp has "Mode" 0, and the idle network's
    // glide would not advance.
    expectNaNGainLeavesTheGlideWorking<Bassman>([](Bassman& amp) { return amp.normalInterstage.get(); });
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
    // 0.5 is the "Gain" a new amp starts with. The bright path only has to have left it, since one
    // block need not complete the glide.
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
