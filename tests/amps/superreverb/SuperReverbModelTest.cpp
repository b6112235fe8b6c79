/*
 * Checks the Super Reverb model as a whole amplifier: the shared property tests run on the
 * description built below, and further tests drive single controls. A control is set by its index
 * and then read back from the tone stack, power amp or power stage it reaches, or its effect is
 * judged by rendering a plucked signal and comparing with another instance. Several of those
 * comparisons ask for exact equality, so they rely on equal settings and equal state giving
 * identical samples.
 */
#include "amps/superreverb/SuperReverb.h"
#include "tests/amps/support/AmpModelProperties.h"
#include "tests/amps/support/ModelTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace PyrixLib;
using PyrixTest::largestDifference;
using PyrixTest::play;

namespace
{
constexpr float kRate = 48000.0f;

std::vector<double> pluck(int n)
{
    return PyrixTest::pluckedSignal(kRate, n, PyrixTest::kPlayingPeak);
}

PyrixTest::AmpModelUnderTest superReverbUnderTest()
{
    PyrixTest::AmpModelUnderTest m;
    m.name = "Super Reverb";
    m.create = [](float rate) { return std::make_unique<SuperReverb>(rate); };
    m.recoveries = PyrixTest::recoveriesOf<SuperReverb>();
    // The sweep test drives these indices from 0 to 1. Status, Bright and Pentodes Type (0, 1 and
    // 12) are left out, while slot 3 is swept across its switching point at 0.5.
    m.controls = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    m.parameterCount = SuperReverb::kParameterCount;
    return m;
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(SuperReverbProperties, superReverbUnderTest)

TEST(SuperReverbModel, ParameterTableAfterConstruction)
{
    SuperReverb amp(kRate);
    ASSERT_EQ(amp.parameterCount, 13);
    const char* names[13] = {"Status",   "Bright", "Gain",      "",          "Bass",      "Mids",         "Treble",
                             "Presence", "Volume", "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"};
    for (int i = 0; i < 13; ++i)
    {
        const ParameterRecord& r = amp.parameters[i];
        SCOPED_TRACE(i);
        // Slot 3 has a null name and index -1 in its record, yet it carries the value 0.5 and
        // answers setParameter(3, ...), so code that walks the table must allow for the null name.
        if (i == 3)
        {
            EXPECT_EQ(r.index, -1);
            EXPECT_EQ(r.name, nullptr);
        }
        else
        {
            EXPECT_EQ(r.index, i);
            ASSERT_NE(r.name, nullptr);
            EXPECT_STREQ(r.name, names[i]);
        }
        const float expected = (i == 0) ? 1.0f : (i == 1) ? 0.0f : 0.5f;
        EXPECT_EQ(r.value, expected);
        EXPECT_EQ(r.defaultValue, expected);
    }
    EXPECT_EQ(amp.getMode(), 0);
    EXPECT_EQ(amp.getPowerStage().getPentodeType(), 1);
    EXPECT_EQ(amp.getPowerStage().getBiasMain(), -45.0);
    EXPECT_EQ(amp.getTonestack().getFilter().getParameter(4), 0.5f); // bright capacitor on
    EXPECT_TRUE(amp.hasSettled());
    EXPECT_EQ(amp.state, SuperReverb::kActiveState);
}

TEST(SuperReverbModel, ControlsReachTheirNetworks)
{
    SuperReverb amp(kRate);
    struct Route
    {
        int index;
        bool tonestack;
        int networkParameter;
    };
    // The flag picks the filter, and the last number is the position inside that filter, which
    // differs from the amp's own index: Gain is 2 in the amp but 3 in the tone stack, and Presence
    // is 7 but 1 in the power amp.
    const Route routes[] = {{2, true, 3}, {3, true, 4},  {4, true, 0}, {5, true, 1},
                            {6, true, 2}, {7, false, 1}, {8, false, 0}};
    for (const Route& r : routes)
    {
        amp.setParameter(r.index, 0.8f);
        const float value = r.tonestack ? amp.getTonestack().getFilter().getParameter(r.networkParameter)
                                        : amp.getPowerAmp().getFilter().getParameter(r.networkParameter);
        EXPECT_EQ(value, 0.8f) << r.index;
    }
    amp.setParameter(9, 1.0f);
    amp.setParameter(10, 0.0f);
    amp.setParameter(11, 1.0f);
    EXPECT_EQ(amp.getPowerStage().getBiasMain(), -30.0);
    EXPECT_EQ(amp.getPowerStage().getBiasPush(), -10.0);
    EXPECT_EQ(amp.getPowerStage().getBiasPull(), 10.0);
    // A bias that is not a number is ignored.
    amp.setParameter(9, NAN);
    amp.setParameter(10, INFINITY);
    EXPECT_EQ(amp.getPowerStage().getBiasMain(), -30.0);
    EXPECT_EQ(amp.getPowerStage().getBiasPush(), -10.0);
}

TEST(SuperReverbModel, PentodeTypeDecoding)
{
    SuperReverb amp(kRate);
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.5f, 1}, {0.67f, 2}, {1.0f, 2}};
    for (const auto& [x, type] : cases)
    {
        amp.setParameter(12, x);
        EXPECT_EQ(amp.getPowerStage().getPentodeType(), type) << x;
    }
    // The last case left type 2, and all three values must leave it there. The -1 is the telling
    // one: clamping it to 0 would select type 0, whereas 5 clamped to 1 would give 2 anyway.
    amp.setParameter(12, NAN);
    amp.setParameter(12, 5.0f);
    amp.setParameter(12, -1.0f);
    EXPECT_EQ(amp.getPowerStage().getPentodeType(), 2);
}

TEST(SuperReverbModel, BrightSlotSwitchesTheCapacitorAndBrightChangesNothing)
{
    const auto in = pluck(12000);
    SuperReverb reference(kRate);
    const auto expected = play(reference, in);

    // "Bright" at 0, 1 and beyond (where it decodes to another mode) renders
    // the same path.
    for (float bright : {0.0f, 1.0f, 1.99f, 2.5f, 7.0f})
    {
        SuperReverb amp(kRate);
        amp.setParameter(1, bright);
        // Below 2 the mode stays 0; from 2 on it is the truncated value less one, so 2.5 gives 1
        // and 7.0 gives 6.
        EXPECT_EQ(amp.getMode(), bright >= 2.0f ? static_cast<int>(bright) - 1 : 0) << bright;
        EXPECT_EQ(play(amp, in), expected) << bright;
    }

    // Slot 3, unnamed, is the bright capacitor: 0.49 switches it off.
    SuperReverb off(kRate);
    off.setParameter(3, 0.49f);
    EXPECT_EQ(off.getTonestack().getFilter().getParameter(4), 0.49f);
    EXPECT_GT(largestDifference(play(off, in), expected), 1e-4);
    SuperReverb on(kRate);
    on.setParameter(3, 0.5f);
    EXPECT_EQ(play(on, in), expected);
}

TEST(SuperReverbModel, StatusOutOfRangeIndicesAndEmptyBlocks)
{
    const auto in = pluck(4000);
    SuperReverb reference(kRate);
    const auto expected = play(reference, in);

    SuperReverb poked(kRate);
    // With 13 parameters, 13 is the first index past the end. These calls must neither change the
    // sound nor write outside the table.
    poked.setParameter(13, 1.0f);
    poked.setParameter(-1, 0.0f);
    poked.setParameter(1000, 0.0f);
    EXPECT_EQ(play(poked, in), expected);

    SuperReverb amp(kRate);
    amp.setParameter(0, 0.49f);
    EXPECT_EQ(play(amp, in), in);
    amp.setParameter(0, NAN);
    EXPECT_EQ(play(amp, in), in);
    // Rendering again needs no reset: the circuit was left as it was.
    amp.setParameter(0, 1.0f);
    EXPECT_EQ(play(amp, in), expected);

    double sentinel[2] = {7.0, 7.0};
    const double one[1] = {0.5};
    // A block of no samples must not touch the output, so the 7.0 placed there has to survive.
    amp.processMono(one, sentinel, 0);
    EXPECT_EQ(sentinel[0], 7.0);
}

TEST(SuperReverbModel, ResetReturnsEveryBlockToTheSettledState)
{
    SuperReverb amp(kRate);
    // Both points are held by value, taken before anything is played, so they can be compared
    // exactly with the node voltages after playing and reset().
    const auto inputPoint = amp.getInputStage().getOperatingPoint();
    const auto secondPoint = amp.getSecondStage().getOperatingPoint();
    // The stored operating points are the settled bias, not the initial guesses.
    EXPECT_GT(inputPoint.plate, 100.0);
    EXPECT_GT(inputPoint.cathode, 0.5);
    EXPECT_NE(inputPoint.plate, 300.0);

    const auto in = pluck(24000);
    const auto fresh = play(amp, in);
    // Switching the pentode type away and back leaves the setting at type 1 as before, so only the
    // state differs from a new amp. The playing that follows is there to disturb that state, and
    // its output is dropped.
    amp.setParameter(12, 0.0f);
    amp.setParameter(12, 0.5f);
    play(amp, in);
    amp.reset();
    const auto inputNodes = amp.getInputStage().getNodeVoltages();
    const auto secondNodes = amp.getSecondStage().getNodeVoltages();
    EXPECT_EQ(inputNodes.plate, inputPoint.plate);
    EXPECT_EQ(inputNodes.cathode, inputPoint.cathode);
    EXPECT_EQ(inputNodes.grid, inputPoint.grid);
    EXPECT_EQ(secondNodes.plate, secondPoint.plate);
    EXPECT_EQ(secondNodes.output, secondPoint.output);

    // Silence after the reset stays silent (the power stage's coupling filter
    // returns to its rest instead of to an empty state, which would thump at
    // about -42 dBFS), and playing again sounds as from new.
    const auto quiet = play(amp, std::vector<double>(4800, 0.0));
    for (double y : quiet)
        ASSERT_LT(std::fabs(y), 1e-6);
    amp.reset();
    EXPECT_LT(largestDifference(play(amp, in), fresh), 1e-9);
}

TEST(SuperReverbModel, SettlingIsBoundedAndReported)
{
    for (float rate : {44100.0f, 48000.0f, 192000.0f})
    {
        SuperReverb amp(rate);
        EXPECT_TRUE(amp.hasSettled()) << rate;
        EXPECT_GT(amp.getSettlingSamples(), 0) << rate;
        EXPECT_LT(amp.getSettlingSamples(), static_cast<long>(SuperReverb::kMaximumSettlingSeconds * rate / 4.0));
        EXPECT_EQ(amp.sampleRate, rate);
    }
    // A bound too short to settle: reported, and the output stays finite.
    SuperReverb unsettled(kRate, 1e-3);
    EXPECT_FALSE(unsettled.hasSettled());
    // Settling is counted in samples at a quarter of the rate: 48000 * 0.001 / 4 = 12, the whole
    // bound. That is also why the limit in the loop above divides by 4.
    EXPECT_EQ(unsettled.getSettlingSamples(), 12);
    const auto out = play(unsettled, pluck(24000));
    for (double y : out)
        ASSERT_TRUE(std::isfinite(y));
}

TEST(SuperReverbModel, RepeatedPrepareKeepsTheFadeDuration)
{
    SuperReverb amp(44100.0f);
    EXPECT_EQ(amp.getTonestack().getFadeLength(), 441);
    EXPECT_EQ(amp.getPowerAmp().getFadeLength(), 441);
    // The fade lasts 10 ms, 441 samples at 44.1 kHz. At 11025 Hz that is 110.25 samples, so a
    // length rescaled from its own rounded value would come back as 440. The length must be
    // derived afresh from the duration on every prepare().
    for (int i = 0; i < 4; ++i)
    {
        amp.prepare(11025.0f);
        amp.prepare(44100.0f);
    }
    EXPECT_EQ(amp.getTonestack().getFadeLength(), 441);
    EXPECT_EQ(amp.getPowerAmp().getFadeLength(), 441);
    amp.prepare(96000.0f);
    EXPECT_EQ(amp.getTonestack().getFadeLength(), 960);
}
