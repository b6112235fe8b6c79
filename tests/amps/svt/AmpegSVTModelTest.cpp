// The bass amp model: construction state, parameter decoding, reset, the
// block routine and the mended faults.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "amps/svt/AmpegSVT.h"
#include "tests/amps/support/ModelTestHelpers.h"
#include "tests/amps/support/PluckedSignal.h"

namespace
{
using PyrixLib::AmpegSVT;
using PyrixTest::peakOf;
using PyrixTest::play;
using PyrixTest::setAsAdapter;

// The largest float below v, used to show that a switch at v includes v itself and nothing under
// it.
float nextBelow(float v)
{
    return std::nextafter(v, -std::numeric_limits<float>::infinity());
}

// Covers the decoded gains and the reciprocal limits, where a division by zero would show up as
// infinity.
bool allFinite(const AmpegSVT& m)
{
    const double values[] = {m.satLimitHigh,       m.satLimitLow,     m.satInverseLimitHigh, m.satInverseLimitLow,
                             m.satThresholdHigh,   m.satThresholdLow, m.satOutputGain,       m.triodeDrive,
                             m.triodeDriveInverse, m.volume,          m.ultraHighFactor,     m.ultraLowFactor,
                             m.modeFactor,         m.outputGain};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

TEST(AmpegSVTModel, ConstructionState)
{
    AmpegSVT m(48000.0f);
    const char* names[] = {"Status",   "Channel",   "Ch1 Mode",     "Ch1 Gain",   "Ch1 Ultra Low", "Ch1 Ultra High",
                           "Ch1 Bass", "Ch1 Mids",  "Ch1 MidRange", "Ch1 Treble", "Ch1 Volume",    "Saturation",
                           "Balance",  "Bias Main", "Bias Push",    "Bias Pull",  "Pentodes Type"};
    ASSERT_EQ(m.parameterCount, 17);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(m.parameters[i].index, i);
        EXPECT_STREQ(m.parameters[i].name, names[i]);
        // Status starts on, the channel and the mode and ultra switches start at 0, and every
        // other control starts at its midpoint.
        const float expected = i == 0 ? 1.0f : (i == 1 || i == 2 || i == 4 || i == 5) ? 0.0f : 0.5f;
        EXPECT_EQ(m.parameters[i].value, expected) << i;
        EXPECT_EQ(m.parameters[i].defaultValue, expected) << i;
    }
    // State 10 renders and 11 bypasses, as the status test below shows.
    EXPECT_EQ(m.state, 10);
    EXPECT_EQ(m.channel, 0);
    // The decoded members must already match the records above: mode 0 means a drive of 2.5 with
    // its reciprocal 0.4, and saturation 0.5 means a limit of 10 with its reciprocal 0.1.
    EXPECT_EQ(m.triodeDrive, 2.5);
    EXPECT_EQ(m.triodeDriveInverse, 0.4);
    EXPECT_EQ(m.modeFactor, 0.45);
    EXPECT_EQ(m.ultraLowFactor, 1.0);
    EXPECT_EQ(m.ultraHighFactor, 1.75);
    EXPECT_EQ(m.volume, 0.5);
    EXPECT_EQ(m.satLimitHigh, 10.0);
    EXPECT_EQ(m.satLimitLow, -10.0);
    EXPECT_EQ(m.satInverseLimitHigh, 0.1);
    EXPECT_EQ(m.satThresholdHigh, 1.5);
    EXPECT_EQ(m.satThresholdLow, -1.5);
    EXPECT_EQ(m.outputGain, 0.001);
    EXPECT_EQ(m.ultraLowFilter.gain, 1.0f);
    EXPECT_EQ(m.ultraLowFilter.sampleRate, 48000.0f);
    EXPECT_EQ(m.powerStage->getPentodeType(), 1);
    // The midpoint of the main bias range, -60 to -30 V; push and pull are offsets that are 0 at
    // their midpoints.
    EXPECT_EQ(m.powerStage->getBiasMain(), -45.0);
    EXPECT_EQ(m.powerStage->getBiasPush(), 0.0);
    EXPECT_EQ(m.powerStage->getBiasPull(), 0.0);
    EXPECT_EQ(m.powerAmpFilterA->getParameter(0), 0.5f);
    EXPECT_EQ(m.powerAmpFilterB->getParameter(0), 0.5f);
    EXPECT_EQ(m.inputFilter->sourceResistance, 5000.0);
    EXPECT_NEAR(m.interstageFilter->getFilter().sourceResistance, 2794.52, 0.01);
    EXPECT_NEAR(m.toneStackFilter->getFilter().sourceResistance, 38238.30, 0.01);
    EXPECT_EQ(m.interstageFilter->getFilter().getParameter(1), 0.0f);
    EXPECT_EQ(m.toneStackFilter->getFilter().getParameter(0), 0.5f);
    // Output curves exist for the three types that the parameter can select, and not for the other
    // four.
    for (int type = 0; type < 3; ++type)
        EXPECT_TRUE(m.powerStage->getStages(type)->hasOutputCurves()) << type;
    for (int type = 3; type < 7; ++type)
        EXPECT_FALSE(m.powerStage->getStages(type)->hasOutputCurves()) << type;
}

TEST(AmpegSVTModel, OutputEqualiserIsDesignedForTheConstructionRate)
{
    for (float rate : {48000.0f, 96000.0f, 192000.0f})
    {
        AmpegSVT m(rate);
        ASSERT_EQ(m.outputEq.size(), 2);
        // The expected filters are built separately with the same arguments, so their coefficients
        // must match bit for bit. A filter still designed for another rate would differ.
        const PyrixLib::VicanekFilter<double> low(3, 400.0f, 4.2f, 2.1877615f, rate);
        const PyrixLib::VicanekFilter<double> high(3, 1775.0f, 0.8f, 0.35481340f, rate);
        for (const auto& [actual, expected] : {std::pair{&m.outputEq[0], &low}, std::pair{&m.outputEq[1], &high}})
        {
            EXPECT_EQ(actual->sampleRate, rate);
            EXPECT_EQ(actual->gain, expected->gain);
            EXPECT_EQ(actual->b0, expected->b0);
            EXPECT_EQ(actual->a1, expected->a1);
            EXPECT_EQ(actual->a2, expected->a2);
        }
    }
}

TEST(AmpegSVTModel, DecodesItsParameters)
{
    AmpegSVT m(48000.0f);
    struct Case
    {
        int index;
        float value;
        // A pointer to member lets one table check different decoded fields, and one parameter may
        // appear once for each field it sets.
        double AmpegSVT::*member;
        double expected;
    };
    // The cases run in order on one model. Ultra low has three positions split at thirds, with
    // 0.65 in the middle one: 1.0f / 3.0f rounds to just above a third and lands there, while
    // 0.3333333f is just below and stays in the first. The volume expects the float's exact value,
    // since 0.3f is not the double 0.3. Saturation 0.25 halves the limit to 5, and the threshold
    // is 0.15 of that, 0.75.
    const Case cases[] = {
        {AmpegSVT::modeParameter, 0.5f, &AmpegSVT::triodeDrive, 3.5},
        {AmpegSVT::modeParameter, 0.5f, &AmpegSVT::triodeDriveInverse, 1.0 / 3.5},
        {AmpegSVT::modeParameter, 0.5f, &AmpegSVT::modeFactor, 1.0},
        {AmpegSVT::modeParameter, nextBelow(0.5f), &AmpegSVT::triodeDrive, 2.5},
        {AmpegSVT::modeParameter, nextBelow(0.5f), &AmpegSVT::modeFactor, 0.45},
        {AmpegSVT::ultraLowParameter, 0.33f, &AmpegSVT::ultraLowFactor, 1.0},
        {AmpegSVT::ultraLowParameter, 0.34f, &AmpegSVT::ultraLowFactor, 0.65},
        {AmpegSVT::ultraLowParameter, 0.66f, &AmpegSVT::ultraLowFactor, 0.65},
        {AmpegSVT::ultraLowParameter, 0.67f, &AmpegSVT::ultraLowFactor, 1.0},
        {AmpegSVT::ultraLowParameter, 1.0f / 3.0f, &AmpegSVT::ultraLowFactor, 0.65},
        {AmpegSVT::ultraLowParameter, 0.3333333f, &AmpegSVT::ultraLowFactor, 1.0},
        {AmpegSVT::ultraHighParameter, 0.0f, &AmpegSVT::ultraHighFactor, 1.75},
        {AmpegSVT::ultraHighParameter, 1.0f, &AmpegSVT::ultraHighFactor, 1.0},
        {AmpegSVT::volumeParameter, 0.3f, &AmpegSVT::volume, static_cast<double>(0.3f)},
        {AmpegSVT::saturationParameter, 0.5f, &AmpegSVT::satLimitHigh, 10.0},
        {AmpegSVT::saturationParameter, 0.5f, &AmpegSVT::satInverseLimitLow, -0.1},
        {AmpegSVT::saturationParameter, 0.25f, &AmpegSVT::satThresholdLow, -0.75},
    };
    for (const Case& c : cases)
    {
        setAsAdapter(m, c.index, c.value);
        EXPECT_DOUBLE_EQ(m.*c.member, c.expected) << "parameter " << c.index << " = " << c.value;
    }

    // Ultra low boost: +3 dB only in position 2.
    setAsAdapter(m, AmpegSVT::ultraLowParameter, 1.0f);
    // 10^0.15 is about 1.41, or 3 dB. The first and last positions share the factor 1.0, so this
    // gain is what tells them apart.
    EXPECT_EQ(m.ultraLowFilter.gain, std::pow(10.0f, 0.15f));
    setAsAdapter(m, AmpegSVT::ultraLowParameter, 0.5f);
    EXPECT_EQ(m.ultraLowFilter.gain, 1.0f);

    // Channel: a choice of two.
    for (auto [value, channel] : {std::pair{0.49f, 0}, std::pair{0.5f, 1}, std::pair{1.0f, 1}, std::pair{1.6f, 2}})
    {
        setAsAdapter(m, AmpegSVT::channelParameter, value);
        // The top value 1.0 still means the second choice. A value beyond the range gives 2, and
        // rendering with such values is tested separately below.
        EXPECT_EQ(m.channel, channel) << value;
    }

    // Bias volts.
    for (auto [value, volts] : {std::pair{0.0f, -60.0}, std::pair{0.5f, -45.0}, std::pair{1.0f, -30.0}})
    {
        setAsAdapter(m, AmpegSVT::biasMainParameter, value);
        // The three points lie on the line -60 + 30 * value.
        EXPECT_EQ(m.powerStage->getBiasMain(), volts);
    }
    setAsAdapter(m, AmpegSVT::biasPushParameter, 0.0f);
    // Push and pull each span -10 to 10 V around the main bias; one end of each is checked.
    EXPECT_EQ(m.powerStage->getBiasPush(), -10.0);
    setAsAdapter(m, AmpegSVT::biasPullParameter, 1.0f);
    EXPECT_EQ(m.powerStage->getBiasPull(), 10.0);

    // Pentode type: a choice of three; values outside keep the type.
    for (auto [value, type] : {std::pair{0.33f, 0}, std::pair{0.34f, 1}, std::pair{1.0f, 2}, std::pair{-0.5f, 2},
                               std::pair{0.0f, 0}, std::pair{1.4f, 0}})
    {
        // The order matters: -0.5 must keep the 2 set just before it, and 1.4 must keep the 0. The
        // valid 0.0 between them makes the two kept types differ.
        setAsAdapter(m, AmpegSVT::pentodesTypeParameter, value);
        EXPECT_EQ(m.powerStage->getPentodeType(), type) << value;
    }

    // Balance reaches both power-amp filters.
    setAsAdapter(m, AmpegSVT::balanceParameter, 0.8f);
    EXPECT_EQ(m.powerAmpFilterB->getParameter(0), 0.8f);
    // Only B's parameter is read directly; A is checked through a coefficient that must equal B's
    // after the same change.
    EXPECT_EQ(m.powerAmpFilterA->analogDenominator[1], m.powerAmpFilterB->analogDenominator[1]);
}

TEST(AmpegSVTModel, StatusSwitchesBetweenRenderingAndBypass)
{
    AmpegSVT m(48000.0f);
    std::vector<double> in = PyrixTest::pluckedSignal(48000.0, 256, 0.5);
    setAsAdapter(m, AmpegSVT::statusParameter, 0.49f);
    EXPECT_EQ(m.state, 11);
    // Bypass must copy the input exactly, so the vectors are compared without a tolerance.
    EXPECT_EQ(play(m, in), in);
    // Switching off twice must leave the state at 11, so the status is a level and not a toggle.
    setAsAdapter(m, AmpegSVT::statusParameter, 0.49f);
    EXPECT_EQ(m.state, 11);
    setAsAdapter(m, AmpegSVT::statusParameter, 0.5f);
    EXPECT_EQ(m.state, 10);
    EXPECT_NE(play(m, in), in);
}

TEST(AmpegSVTModel, OutOfRangeIndexAndNonFiniteValuesChangeNothing)
{
    AmpegSVT m(48000.0f);
    AmpegSVT reference(48000.0f);
    for (int index : {-1, 17, 1000})
        m.setParameter(index, 0.9f);
    for (int index = 0; index < 17; ++index)
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()})
            m.setParameter(index, bad);
    EXPECT_TRUE(allFinite(m));
    const std::vector<double> in = PyrixTest::pluckedSignal(48000.0, 4800, 0.5);
    // The untouched reference model makes the check complete: any hidden change to a filter or
    // stage would show as a differing sample.
    EXPECT_EQ(play(m, in), play(reference, in));
}

TEST(AmpegSVTModel, SoftClipperCurve)
{
    AmpegSVT m(48000.0f);
    struct Point
    {
        double in, out;
    };
    // At limit 10 and threshold 1.5 the points above the knee lie on (x - 0.225) / (0.7 + 0.1 x):
    // 2 gives 1.775 / 0.9 and 10 gives 9.775 / 1.7 = 5.75. The curve tends to 10, and negative
    // input mirrors it.
    for (const Point& p : {Point{1.0, 1.0}, Point{1.5, 1.5}, Point{2.0, 1.775 / 0.9}, Point{-2.0, -1.775 / 0.9},
                           Point{10.0, 5.75}, Point{100.0, 99.775 / 10.7}})
        EXPECT_NEAR(m.saturate(p.in), p.out, 1e-12) << p.in;
    // Continuous in value and slope at the knee.
    const double h = 1e-7;
    // So close to the knee the curvature adds only about 1e-15, so the tolerance would catch a
    // jump or a slope that differs from 1 by more than about 1e-5.
    EXPECT_NEAR(m.saturate(1.5 + h), 1.5 + h, 1e-12);
}

TEST(AmpegSVTModel, SaturationZeroSilencesTheCircuitWithFiniteState)
{
    AmpegSVT m(48000.0f);
    // Limit 0 is the critical case, since its reciprocal would be infinite; the stored fields must
    // stay finite and the curve must return 0 for every input.
    setAsAdapter(m, AmpegSVT::saturationParameter, 0.0f);
    EXPECT_TRUE(allFinite(m));
    for (double e : {-1e6, -1.0, 0.0, 1e-9, 1.0, 1e6})
        EXPECT_EQ(m.saturate(e), 0.0) << e;
    const auto out = play(m, PyrixTest::pluckedSignal(48000.0, 24000, 1.0));
    // The clipper gives exact zeros, but the whole chain is only held to a tiny residue.
    EXPECT_LT(peakOf(out), 1e-12);
    // Back to a playing limit.
    setAsAdapter(m, AmpegSVT::saturationParameter, 0.5f);
    // The same point as in the curve test, proving that the zero limit left nothing behind in the
    // decoded fields.
    EXPECT_NEAR(m.saturate(2.0), 1.775 / 0.9, 1e-12);
    // A negative limit would put a pole into the curve: it counts as 0.
    setAsAdapter(m, AmpegSVT::saturationParameter, -0.5f);
    EXPECT_TRUE(allFinite(m));
    EXPECT_EQ(m.saturate(7.0), 0.0);
}

TEST(AmpegSVTModel, EveryChannelValueRendersTheModelledChannel)
{
    const std::vector<double> in = PyrixTest::pluckedSignal(48000.0, 4800, 0.5);
    AmpegSVT first(48000.0f);
    const auto expected = play(first, in);
    for (float value : {1.0f, 1.6f, -3.0f})
    {
        // A fresh model for each value keeps the filter state of one run out of the next, so exact
        // equality can be asked for.
        AmpegSVT m(48000.0f);
        setAsAdapter(m, AmpegSVT::channelParameter, value);
        // The filler value exposes any sample the block routine fails to write, which a zeroed
        // buffer could hide.
        std::vector<double> out(in.size(), 123.0);
        m.processMono(in.data(), out.data(), static_cast<int>(in.size()));
        EXPECT_EQ(out, expected) << value;
    }
}

TEST(AmpegSVTModel, ModeSkipsTheOutputEqualiserFromTheRecord)
{
    const std::vector<double> in = PyrixTest::pluckedSignal(48000.0, 4800, 0.5);
    AmpegSVT a(48000.0f);
    AmpegSVT b(48000.0f);
    setAsAdapter(a, AmpegSVT::modeParameter, 0.5f);
    b.setParameter(AmpegSVT::modeParameter, 0.5f); // record left at 0: the equaliser still runs
    // Both models have decoded the same mode, so the difference can come only from the record,
    // which is read while rendering.
    EXPECT_NE(play(a, in), play(b, in));
}

TEST(AmpegSVTModel, EmptyBlockTouchesNothing)
{
    AmpegSVT m(48000.0f);
    double in[1] = {1.0};
    double out[1] = {7.0};
    m.processMono(in, out, 0);
    EXPECT_EQ(out[0], 7.0);
    // With a count of 0 the pointers must not be read, so null is accepted.
    m.processMono(nullptr, nullptr, 0);
}

TEST(AmpegSVTModel, ResetReturnsToTheSettledState)
{
    AmpegSVT m(48000.0f);
    // Unequal push and pull biases move the resting point away from balance, so reset has to
    // settle at the current bias and not at the default one.
    setAsAdapter(m, AmpegSVT::biasPushParameter, 0.8f);
    setAsAdapter(m, AmpegSVT::biasPullParameter, 0.3f);
    setAsAdapter(m, AmpegSVT::bassParameter, 0.9f);
    play(m, PyrixTest::pluckedSignal(48000.0, 48000, 1.0));
    // This coefficient follows the bass control. Comparing it across reset shows that reset clears
    // the signal state but keeps the settings.
    const double bass = m.toneStackFilter->getFilter().analogNumerator[2];
    m.reset();
    EXPECT_EQ(m.toneStackFilter->getFilter().analogNumerator[2], bass);
    const auto out = play(m, std::vector<double>(24000, 0.0));
    // The peak is taken from the first sample on, so even a short settling transient after reset
    // would fail.
    EXPECT_LT(peakOf(out), 1e-9);
}

TEST(AmpegSVTModel, BalanceBelowTheStableRangeStaysBounded)
{
    AmpegSVT m(48000.0f);
    setAsAdapter(m, AmpegSVT::balanceParameter, 0.0f);
    const auto out = play(m, PyrixTest::pluckedSignal(48000.0, 96000, 1.0));
    // Finiteness needs its own loop, because peakOf skips NaN: std::max keeps the old peak when
    // the comparison with NaN is false.
    for (double y : out)
        ASSERT_TRUE(std::isfinite(y));
    // The bound applies to the second half of the two seconds, after the start has passed.
    EXPECT_LT(peakOf(out, 48000), 4.0);
}

TEST(AmpegSVTModel, PrepareFollowsTheRateAndKeepsTenMillisecondFades)
{
    AmpegSVT m(44100.0f);
    // The rates go up and down on one instance, so lengths and coefficients kept from an earlier
    // rate would show.
    for (float rate : {48000.0f, 96000.0f, 44100.0f, 192000.0f, 88200.0f, 176400.0f, 48000.0f})
    {
        // The public sampleRate field is set along with the prepare call, so both carry the same
        // rate.
        m.sampleRate = rate;
        m.prepare(rate);
        // Ten milliseconds is a hundredth of the rate: 441 samples at 44100 Hz and 1920 at 192000
        // Hz.
        const int tenMs = static_cast<int>(std::ceil(rate / 100.0f));
        EXPECT_EQ(m.interstageFilter->getFadeLength(), tenMs) << rate;
        EXPECT_EQ(m.midControlFilter->getFadeLength(), tenMs) << rate;
        EXPECT_EQ(m.toneStackFilter->getFadeLength(), tenMs) << rate;
        EXPECT_EQ(m.inputFilter->getSampleRate(), rate);
        EXPECT_EQ(m.powerAmpFilterB->getSampleRate(), rate);
        EXPECT_EQ(m.outputEq[1].sampleRate, rate);
        EXPECT_EQ(m.ultraLowFilter.sampleRate, rate);
    }
    // Zero and NaN are ignored, so the last valid rate of the loop, 48000, stays in force.
    m.prepare(0.0f);
    m.prepare(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m.inputFilter->getSampleRate(), 48000.0f);
}

TEST(AmpegSVTModel, PowerStageRestsAtThePentodeCurvesQuiescentPoint)
{
    AmpegSVT m(48000.0f);
    const auto* type0 = m.powerStage->getStages(0);
    // -45 is the main bias of a new model. The two tubes have different curves, so they rest about
    // 21 apart at the same bias.
    EXPECT_NEAR(type0->getTubeA().getOutputCurve()->evaluate(-45.0), 388.18, 0.01);
    EXPECT_NEAR(type0->getTubeB().getOutputCurve()->evaluate(-45.0), 409.51, 0.01);
    const auto* type2 = m.powerStage->getStages(2);
    // Type 2 is read straight from its stages at a colder bias, without selecting it, so the
    // model's current type and bias play no part.
    EXPECT_NEAR(type2->getTubeA().getOutputCurve()->evaluate(-57.0), 303.81, 0.01);
    EXPECT_NEAR(type2->getTubeB().getOutputCurve()->evaluate(-57.0), 330.58, 0.01);
}
} // namespace
