/*
 * Runs the Jcm800 amp model through the shared property suite and the shared compact-amp checks,
 * and adds tests that look into its own blocks. Parameter 1 picks one of two paths: mode 1, the
 * default, goes through the first stage and its gain network, mode 0 through a direct gain
 * network. The idle path must keep its state, take new settings and still be reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "amps/jcm800/Jcm800.h"
#include "tests/amps/support/CompactAmpModelChecks.h"
#include "tests/amps/support/AmpModelProperties.h"

using namespace PyrixLib;
using namespace PyrixTest;

namespace
{
AmpModelUnderTest jcm800UnderTest()
{
    AmpModelUnderTest m = compactAmpUnderTest<Jcm800>("Jcm800");
    // An unstable pole in both "Gain" networks makes the state run away.
    m.destabilise = [](PyrixLib::AudioProcessorLite<double>& model) {
        auto& amp = static_cast<Jcm800&>(model);
        // Both networks are changed because only the one on the selected path runs, and the test
        // below selects the other path.
        amp.inputStageInterstage->getFilter().digitalDenominator[1] = -3.0;
        amp.directInterstage->getFilter().digitalDenominator[1] = -3.0;
    };
    return m;
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(Jcm800Properties, jcm800UnderTest)

// The property suite plays the default path; the other path recovers the same
// way.
TEST(Jcm800Model, RunawayOnTheOtherPathRecoversAsSampleBySample)
{
    AmpModelUnderTest m = jcm800UnderTest();
    m.name += " with \"Mode\" 0 (the direct path)";
    m.setup = {{1, 0.0f}};
    expectRunawayRecoversAsSampleBySample(m);
}

TEST(Jcm800Model, ConstructionState)
{
    Jcm800 amp(48000.0f);
    ASSERT_NO_FATAL_FAILURE(expectCompactParameterTable(amp, 1.0f, 0.0f));
    EXPECT_EQ(amp.sampleRate, 48000.0f);
    EXPECT_EQ(amp.getMode(), 1);
    EXPECT_TRUE(amp.hasSettled());
    EXPECT_EQ(amp.powerStage->getPentodeType(), 0);
    EXPECT_EQ(amp.powerStage->getBiasMain(), -45.0);
    EXPECT_EQ(amp.outputGain, 5e-4);
    // Each network is built for the resistance of whatever drives it, so changing a stage without
    // its network would break this match.
    EXPECT_EQ(amp.inputStageInterstage->getFilter().sourceResistance, amp.inputStage->getOutputResistance());
    EXPECT_EQ(amp.directInterstage->getFilter().sourceResistance, 5000.0);
    EXPECT_EQ(amp.interstage23->sourceResistance, amp.secondStage->getOutputImpedance());
    EXPECT_EQ(amp.powerAmp->getFadeLength(), 480);
}

TEST(Jcm800Model, ModeAndPentodeTypeDecoding)
{
    // Pairs of control value and expected mode: the switch is at 0.5, values beyond 0 and 1 take
    // the nearer end, and NaN gives mode 1.
    expectModeAndPentodeTypeDecoding<Jcm800>(
        {{0.0f, 0}, {0.4f, 0}, {0.5f, 1}, {1.0f, 1}, {-3.0f, 0}, {7.0f, 1}, {std::nanf(""), 1}});
}

TEST(Jcm800Model, ModeOutsideItsRangeRendersTheNearestPath)
{
    expectModeOutsideItsRangeRendersTheNearestPath<Jcm800>();
}

TEST(Jcm800Model, ControlsReachTheirBlocks)
{
    expectControlsReachTheirBlocks<Jcm800>();
}

TEST(Jcm800Model, NaNGainLeavesTheGlideWorking)
{
    expectNaNGainLeavesTheGlideWorking<Jcm800>([](Jcm800& amp) { return amp.inputStageInterstage.get(); });
}

// With "Mode" 0 the first stage and its network are not called: they keep
// their state, the direct network is the one that glides, and reset still
// returns the first stage to its settled operating point.
TEST(Jcm800Model, DirectPathLeavesTheFirstStageAlone)
{
    Jcm800 amp(48000.0f);
    amp.setParameter(2, 0.8f);
    EXPECT_EQ(amp.inputStageInterstage->getTarget(0), 0.8f);
    // The idle network takes the new target too, so a later change of mode does not bring back an
    // old gain.
    EXPECT_EQ(amp.directInterstage->getTarget(0), 0.8f);

    Jcm800 paths(48000.0f);
    paths.setParameter(1, 0.4f);
    EXPECT_EQ(paths.getMode(), 0);
    const auto before = paths.inputStage->getNodeVoltages();
    paths.setParameter(2, 1.0f);
    play(paths, guitar());
    const auto after = paths.inputStage->getNodeVoltages();
    EXPECT_EQ(before.plate, after.plate);
    EXPECT_EQ(before.output, after.output);
    // A glide advances only while its network runs: the idle one still holds 0.5 with its target
    // at 1.0, while the direct one has moved.
    EXPECT_TRUE(paths.inputStageInterstage->isSmoothing());
    EXPECT_EQ(paths.inputStageInterstage->getFilter().getParameter(0), 0.5f);
    EXPECT_NE(paths.directInterstage->getFilter().getParameter(0), 0.5f);
    // Playing in mode 1 moves the first stage off its operating point; going back to mode 0 before
    // the reset shows that reset reaches the stage the current path skips.
    paths.setParameter(1, 1.0f);
    play(paths, guitar());
    paths.setParameter(1, 0.0f);
    paths.reset();
    EXPECT_EQ(paths.inputStage->getNodeVoltages().plate, paths.inputStage->getOperatingPoint().plate);
}

TEST(Jcm800Model, StatusBypassesAndReturnsWithoutReset)
{
    expectStatusBypassesAndReturnsWithoutReset<Jcm800>();
}

TEST(Jcm800Model, EmptyBlockWritesNothing)
{
    expectEmptyBlockWritesNothing<Jcm800>();
}

TEST(Jcm800Model, ResetReturnsToTheSettledState)
{
    expectResetReturnsToTheSettledState<Jcm800>();
}

TEST(Jcm800Model, UnsettledModelReportsItAndStaysFinite)
{
    expectUnsettledModelReportsItAndStaysFinite<Jcm800>();
}

TEST(Jcm800Model, FadeLengthFollowsEachRateWithoutCreep)
{
    expectFadeLengthFollowsEachRateWithoutCreep<Jcm800>();
}

TEST(Jcm800Model, PentodeTypeBiasAndModeChangeTheSound)
{
    // Pairs of parameter index and value; the last one switches to the direct path.
    expectSettingsChangeTheSound<Jcm800>({{11, 0.5f}, {11, 1.0f}, {8, 0.9f}, {1, 0.0f}});
}
