// The Plexi 1987 model through its processor interface: parameter table and
// routing, channel and pentode-type decoding, bypass, reset, rate changes and
// the shared model properties of both channels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "amps/plexi1987/Plexi1987.h"
#include "tests/amps/support/AmpModelProperties.h"
#include "tests/amps/support/PluckedSignal.h"

namespace
{
using PyrixLib::Plexi1987;

constexpr float kRate = 48000.0f;
// NaN fails every comparison, so it shows which branch a control's decoding falls into when no
// range test holds.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<double> playing(int samples, float rate = kRate)
{
    return PyrixTest::pluckedSignal(rate, samples, PyrixTest::kPlayingPeak);
}

// One processMono call covers the whole vector and the model keeps its state afterwards, so
// successive calls on the same model continue one signal.
std::vector<double> render(Plexi1987& m, const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    m.processMono(in.data(), out.data(), static_cast<int>(in.size()));
    return out;
}

// An empty vector gives 0. A NaN sample leaves p as it was, because std::max keeps its first
// argument when the comparison fails, so a test that cares about finite output has to assert that
// separately.
double peak(const std::vector<double>& x)
{
    double p = 0.0;
    for (double v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

// The adapter stores a value in the table before it calls setParameter.
void set(Plexi1987& m, int index, float value)
{
    // An index outside the table skips the write, which would land outside the array, but the call
    // below still passes it to the model.
    if (index >= 0 && index < m.parameterCount)
        m.parameters[index].value = value;
    m.setParameter(index, value);
}

// The two channels differ here only in the name and the "Channel" value. Everything else is
// shared, so a bound changed here applies to both test suites.
PyrixTest::AmpModelUnderTest underTest(float channel, const char* name)
{
    PyrixTest::AmpModelUnderTest u;
    u.name = name;
    u.create = [](float rate) { return std::make_unique<Plexi1987>(rate); };
    u.recoveries = PyrixTest::recoveriesOf<Plexi1987>();
    u.setup = {{Plexi1987::kChannel, channel}};
    // Nine of the twelve parameters. "Status", "Channel" and "Pentodes Type" are left out: they
    // decode to discrete states and have no continuous range.
    u.controls = {Plexi1987::kGain,     Plexi1987::kBass,     Plexi1987::kMids,
                  Plexi1987::kTreble,   Plexi1987::kPresence, Plexi1987::kVolume,
                  Plexi1987::kBiasMain, Plexi1987::kBiasPush, Plexi1987::kBiasPull};
    u.parameterCount = Plexi1987::kParameterCount;
    // Bypassed, the +12 dBFS input passes unchanged, hence the default output
    // bound of 4. The power stage clips hard: its own edges reach steps of
    // about 0.44 between samples at the playing level, so the sweep bound
    // stays at the default 0.5 (a coefficient jump at full drive would exceed
    // it).
    u.outputBound = 4.0;
    u.sweepStepBound = 0.5;
    // An unstable pole in both "Gain" networks makes the state run away (the
    // networks reached through the model's read access: the model itself is
    // not const).
    u.destabilise = [](PyrixLib::AudioProcessorLite<double>& model) {
        // The downcast holds because create above builds nothing but Plexi1987 objects.
        auto& amp = static_cast<Plexi1987&>(model);
        // Both networks are changed, so the same hook works whichever channel the setup selected.
        const_cast<PyrixLib::Plexi1987Interstage12Normal&>(amp.getNormalInterstage().getFilter())
            .digitalDenominator[1] = -3.0;
        const_cast<PyrixLib::Plexi1987Interstage12Bright&>(amp.getBrightInterstage().getFilter())
            .digitalDenominator[1] = -3.0;
    };
    return u;
}

PyrixTest::AmpModelUnderTest normalChannel()
{
    return underTest(0.0f, "Plexi 1987 normal");
}
PyrixTest::AmpModelUnderTest brightChannel()
{
    return underTest(1.0f, "Plexi 1987 bright");
}

} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(Plexi1987NormalProperties, normalChannel)
PYRIX_AMP_MODEL_PROPERTY_TESTS(Plexi1987BrightProperties, brightChannel)

namespace
{
TEST(Plexi1987Model, ParameterTableAndDefaults)
{
    Plexi1987 m(kRate);
    // The order is the index order: entry i must be the name of parameter i. EXPECT_STREQ compares
    // the characters, where EXPECT_EQ would compare the pointers.
    const char* names[] = {"Status",   "Channel", "Gain",      "Bass",      "Mids",      "Treble",
                           "Presence", "Volume",  "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"};
    const float values[] = {1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f};
    ASSERT_EQ(m.parameterCount, 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(m.parameters[i].index, i);
        EXPECT_STREQ(m.parameters[i].name, names[i]);
        EXPECT_EQ(m.parameters[i].value, values[i]) << names[i];
        EXPECT_EQ(m.parameters[i].defaultValue, values[i]) << names[i];
    }
    EXPECT_EQ(m.state, Plexi1987::kActiveState);
    EXPECT_EQ(m.getChannel(), 0);
    EXPECT_EQ(m.getPowerStage().getPentodeType(), 0);
    // These are the decoded values of the three bias controls at their default 0.5.
    // ControlsReachTheirNetworks checks ends of the same ranges, such as 1.0 giving a main bias of
    // -30.
    EXPECT_EQ(m.getPowerStage().getBiasMain(), -45.0);
    EXPECT_EQ(m.getPowerStage().getBiasPush(), 0.0);
    EXPECT_EQ(m.getPowerStage().getBiasPull(), 0.0);
    EXPECT_EQ(m.getOutputGain(), 5e-4);
    EXPECT_TRUE(m.hasSettled());
    EXPECT_EQ(m.sampleRate, kRate);
}

TEST(Plexi1987Model, SourceResistancesOfTheNetworks)
{
    Plexi1987 m(kRate);
    // The 100 kOhm plate load in parallel with the triode's 62.5 kOhm comes to about 38461.5 Ohm,
    // and it drives both interstage networks.
    const double stageOutput = 100000.0 * 62500.0 / 162500.0;
    EXPECT_NEAR(m.getNormalInterstage().getFilter().sourceResistance, stageOutput, 1e-6);
    EXPECT_NEAR(m.getBrightInterstage().getFilter().sourceResistance, stageOutput, 1e-6);
    // The expected value is rounded to one decimal, hence a tolerance of half a unit in that
    // place.
    EXPECT_NEAR(m.getTonestack().getFilter().sourceResistance, 1680.4, 0.05);
    EXPECT_EQ(m.getPowerAmp().getFilter().sourceResistance, 50000.0);
}

TEST(Plexi1987Model, ControlsReachTheirNetworks)
{
    Plexi1987 m(kRate);
    // Each row has its own value, so a control wired to the wrong filter parameter can't match by
    // coincidence. The rows are applied to one model in turn.
    const struct
    {
        int index;
        float value;
        bool tonestack;
        int filterParameter;
    } routes[] = {
        {Plexi1987::kBass, 0.1f, true, 0},      {Plexi1987::kMids, 0.2f, true, 1},
        {Plexi1987::kTreble, 0.3f, true, 2},    {Plexi1987::kVolume, 0.4f, true, 3},
        {Plexi1987::kPresence, 0.7f, false, 0},
    };
    for (const auto& r : routes)
    {
        set(m, r.index, r.value);
        // Nothing is rendered between set and this read, so these filters must store a new value
        // at once. "Gain" is not in the list because its networks follow a smoothed target, which
        // GainMovesOnlyTheNetworkThatPlays covers.
        const float stored = r.tonestack ? m.getTonestack().getFilter().getParameter(r.filterParameter)
                                         : m.getPowerAmp().getFilter().getParameter(r.filterParameter);
        EXPECT_EQ(stored, r.value) << m.parameters[r.index].name;
    }
    // "Volume" is the tone stack's, "Presence" the power amp's only parameter.
    EXPECT_EQ(m.getPowerAmp().getFilter().getParameter(0), 0.7f);
    set(m, Plexi1987::kBiasMain, 1.0f);
    set(m, Plexi1987::kBiasPush, 0.0f);
    set(m, Plexi1987::kBiasPull, 1.0f);
    EXPECT_EQ(m.getPowerStage().getBiasMain(), -30.0);
    EXPECT_EQ(m.getPowerStage().getBiasPush(), -10.0);
    EXPECT_EQ(m.getPowerStage().getBiasPull(), 10.0);
}

TEST(Plexi1987Model, ChannelDecoding)
{
    const struct
    {
        float value;
        int channel;
    } cases[] = {{0.0f, 0},
                 {0.49f, 0},
                 {0.5f, 1},
                 {1.0f, 1},
                 // Outside 0..1 the nearest path plays rather than none.
                 {1.5f, 1},
                 {7.0f, 1},
                 {-0.5f, 0},
                 {-3.0f, 0},
                 {kNaN, 0}};
    for (const auto& c : cases)
    {
        // The first call selects the opposite channel, so the value under test has to cause the
        // switch. For 0.49, expected to give channel 0, the model is put on channel 1 first.
        Plexi1987 m(kRate);
        set(m, Plexi1987::kChannel, 1.0f - (c.channel == 1 ? 1.0f : 0.0f));
        set(m, Plexi1987::kChannel, c.value);
        EXPECT_EQ(m.getChannel(), c.channel) << c.value;
        const auto out = render(m, playing(4800));
        EXPECT_GT(peak(out), 1e-4) << "channel value " << c.value << " renders a path";
    }
}

TEST(Plexi1987Model, PentodeTypeDecoding)
{
    const struct
    {
        float value;
        int type;
    } cases[] = {{0.0f, 0},
                 {0.33f, 0},
                 {0.34f, 1},
                 {0.67f, 2},
                 {1.0f, 2},
                 // Values that decode to no type change nothing.
                 {1.34f, 1},
                 {-0.34f, 1},
                 {kNaN, 1}};
    for (const auto& c : cases)
    {
        // Starting from type 1, neither the default nor an end of the range, separates "left
        // unchanged" from "fell back to 0" and "clamped to 2".
        Plexi1987 m(kRate);
        set(m, Plexi1987::kPentodesType, 0.5f);
        ASSERT_EQ(m.getPowerStage().getPentodeType(), 1);
        set(m, Plexi1987::kPentodesType, c.value);
        EXPECT_EQ(m.getPowerStage().getPentodeType(), c.type) << c.value;
    }
}

TEST(Plexi1987Model, StatusBypassesWithoutTouchingTheCircuit)
{
    const auto a = playing(9600);
    // Three consecutive parts of 3200 samples each. Only the middle one is played in bypass.
    const std::vector<double> first(a.begin(), a.begin() + 3200), middle(a.begin() + 3200, a.begin() + 6400),
        last(a.begin() + 6400, a.end());
    Plexi1987 bypassed(kRate);
    Plexi1987 reference(kRate);
    render(bypassed, first);
    render(reference, first);
    set(bypassed, Plexi1987::kStatus, 0.49f);
    EXPECT_EQ(bypassed.state, Plexi1987::kBypassedState);
    // Exact equality: bypass must hand the samples through with no gain and no rounding.
    EXPECT_EQ(render(bypassed, middle), middle);
    set(bypassed, Plexi1987::kStatus, 1.0f);
    // The reference never receives the middle part. The outputs can match only if bypass left the
    // circuit's state where the first part ended.
    EXPECT_EQ(render(bypassed, last), render(reference, last));
    set(bypassed, Plexi1987::kStatus, kNaN);
    EXPECT_EQ(bypassed.state, Plexi1987::kBypassedState);
}

TEST(Plexi1987Model, UnknownIndicesAndUnchangedValuesChangeNothing)
{
    const auto in = playing(9600);
    Plexi1987 reference(kRate);
    Plexi1987 poked(kRate);
    // Valid indices run from 0 to 11, so 12 is the first one past the end.
    poked.setParameter(12, 0.9f);
    poked.setParameter(-1, 0.9f);
    poked.setParameter(1000, kNaN);
    // Presence at the value it already has queues no new coefficient set.
    set(poked, Plexi1987::kPresence, 0.5f);
    EXPECT_EQ(render(poked, in), render(reference, in));
}

TEST(Plexi1987Model, NoSamplesMeansNothingWritten)
{
    Plexi1987 m(kRate);
    double in[4] = {0.1, 0.2, 0.3, 0.4};
    // The value 7 does not occur in the input and is not zero, so copied samples and a cleared
    // buffer would both show.
    double out[4] = {7.0, 7.0, 7.0, 7.0};
    m.processMono(in, out, 0);
    m.processMono(in, out, -3);
    for (double v : out)
        EXPECT_EQ(v, 7.0);
}

TEST(Plexi1987Model, InPlaceEqualsSeparateBuffers)
{
    const auto in = playing(4800);
    Plexi1987 separate(kRate);
    Plexi1987 inPlace(kRate);
    const auto expected = render(separate, in);
    std::vector<double> buffer = in;
    // Input and output are the same memory here, so an input sample must be read before its output
    // is written over it.
    inPlace.processMono(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(buffer, expected);
}

TEST(Plexi1987Model, ResetReturnsTheInputStagesToTheSettledOperatingPoints)
{
    Plexi1987 m(kRate);
    // Copied before any signal plays, since these are the values that reset has to bring back.
    const auto normalRest = m.getNormalInputStage().getOperatingPoint();
    const auto brightRest = m.getBrightInputStage().getOperatingPoint();
    // Settled, not the solver's initial guesses.
    EXPECT_NE(normalRest.plate, 300.0);
    EXPECT_NE(normalRest.cathode, 2.0);
    EXPECT_GT(normalRest.plate, 100.0);
    EXPECT_LT(normalRest.plate, 225.0);
    // Each channel plays once, so both input stages have been moved off their rest points before
    // the reset.
    render(m, playing(4800));
    set(m, Plexi1987::kChannel, 1.0f);
    render(m, playing(4800));
    m.reset();
    // Both stages are checked although only the bright one is selected: reset must also reach the
    // path that is not playing.
    for (const auto& [stage, rest] :
         {std::pair{&m.getNormalInputStage(), normalRest}, std::pair{&m.getBrightInputStage(), brightRest}})
    {
        const auto v = stage->getNodeVoltages();
        EXPECT_EQ(v.grid, rest.grid);
        EXPECT_EQ(v.plate, rest.plate);
        EXPECT_EQ(v.cathode, rest.cathode);
        EXPECT_EQ(v.output, rest.output);
    }
    // Reset clears the circuit's state but keeps the control settings.
    EXPECT_EQ(m.getChannel(), 1);
}

TEST(Plexi1987Model, ResetAfterABiasChangeIsSilent)
{
    Plexi1987 m(kRate);
    set(m, Plexi1987::kBiasMain, 0.9f);
    set(m, Plexi1987::kBiasPull, 0.2f);
    set(m, Plexi1987::kPentodesType, 1.0f);
    // One second of signal moves the state well away from rest under the changed biases. After the
    // reset, an operating point that still belonged to the old biases would be heard as a
    // transient in the zeros rendered below.
    render(m, playing(48000));
    m.reset();
    const auto out = render(m, std::vector<double>(24000, 0.0));
    // The added 1e-300 keeps the logarithm finite when the output is exactly zero. The limit of
    // -120 dB is a peak of one millionth.
    EXPECT_LT(20.0 * std::log10(peak(out) + 1e-300), -120.0);
}

TEST(Plexi1987Model, UnselectedPathKeepsItsState)
{
    Plexi1987 m(kRate);
    render(m, playing(4800));
    const auto normalBefore = m.getNormalInputStage().getNodeVoltages();
    set(m, Plexi1987::kChannel, 1.0f);
    render(m, playing(4800));
    const auto normalAfter = m.getNormalInputStage().getNodeVoltages();
    // Exact equality shows that the normal stage is not run at all while the bright channel plays,
    // not even with silence.
    EXPECT_EQ(normalBefore.plate, normalAfter.plate);
    EXPECT_EQ(normalBefore.output, normalAfter.output);
    // This confirms that the second render really went through the bright stage, without which the
    // equalities above would prove little.
    EXPECT_NE(m.getBrightInputStage().getNodeVoltages().plate, m.getBrightInputStage().getOperatingPoint().plate);
}

TEST(Plexi1987Model, GainMovesOnlyTheNetworkThatPlays)
{
    Plexi1987 m(kRate);
    set(m, Plexi1987::kGain, 0.9f);
    // Both networks take the new target at once. The filter itself moves only while its channel is
    // processing, so the bright one keeps 0.5 and stays marked as smoothing until it plays.
    EXPECT_EQ(m.getNormalInterstage().getTarget(0), 0.9f);
    EXPECT_EQ(m.getBrightInterstage().getTarget(0), 0.9f);
    render(m, playing(2400));
    // After 2400 samples, 50 ms, the smoothed value has covered most of the way from 0.5 to 0.9.
    EXPECT_GT(m.getNormalInterstage().getFilter().getParameter(0), 0.8f);
    EXPECT_EQ(m.getBrightInterstage().getFilter().getParameter(0), 0.5f);
    EXPECT_TRUE(m.getBrightInterstage().isSmoothing());
    // A NaN gain counts as the pot's top and does not stick in the smoother.
    set(m, Plexi1987::kGain, kNaN);
    render(m, playing(2400));
    set(m, Plexi1987::kGain, 0.2f);
    render(m, playing(9600));
    // 9600 samples give the smoother 200 ms to come down. If NaN had entered its state, no later
    // target could bring it back to a number.
    EXPECT_NEAR(m.getNormalInterstage().getFilter().getParameter(0), 0.2f, 0.002f);
}

TEST(Plexi1987Model, FadeLengthFollowsTheRateWithoutCreeping)
{
    Plexi1987 m(44100.0f);
    // The fade lasts 10 ms: 0.01 x 44100 = 441 samples.
    EXPECT_EQ(m.getTonestack().getFadeLength(), 441);
    EXPECT_EQ(m.getPowerAmp().getFadeLength(), 441);
    // The rate keeps returning to 44100, and the last step repeats it. A length scaled from its
    // previous value, not computed from the rate, could drift by rounding along this path.
    const struct
    {
        float rate;
        int length;
    } steps[] = {{48000.0f, 480}, {44100.0f, 441}, {88200.0f, 882}, {44100.0f, 441},
                 {96000.0f, 960}, {44100.0f, 441}, {44100.0f, 441}};
    for (const auto& s : steps)
    {
        m.sampleRate = s.rate;
        m.prepare(s.rate);
        EXPECT_EQ(m.getTonestack().getFadeLength(), s.length) << s.rate;
        EXPECT_EQ(m.getPowerAmp().getFadeLength(), s.length) << s.rate;
        EXPECT_EQ(m.getTonestack().getFilter().getSampleRate(), s.rate);
    }
}

TEST(Plexi1987Model, SettlingIsBoundedAndReportsWhenItStopsShort)
{
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        Plexi1987 m(rate);
        EXPECT_TRUE(m.hasSettled()) << rate;
        // The settling limit is one iteration per four samples of the allowed time. The extra
        // factor 0.25 demands that the model settles within a quarter of that limit.
        EXPECT_LT(m.getSettlingIterations(),
                  static_cast<int64_t>(Plexi1987::kMaximumSettlingSeconds * rate * 0.25 / 4.0))
            << rate;
    }
    // A bound far too short for the circuit: reported, and still finite and
    // bounded output.
    Plexi1987 cut(kRate, 0.001);
    EXPECT_FALSE(cut.hasSettled());
    // The limit was reached exactly: 0.001 s x 48000 / 4 = 12 iterations.
    EXPECT_EQ(cut.getSettlingIterations(), 12);
    const auto out = render(cut, PyrixTest::pluckedSignal(kRate, 24000, 4.0));
    // Checked before the peak, because peak passes over NaN samples.
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(peak(out), 0.5);
}
} // namespace
