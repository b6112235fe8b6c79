/*
 * Plays a plucked test signal through whole amp models and compares output, stored state and
 * settings with expected values. The helpers at the top feed a model block by block and flatten a
 * chain's state into a vector of doubles, so that two moments can be compared bit for bit.
 * Settings go in through setParameter, and the tests then read the members they should have
 * reached. Several tests run two models side by side, because rendering advances the state and a
 * used model would no longer match a fresh one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "amps/support/PluckedSignal.h"
#include "amps/uberschall/Uberschall.h"

using PyrixLib::Uberschall;

namespace
{
constexpr float kRate = 48000.0f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Processes the input in consecutive blocks and leaves the model in its advanced state, so a
// second call continues where the first stopped. 1000 samples at the default block size become
// three blocks of 256 and one of 232.
std::vector<double> render(Uberschall& model, const std::vector<double>& in, int block = 256)
{
    std::vector<double> out(in.size(), 0.0);
    for (std::size_t i = 0; i < in.size(); i += static_cast<std::size_t>(block))
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), in.size() - i));
        model.processMono(in.data() + i, out.data() + i, n);
    }
    return out;
}

std::vector<double> plucked(int samples, double peak = 0.5)
{
    return PyrixTest::pluckedSignal(kRate, samples, peak);
}

void append(std::vector<double>& to, const PyrixLib::TriodeOperatingPoint& p)
{
    to.insert(to.end(), {p.gridVoltage, p.cathodeVoltage, p.plateVoltage, p.plateCurrent, p.gridCurrent});
}

template <class W>
void appendWrapper(std::vector<double>& to, const W& wrapper)
{
    for (int s = 0; s < wrapper.getActiveSectionCount(); ++s)
    {
        const auto& section = wrapper.getActiveSection(s);
        // A section of order n has n + 1 history entries, hence the inclusive bound.
        for (int k = 0; k <= section.order; ++k)
            to.insert(to.end(), {section.inputHistory[k], section.outputHistory[k]});
    }
    to.push_back(wrapper.getFadePosition());
}

// Everything the lead chain alone holds.
std::vector<double> leadOnlyState(const Uberschall& m)
{
    // The input triode is left out: both first interstages take it as their source, so it belongs
    // to neither chain alone. Values are copied, which keeps the snapshot unchanged while the
    // model goes on rendering.
    std::vector<double> s;
    append(s, *m.leadTriode2->getState());
    append(s, *m.leadTriode3->getState());
    append(s, m.leadCathodeFollower->getState()->gainTriode);
    append(s, m.leadCathodeFollower->getState()->cathodeFollower);
    s.push_back(m.leadCathodeFollower->getOutputFilter().lastOutput);
    s.insert(s.end(), m.interstage23Lead->structure.state.begin(), m.interstage23Lead->structure.state.end());
    s.insert(s.end(), m.interstage34Lead->structure.state.begin(), m.interstage34Lead->structure.state.end());
    appendWrapper(s, *m.interstage12Lead);
    appendWrapper(s, *m.tonestackLead);
    appendWrapper(s, *m.powerAmpLead);
    return s;
}

std::vector<double> cleanOnlyState(const Uberschall& m)
{
    std::vector<double> s;
    append(s, *m.cleanTriode2->getState());
    s.insert(s.end(), m.interstage12Clean->structure.state.begin(), m.interstage12Clean->structure.state.end());
    appendWrapper(s, *m.tonestackClean);
    appendWrapper(s, *m.powerAmpClean);
    return s;
}
} // namespace

TEST(UberschallModel, FreshModelState)
{
    Uberschall m(kRate);
    EXPECT_EQ(m.parameterCount, 19);
    EXPECT_EQ(m.state, 10);
    EXPECT_EQ(m.forcedState, 10);
    EXPECT_EQ(m.channel, 0);
    EXPECT_EQ(m.outputGain, 0.00075);
    EXPECT_EQ(m.powerStage->getPentodeType(), 1);
    EXPECT_EQ(m.powerStage->getBiasMain(), -45.0);
    EXPECT_EQ(m.powerStage->getBiasPush(), 0.0);
    EXPECT_EQ(m.powerStage->getBiasPull(), 0.0);
    const char* names[19] = {"Status",       "Channel",        "Clean Gain",    "Clean Bass",   "Clean Mids",
                             "Clean Treble", "Clean Presence", "Clean Volume",  "Lead Gain",    "Lead Bass",
                             "Lead Mids",    "Lead Treble",    "Lead Presence", "Lead Volume",  "Lead Shape",
                             "Bias Main",    "Bias Push",      "Bias Pull",     "Pentodes Type"};
    for (int i = 0; i < 19; ++i)
    {
        const float expected = i == 0 ? 1.0f : (i == 1 || i == 14) ? 0.0f : 0.5f;
        EXPECT_EQ(m.parameters[i].index, i);
        EXPECT_STREQ(m.parameters[i].name, names[i]);
        EXPECT_EQ(m.parameters[i].value, expected) << names[i];
        EXPECT_EQ(m.parameters[i].defaultValue, expected) << names[i];
    }
    EXPECT_EQ(m.tonestackLead->getFilter().getParameter(4), 0.0f);
    EXPECT_EQ(m.powerAmpClean->getFilter().getParameter(1), 0.5f);
    EXPECT_EQ(m.powerAmpLead->getFilter().getParameter(1), 0.5f);
}

TEST(UberschallModel, StageImpedancesAndSourceResistances)
{
    Uberschall m(kRate);
    // A plate resistor in parallel with the tube's internal resistance: 180 k and 62.5 k give
    // 180000 * 62500 / 242500 = 46391.7526 ohms. The second lead triode's value fits 100 k in the
    // same way: 100000 * 62500 / 162500 = 38461.5385.
    EXPECT_NEAR(m.inputTriode->getOutputImpedance(), 46391.7526, 1e-4);
    EXPECT_NEAR(m.cleanTriode2->getOutputImpedance(), 46391.7526, 1e-4);
    EXPECT_NEAR(m.leadTriode2->getOutputImpedance(), 38461.5385, 1e-4);
    EXPECT_NEAR(m.leadTriode3->getOutputImpedance(), 67226.0094, 1e-4);
    EXPECT_NEAR(m.leadCathodeFollower->getOutputImpedance(1), 1680.3681, 1e-4);
    // Exact equality, because the impedance of the driving stage has to be handed on unchanged; a
    // filter with another source resistance would model the wrong loading.
    EXPECT_EQ(m.interstage12Clean->sourceResistance, m.inputTriode->getOutputImpedance());
    EXPECT_EQ(m.interstage12Lead->getFilter().sourceResistance, m.inputTriode->getOutputImpedance());
    EXPECT_EQ(m.interstage23Lead->sourceResistance, m.leadTriode2->getOutputImpedance());
    EXPECT_EQ(m.interstage34Lead->sourceResistance, m.leadTriode3->getOutputImpedance());
    EXPECT_EQ(m.inputFilter->sourceResistance, 5000.0);
    EXPECT_EQ(m.tonestackLead->getFilter().sourceResistance, m.leadCathodeFollower->getOutputImpedance(1));
    EXPECT_EQ(m.tonestackClean->getFilter().sourceResistance, m.cleanTriode2->getOutputImpedance());
    EXPECT_EQ(m.powerAmpClean->getFilter().sourceResistance, 70000.0);
    EXPECT_EQ(m.powerAmpLead->getFilter().sourceResistance, 70000.0);
    EXPECT_EQ(m.phaseInverter->getOutputSelector(), 1);
}

TEST(UberschallModel, ChannelDecoding)
{
    struct Case
    {
        float value;
        int channel;
    };
    // Values outside the two chains select the nearest one.
    const Case cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1},  {1.0f, 1},  {1.49f, 1},
                          {1.5f, 1}, {7.0f, 1},  {-0.4f, 0}, {-0.5f, 0}, {-3.0f, 0}};
    for (const auto& c : cases)
    {
        // A new model per value, so the channel left by an earlier case cannot pass for a decoded
        // one. The boundary lies between 0.49 and 0.5.
        Uberschall m(kRate);
        m.setParameter(1, c.value);
        EXPECT_EQ(m.channel, c.channel) << c.value;
    }
    Uberschall m(kRate);
    m.setParameter(1, 1.0f);
    m.setParameter(1, kNaN);
    EXPECT_EQ(m.channel, 1) << "NaN keeps the channel";
}

// A chain selector written past the decoding still renders a chain: the
// nearest, never a block left unwritten.
TEST(UberschallModel, InvalidChannelRendersNearestChain)
{
    const std::vector<double> in = plucked(4096);
    for (int raw : {2, 5, -1})
    {
        Uberschall invalid(kRate), valid(kRate);
        invalid.channel = raw;
        valid.setParameter(1, raw > 1 ? 1.0f : 0.0f);
        EXPECT_EQ(render(invalid, in), render(valid, in)) << raw;
    }
}

TEST(UberschallModel, PentodesTypeDecoding)
{
    struct Case
    {
        float value;
        int type;
    };
    // A small overshoot stays at the nearest end, so 1.2 still gives type 2 and -0.2 gives type 0.
    // Further out, 1.4 and 5 give type 1, as NaN does; 1 is also the type of a fresh model.
    const Case cases[] = {{0.0f, 0},  {0.3f, 0}, {0.5f, 1}, {0.7f, 2}, {1.0f, 2},
                          {-0.2f, 0}, {1.2f, 2}, {1.4f, 1}, {5.0f, 1}, {kNaN, 1}};
    for (const auto& c : cases)
    {
        Uberschall m(kRate);
        m.setParameter(18, c.value);
        EXPECT_EQ(m.powerStage->getPentodeType(), c.type) << c.value;
    }
}

TEST(UberschallModel, StatusBypassesAndCopies)
{
    Uberschall m(kRate);
    // The switch point is 0.5 inclusive: 0.5 keeps state 10, which processes, and 0.49 gives state
    // 11, which copies the input to the output.
    m.setParameter(0, 0.5f);
    EXPECT_EQ(m.state, 10);
    m.setParameter(0, 0.49f);
    EXPECT_EQ(m.state, 11);
    const std::vector<double> in = plucked(1000);
    // Bit-exact comparison, so not even the output gain may touch the bypassed signal.
    EXPECT_EQ(render(m, in), in);
    m.setParameter(0, 1.0f);
    EXPECT_EQ(m.state, 10);
    // NaN ends in bypass here, while on the channel parameter it changes nothing. Starting from
    // state 10 makes the difference visible.
    m.setParameter(0, kNaN);
    EXPECT_EQ(m.state, 11);
}

TEST(UberschallModel, PresenceControls)
{
    Uberschall m(kRate);
    // Lead Presence drives both power amp filters, the clean one included. Clean Presence goes to
    // slot 2 of the clean tonestack instead, and the last two checks make sure that it leaves the
    // power amps at 0.8.
    m.setParameter(12, 0.8f);
    EXPECT_EQ(m.powerAmpLead->getFilter().getParameter(0), 0.8f);
    EXPECT_EQ(m.powerAmpClean->getFilter().getParameter(0), 0.8f);
    m.setParameter(6, 0.1f);
    EXPECT_EQ(m.tonestackClean->getFilter().getParameter(2), 0.1f);
    EXPECT_EQ(m.powerAmpLead->getFilter().getParameter(0), 0.8f);
    EXPECT_EQ(m.powerAmpClean->getFilter().getParameter(0), 0.8f);
}

TEST(UberschallModel, ParametersReachTheirFilters)
{
    Uberschall m(kRate);
    const float x = 0.7f;
    for (int i = 2; i <= 14; ++i)
        m.setParameter(i, x);
    EXPECT_EQ(m.interstage12Clean->getParameter(1), x); // Clean Gain
    EXPECT_EQ(m.interstage12Clean->getParameter(0), x); // Clean Bass
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.tonestackClean->getFilter().getParameter(i), x);
    EXPECT_EQ(m.interstage12Lead->getFilter().getParameter(0), x);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.tonestackLead->getFilter().getParameter(i), x);
    // Together with the values of a fresh model, these settings fit -60 + 30 v for the main bias
    // (0.5 gives -45) and -10 + 20 v for push and pull (1 gives 10, 0.25 gives -5).
    m.setParameter(15, 0.0f);
    m.setParameter(16, 1.0f);
    m.setParameter(17, 0.25f);
    EXPECT_EQ(m.powerStage->getBiasMain(), -60.0);
    EXPECT_EQ(m.powerStage->getBiasPush(), 10.0);
    EXPECT_EQ(m.powerStage->getBiasPull(), -5.0);
    // The bias stands at -60 from the step above and not at its default of -45, so falling back to
    // the default would fail here as well.
    for (const float x : {kNaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        m.setParameter(15, x);
        EXPECT_EQ(m.powerStage->getBiasMain(), -60.0) << "a bias that is not a finite number is ignored: " << x;
    }
}

TEST(UberschallModel, OutOfRangeIndexChangesNothing)
{
    const std::vector<double> in = plucked(8192);
    Uberschall touched(kRate), untouched(kRate);
    // 19 is the first index past the 19 parameters. Comparing outputs also catches a write that
    // lands in a filter or in the power stage.
    for (int index : {19, -1, 100, -1000})
        for (float v : {0.0f, 1.0f, kNaN})
            touched.setParameter(index, v);
    EXPECT_EQ(render(touched, in), render(untouched, in));
}

TEST(UberschallModel, EmptyBlockTouchesNothing)
{
    const std::vector<double> in = plucked(4096);
    Uberschall a(kRate), b(kRate);
    double sentinel[4] = {1.0, 2.0, 3.0, 4.0};
    // Zero and negative sample counts must return before anything is written and before the
    // model's state moves: the later render has to equal that of a model which did not see these
    // calls.
    a.processMono(in.data(), sentinel, 0);
    a.processMono(in.data(), sentinel, -5);
    EXPECT_EQ(sentinel[0], 1.0);
    EXPECT_EQ(sentinel[3], 4.0);
    EXPECT_EQ(render(a, in), render(b, in));
}

TEST(UberschallModel, InPlaceRenderingMatches)
{
    std::vector<double> buffer = plucked(4096);
    Uberschall a(kRate), b(kRate);
    a.setParameter(1, 1.0f);
    b.setParameter(1, 1.0f);
    const std::vector<double> expected = render(b, buffer);
    // Input and output share one buffer, so the model must have read a sample before it overwrites
    // it. 4096 is a multiple of 256, so no shorter last block is needed.
    for (std::size_t i = 0; i < buffer.size(); i += 256)
        a.processMono(buffer.data() + i, buffer.data() + i, 256);
    EXPECT_EQ(buffer, expected);
}

// An input far beyond any signal drives the lead chain's state to infinity
// in the middle of a block: that sample plays 0, the model returns to rest,
// and the rest of the block continues from rest, in place or not, exactly as
// when every sample is its own block.
TEST(UberschallModel, RunawayInsideABlockRecoversAsSampleBySample)
{
    std::vector<double> in = plucked(2048);
    // 300 and 301 are neighbours, which puts the second overload right after the first. In blocks
    // of 100 the samples 300 and 1100 open a block, in blocks of 512 they lie inside one.
    for (const std::size_t at : {300u, 301u, 1100u})
        in[at] = 1e300;
    std::vector<double> expected;
    int64_t expectedRecoveries = 0;
    {
        Uberschall single(kRate);
        single.setParameter(1, 1.0f);
        expected = render(single, in, 1);
        expectedRecoveries = single.getRecoveries();
    }
    // Without recoveries the comparisons below would say nothing about them, so the test stops
    // here if fewer than two happened.
    ASSERT_GE(expectedRecoveries, 2);
    for (const int block : {512, 100})
    {
        Uberschall whole(kRate), inPlace(kRate);
        whole.setParameter(1, 1.0f);
        inPlace.setParameter(1, 1.0f);
        EXPECT_EQ(render(whole, in, block), expected) << block;
        EXPECT_EQ(whole.getRecoveries(), expectedRecoveries) << block;
        std::vector<double> buffer = in;
        for (std::size_t i = 0; i < buffer.size(); i += static_cast<std::size_t>(block))
        {
            const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), buffer.size() - i));
            inPlace.processMono(buffer.data() + i, buffer.data() + i, n);
        }
        EXPECT_EQ(buffer, expected) << block;
    }
}

// The chain not selected is not run at all: its state stays bit-identical
// and it resumes from there.
TEST(UberschallModel, IdleChainKeepsItsState)
{
    const std::vector<double> in = plucked(24000);
    Uberschall m(kRate);
    m.setParameter(1, 1.0f);
    // The lead chain plays first so that its state is away from rest. A chain that was reset while
    // idle would then differ from the snapshot.
    std::vector<double> first(in.begin(), in.begin() + 8000);
    render(m, first);
    const std::vector<double> lead = leadOnlyState(m);
    m.setParameter(1, 0.0f);
    std::vector<double> second(in.begin() + 8000, in.begin() + 16000);
    render(m, second);
    EXPECT_EQ(leadOnlyState(m), lead);
    const std::vector<double> clean = cleanOnlyState(m);
    m.setParameter(1, 1.0f);
    render(m, second);
    EXPECT_EQ(cleanOnlyState(m), clean);
    // Shows that the snapshot does react to a running chain; otherwise the equalities above would
    // prove nothing.
    EXPECT_NE(leadOnlyState(m), lead);
}

// Switching channel is a hard switch between the two chains; the jump it
// causes at the switch stays within the bound of control sweeps, 0.5 (the
// largest measured over switch points every 2048 samples of the plucked
// signal is 0.42, about the lead chain's own largest step at its defaults).
TEST(UberschallModel, ChannelSwitchDuringPlaybackIsBounded)
{
    constexpr double kSwitchStepBound = 0.5;
    const std::vector<double> in = plucked(256 * 188, 0.5);
    for (int first = 0; first < 2; ++first)
    {
        // 2048 is a multiple of the block size 256, so the switch falls on a block start, as the
        // comparison with i below requires. With 48128 samples this gives 23 switch points per
        // direction, the last at 47104.
        for (std::size_t at = 2048; at + 256 < in.size(); at += 2048)
        {
            Uberschall m(kRate);
            m.setParameter(1, static_cast<float>(first));
            std::vector<double> out(in.size());
            for (std::size_t i = 0; i < in.size(); i += 256)
            {
                if (i == at)
                    m.setParameter(1, static_cast<float>(1 - first));
                m.processMono(in.data() + i, out.data() + i, 256);
            }
            const double step = std::fabs(out[at] - out[at - 1]);
            EXPECT_LE(step, kSwitchStepBound) << "from channel " << first << " at " << at;
            for (double y : out)
                ASSERT_TRUE(std::isfinite(y));
        }
    }
}

TEST(UberschallModel, ResetKeepsSettingsAndCoefficients)
{
    Uberschall m(kRate);
    m.setParameter(1, 1.0f);
    m.setParameter(5, 0.9f);
    m.setParameter(0, 0.2f);
    render(m, plucked(2048));
    const auto lead = m.tonestackLead->getFilter();
    double before[16];
    // Entries 0 to 7 hold the interstage's digital denominator and 8 to 14 the tonestack's analog
    // one. Comparing bytes also catches a recomputation that comes out slightly different.
    std::memcpy(before, m.interstage12Clean->digitalDenominator, sizeof(double) * 8);
    std::memcpy(before + 8, m.tonestackClean->getFilter().analogDenominator, sizeof(double) * 7);
    m.reset();
    EXPECT_EQ(m.channel, 1);
    EXPECT_EQ(m.state, 11);
    EXPECT_EQ(m.tonestackClean->getFilter().getParameter(1), 0.9f);
    EXPECT_EQ(std::memcmp(before, m.interstage12Clean->digitalDenominator, sizeof(double) * 8), 0);
    EXPECT_EQ(std::memcmp(before + 8, m.tonestackClean->getFilter().analogDenominator, sizeof(double) * 7), 0);
    (void)lead;
}

// The model settles at construction and reset returns to that state, also
// after the bias moved: silence in gives silence out from the first sample.
TEST(UberschallModel, ResetReturnsToTheSettledState)
{
    const std::vector<double> zeros(24000, 0.0);
    for (int channel = 0; channel < 2; ++channel)
    {
        Uberschall m(kRate);
        m.setParameter(1, static_cast<float>(channel));
        double peak = 0.0;
        for (double y : render(m, zeros))
            peak = std::max(peak, std::fabs(y));
        EXPECT_LT(peak, 1e-9) << "after construction, channel " << channel;

        // Moves the working point before the loud passage: main and push bias change and the
        // pentode type becomes 2. Reset has to settle at this new point, since resting values of
        // the old bias would show up as a transient in the silence.
        m.setParameter(15, 0.9f);
        m.setParameter(16, 0.3f);
        m.setParameter(18, 1.0f);
        render(m, plucked(48000, 1.0));
        m.reset();
        peak = 0.0;
        for (double y : render(m, zeros))
            peak = std::max(peak, std::fabs(y));
        EXPECT_LT(peak, 1e-9) << "after reset, channel " << channel;
    }
}

// Every wrapper fades over 10 ms at whatever rate: ceil(rate / 100) samples,
// without carrying the rounding of earlier rates along.
TEST(UberschallModel, FadeLengthStaysTenMilliseconds)
{
    const auto lengths = [](const Uberschall& m) {
        return std::vector<int>{m.interstage12Lead->getFadeLength(), m.tonestackLead->getFadeLength(),
                                m.tonestackClean->getFadeLength(), m.powerAmpClean->getFadeLength(),
                                m.powerAmpLead->getFadeLength()};
    };
    const auto all = [](int n) { return std::vector<int>(5, n); };
    Uberschall m(11025.0f);
    EXPECT_EQ(lengths(m), all(111));
    // The rates jump up and down and come back to 44100, where the result must be 441 whichever
    // rate came before. 11025 / 100 = 110.25 rounds up to 111 and 22050 / 100 = 220.5 to 221.
    for (float rate : {44100.0f, 11025.0f, 44100.0f, 22050.0f, 44100.0f, 48000.0f, 192000.0f, 44100.0f})
    {
        m.sampleRate = rate;
        m.prepare(rate);
        EXPECT_EQ(lengths(m), all(static_cast<int>(std::ceil(rate / 100.0f)))) << rate;
    }
    // The length must be derived from the rate itself: doubling the 221 samples of 22050 Hz would
    // give 442 instead of 441.
    Uberschall n(22050.0f);
    n.sampleRate = 44100.0f;
    n.prepare(44100.0f);
    EXPECT_EQ(lengths(n), all(441));
}

TEST(UberschallModel, PrepareFollowsTheRate)
{
    Uberschall m(44100.0f);
    double before[8];
    std::memcpy(before, m.interstage12Clean->digitalNumerator, sizeof before);
    m.prepare(44100.0f);
    EXPECT_EQ(std::memcmp(before, m.interstage12Clean->digitalNumerator, sizeof before), 0);
    m.sampleRate = 96000.0f;
    m.prepare(96000.0f);
    EXPECT_EQ(m.interstage12Clean->getSampleRate(), 96000.0f);
    EXPECT_EQ(m.inputFilter->getSampleRate(), 96000.0f);
    EXPECT_EQ(m.tonestackLead->getSampleRate(), 96000.0f);
    EXPECT_EQ(m.powerAmpLead->getFilter().getSampleRate(), 96000.0f);
    // A filter can report the new rate while still holding coefficients of the old one, so the
    // numerator is checked for having changed.
    EXPECT_NE(std::memcmp(before, m.interstage12Clean->digitalNumerator, sizeof before), 0);
}
