#include "amps/ts999/TS999.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "tests/amps/support/AmpModelProperties.h"
#include "tests/amps/support/ModelTestHelpers.h"
#include "tests/amps/support/NodalNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

using namespace PyrixLib;
using PyrixTest::play;

namespace
{
constexpr double kRate = 48000.0;

// The exact quiescent emitter voltage of both buffers: the junction current
// Is (exp((4.5 - u) k) - 1) equals the emitter resistor's u / 10 kΩ.
double exactQuiescentEmitter()
{
    double lo = 3.0, hi = 4.5;
    for (int i = 0; i < 200; ++i)
    {
        const double u = 0.5 * (lo + hi);
        const double f = 6.7e-15 * (std::exp((4.5 - u) * 38.7596899) - 1.0) - u / 10000.0;
        (f > 0.0 ? lo : hi) = u;
    }
    return 0.5 * (lo + hi);
}

std::vector<double> sine(double amplitude, double hz, double rate, int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
    return x;
}

// Amplitude of harmonic h of f0 over the last `periods` whole periods.
double harmonic(const std::vector<double>& y, double f0, double rate, int h, int periods)
{
    const int length = static_cast<int>(std::lround(periods * rate / f0));
    const int start = static_cast<int>(y.size()) - length;
    std::complex<double> sum = 0.0;
    for (int i = 0; i < length; ++i)
        sum += y[start + i] * std::polar(1.0, -2.0 * M_PI * h * f0 * i / rate);
    return 2.0 * std::abs(sum) / length;
}

double steadyGainDb(TS999& pedal, double amplitude, double hz)
{
    const auto y = play(pedal, sine(amplitude, hz, kRate, static_cast<int>(kRate)));
    return 20.0 * std::log10(harmonic(y, hz, kRate, 1, 20) / amplitude);
}

PyrixTest::AmpModelUnderTest pedalUnderTest()
{
    PyrixTest::AmpModelUnderTest m;
    m.name = "TS999";
    m.create = [](float rate) { return std::make_unique<TS999>(rate); };
    m.recoveries = PyrixTest::recoveriesOf<TS999>();
    m.controls = {1, 2, 3};
    m.parameterCount = TS999::kParameterCount;
    // Both buffers start at their rest point: silence in is silence out.
    m.silenceDb = -200.0;
    // The non-inverting clipper passes its input on top of the diode drop, so
    // a +12 dBFS (4 V) input leaves at a little over 4 V.
    m.outputBound = 6.0;
    return m;
}

std::unique_ptr<TS999> settledPedal(std::initializer_list<std::pair<int, float>> settings)
{
    auto pedal = std::make_unique<TS999>(static_cast<float>(kRate));
    for (const auto& [index, value] : settings)
        pedal->setParameter(index, value);
    // Let the tone and level smoother reach its targets.
    play(*pedal, std::vector<double>(static_cast<std::size_t>(kRate / 2), 0.0));
    return pedal;
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(TS999Properties, pedalUnderTest)

TEST(TS999Pedal, StartsAndResetsAtItsRestPoint)
{
    const double root = exactQuiescentEmitter();
    EXPECT_NEAR(root, 3.8607485, 1e-7);

    for (double rate : {48000.0, 176400.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        TS999 pedal(static_cast<float>(rate));
        pedal.setParameter(1, 0.5f);
        auto expectAtRest = [&](const char* when) {
            SCOPED_TRACE(when);
            const auto& in = pedal.getInputBuffer().getState();
            EXPECT_NEAR(in.emitter, root, 1e-9);
            EXPECT_NEAR(in.seriesNode, 4.5, 1e-12);
            EXPECT_NEAR(in.output, 4.5, 1e-12);
            EXPECT_EQ(in.previousInput, 0.0);
            EXPECT_EQ(in.inputCapacitorCurrent, 0.0);
            EXPECT_NEAR(in.outputCapacitorCurrent, 0.0, 1e-15);
            EXPECT_NEAR(pedal.getInputBuffer().getBaseVoltage(), 4.5, 1e-12);
            const auto& out = pedal.getOutputBuffer().getState();
            EXPECT_NEAR(out.capacitorNode, root, 1e-9);
            EXPECT_NEAR(out.output, 0.0, 1e-15);
            EXPECT_NEAR(out.capacitorCurrent, 0.0, 1e-15);
            // Silence in stays silence out from the first sample: nothing
            // the amplifier's gain could lift into hearing.
            const auto quiet = play(pedal, std::vector<double>(static_cast<std::size_t>(rate / 2), 0.0));
            EXPECT_LE(PyrixTest::peakOf(quiet), 1e-10);
        };
        expectAtRest("after construction");
        play(pedal, sine(1.0, 220.0, rate, 4800));
        pedal.reset();
        expectAtRest("after reset");
    }
}

TEST(TS999Pedal, ClipperNodeEquationsHoldAtEveryStep)
{
    // The pedal's own chain up to the clipper, rebuilt from its parts, drives
    // a clipper of the pedal's values; the rest of the chain behind it must
    // give the pedal's output exactly, so the clipper checked is the pedal's.
    struct Drive
    {
        double amplitude, hz, rate;
        float drive;
        int mode;
        bool doubled;
    };
    const Drive drives[] = {
        {0.01, 1000.0, 48000.0, 0.0f, 0, false}, {0.3, 220.0, 48000.0, 0.5f, 0, false},
        {1.0, 110.0, 48000.0, 1.0f, 1, false},   {2.0, 440.0, 96000.0, 1.0f, 0, true},
        {4.0, 82.0, 192000.0, 0.8f, 1, true},
    };
    const auto& diodes = kShockleyAntiparallelDiodes;
    for (const Drive& d : drives)
    {
        SCOPED_TRACE(testing::Message() << d.amplitude << " V " << d.hz << " Hz drive " << d.drive << " mode " << d.mode
                                        << " at " << d.rate);
        TS999 pedal(static_cast<float>(d.rate));
        pedal.setParameter(1, d.drive);
        pedal.setParameter(4, d.mode == 1 ? 1.0f : 0.0f);
        pedal.setParameter(5, d.doubled ? 1.0f : 0.0f);

        const double r1 = pedal.getFeedbackResistance();
        const double c1 = pedal.getGroundLegCapacitance();
        const double r2 = TS999::kGroundLegResistance;
        TS999InputBuffer input(d.rate);
        OnePoleHighPassFilter coupling(TS999::kCouplingCutoff, d.rate);
        coupling.setState(input.getCore().output, 0.0, true);
        TS999DiodeClipper clipper(&diodes, r1, r2, c1, TS999::kFeedbackCapacitance, d.rate);
        clipper.setDiodeMode(d.mode);
        FilterParameterChangeSmoother<double, TS999ToneLevelCircuit> tone(
            std::make_unique<TS999ToneLevelCircuit>(static_cast<float>(d.rate)), 0.001f, 0.01f);
        TS999OutputBuffer output(d.rate);

        // The clipper's steps run at the step rate: each is checked, and
        // the steps filtered back to the sample are what the pedal plays.
        const double stepRate = TS999DiodeClipper::stepRateFor(d.rate);
        const double gg = 2.0 * stepRate * c1;                          // ground-leg capacitor
        const double gf = 2.0 * stepRate * TS999::kFeedbackCapacitance; // feedback capacitor
        double groundNode = 0.0, groundCurrent = 0.0;
        double lastX = 0.0, lastV = 0.0, feedbackCurrent = 0.0;
        TS999ClipperOversampler steps{};
        std::size_t step = 0;
        // The clipper answers a step when it takes in the next one's input:
        // the first call answers for the rest state before the first input.
        double pendingX = 0.0;
        auto checkedStep = [&](double next) {
            const double v = clipper.processStep(next);
            const double x = pendingX;
            pendingX = next;
            // Ground leg: R2 into the node between R2 and C1.
            const double n = (gg * groundNode + x / r2 + groundCurrent) / (gg + 1.0 / r2);
            groundCurrent = gg * (n - groundNode) - groundCurrent;
            groundNode = n;
            // Inverting input: what leaves through the feedback branch (C2, the
            // diodes, R1) comes back through the ground leg.
            const double capacitor = gf * ((v - x) - (lastV - lastX)) - feedbackCurrent;
            double id = 0.0, byVa = 0.0, byVb = 0.0;
            if (d.mode == 1)
                diodes.evaluateAsymmetric(x, v, &id, &byVa, &byVb);
            else
                diodes.evaluateSymmetric(x, v, &id, &byVa, &byVb);
            const double residual = capacitor + id + (v - x) / r1 - (x - n) / r2;
            const double slope = gf + std::fabs(byVb) + 1.0 / r1;
            EXPECT_LE(std::fabs(residual), 1e-6 * slope + 1e-15) << "step " << step;
            feedbackCurrent = capacitor;
            lastV = v;
            lastX = x;
            ++step;
            return v;
        };

        const auto in = sine(d.amplitude, d.hz, d.rate, static_cast<int>(3.0 * d.rate / d.hz) + 400);
        const auto pedalOut = play(pedal, in);
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            const double x = coupling.processSample(input.processSample(in[i]));
            const double v = steps.process(x, checkedStep);
            ASSERT_EQ(output.processSample(tone.processSample(v)), pedalOut[i]) << "sample " << i;
            if (HasFailure())
                return;
        }
    }
}

TEST(TS999ClipperOversampler, PassesTheBandFlatAndRemovesWhatWouldFoldBack)
{
    // With a step that passes its input the filters alone: a sine comes out
    // kDelay samples late and within 0.05 dB up to 5 kHz at 48 kHz (0.04 dB
    // down there), 0.6 dB at 10 kHz.
    constexpr double rate = 48000.0, pi = 3.14159265358979323846;
    static_assert(TS999ClipperOversampler::kFactor == 4);
    for (auto [hz, tolerance] : {std::pair{100.0, 0.05}, {1000.0, 0.05}, {5000.0, 0.05}, {10000.0, 0.6}})
    {
        SCOPED_TRACE(hz);
        TS999ClipperOversampler steps{};
        std::complex<double> sum = 0.0;
        const int n = 4800, settle = 100;
        for (int i = 0; i < n + settle; ++i)
        {
            const double y = steps.process(std::sin(2.0 * pi * hz * i / rate), [](double x) { return x; });
            if (i >= settle)
                sum += y * std::polar(1.0, -2.0 * pi * hz * (i - TS999ClipperOversampler::kDelay) / rate);
        }
        const std::complex<double> gain = sum * (2.0 / n) * std::complex<double>(0.0, 1.0);
        EXPECT_NEAR(20.0 * std::log10(std::abs(gain)), 0.0, tolerance);
        EXPECT_NEAR(std::arg(gain), 0.0, 1e-3); // the delay
    }
    // What the steps produce at the two stages' Nyquist frequencies (the
    // given rate's own and its double) and just beside them (1 kHz away, at
    // 48 kHz) would fold onto 0 and 1 kHz: the decimation takes it out to
    // below -100 dB, and to rounding on the Nyquist frequencies themselves.
    for (double hz : {rate, rate - 1000.0, rate + 1000.0, 2.0 * rate, 2.0 * rate - 1000.0})
    {
        SCOPED_TRACE(hz);
        TS999ClipperOversampler steps{};
        int step = 0;
        auto folding = [&](double) {
            const double phase = 2.0 * pi * hz * step++ / (4.0 * rate);
            return std::cos(phase);
        };
        double peak = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            const double y = steps.process(0.0, folding);
            if (i >= 10)
                peak = std::max(peak, std::fabs(y));
        }
        EXPECT_LT(peak, std::fmod(hz, rate) == 0.0 ? 1e-11 : 1e-5);
    }
}

TEST(TS999Pedal, SymmetricDiodesKeepEvenHarmonicsFarBelowOddOnes)
{
    const double f0 = 375.0; // 128 samples a period
    auto measure = [&](float mode) {
        auto pedal = settledPedal({{1, 1.0f}, {2, 0.5f}, {3, 1.0f}, {4, mode}});
        const auto y = play(*pedal, sine(0.05, f0, kRate, static_cast<int>(kRate)));
        const double h1 = harmonic(y, f0, kRate, 1, 40);
        return std::array<double, 3>{harmonic(y, f0, kRate, 2, 40) / h1, harmonic(y, f0, kRate, 3, 40) / h1,
                                     harmonic(y, f0, kRate, 4, 40) / h1};
    };
    const auto symmetric = measure(0.0f);
    const auto asymmetric = measure(1.0f);
    // A 50 mV sine at full drive clips hard: the odd harmonics sit within
    // 20 dB of the fundamental...
    EXPECT_GT(symmetric[1], 0.1);
    // ...the even ones of the symmetric pair at least 40 dB below them.
    EXPECT_LT(symmetric[0], 0.01 * symmetric[1]);
    EXPECT_LT(symmetric[2], 0.01 * symmetric[1]);
    // The asymmetric pair lifts the second harmonic by more than 20 dB.
    EXPECT_GT(asymmetric[0], 10.0 * symmetric[0]);
    EXPECT_GT(asymmetric[0], 0.02);
}

TEST(TS999Pedal, DriveSetsTheFeedbackResistance)
{
    EXPECT_EQ(TS999::feedbackResistanceFor(0.0f), 51000.0);
    EXPECT_NEAR(TS999::feedbackResistanceFor(0.5f), 204846.2, 0.1);
    EXPECT_NEAR(TS999::feedbackResistanceFor(1.0f), 1051000.0, 1e-6);

    // Small-signal gain rises with the drive (1 + R1 / Zground at 1 kHz).
    const double low = steadyGainDb(*settledPedal({{1, 0.0f}, {3, 1.0f}}), 0.001, 1000.0);
    const double mid = steadyGainDb(*settledPedal({{1, 0.5f}, {3, 1.0f}}), 0.001, 1000.0);
    const double high = steadyGainDb(*settledPedal({{1, 1.0f}, {3, 1.0f}}), 0.001, 1000.0);
    EXPECT_GT(mid - low, 8.0);
    EXPECT_GT(high - mid, 6.0);
    // Driven into the diodes, 12 dB more input gives little more output.
    const double soft = steadyGainDb(*settledPedal({{1, 1.0f}, {3, 1.0f}}), 0.02, 1000.0);
    const double hard = steadyGainDb(*settledPedal({{1, 1.0f}, {3, 1.0f}}), 0.08, 1000.0);
    EXPECT_LT(hard + 12.0 - soft, 4.0);
    EXPECT_LT(soft, high - 10.0);
}

TEST(TS999Pedal, ToneLevelAndCapacitorSwitchShapeTheResponse)
{
    // Tone raises the treble against the bass.
    auto tilt = [&](float tone) {
        const double bass = steadyGainDb(*settledPedal({{2, tone}, {3, 1.0f}}), 0.001, 200.0);
        const double treble = steadyGainDb(*settledPedal({{2, tone}, {3, 1.0f}}), 0.001, 3000.0);
        return treble - bass;
    };
    EXPECT_GT(tilt(1.0f) - tilt(0.0f), 10.0);

    // Level 0.5 about 6.4 dB down, level 0 about 46 dB down.
    const double full = steadyGainDb(*settledPedal({{3, 1.0f}}), 0.001, 1000.0);
    EXPECT_NEAR(steadyGainDb(*settledPedal({{3, 0.5f}}), 0.001, 1000.0) - full, -6.4, 0.3);
    EXPECT_NEAR(steadyGainDb(*settledPedal({{3, 0.0f}}), 0.001, 1000.0) - full, -46.0, 1.0);

    // The switch doubles C1 to 94 nF, moving the clipper's low cut down an
    // octave: more gain at 100 Hz, the same at 3 kHz.
    TS999 pedal(static_cast<float>(kRate));
    EXPECT_EQ(pedal.getGroundLegCapacitance(), 4.7e-8);
    pedal.setParameter(5, 0.49f);
    EXPECT_EQ(pedal.getGroundLegCapacitance(), 4.7e-8);
    pedal.setParameter(5, 0.5f);
    EXPECT_EQ(pedal.getGroundLegCapacitance(), 9.4e-8);
    const double off100 = steadyGainDb(*settledPedal({{1, 0.5f}, {3, 1.0f}}), 0.001, 100.0);
    const double on100 = steadyGainDb(*settledPedal({{1, 0.5f}, {3, 1.0f}, {5, 1.0f}}), 0.001, 100.0);
    const double off3k = steadyGainDb(*settledPedal({{1, 0.5f}, {3, 1.0f}}), 0.001, 3000.0);
    const double on3k = steadyGainDb(*settledPedal({{1, 0.5f}, {3, 1.0f}, {5, 1.0f}}), 0.001, 3000.0);
    EXPECT_GT(on100 - off100, 3.0);
    EXPECT_LT(std::fabs(on3k - off3k), 0.5);
}

TEST(TS999Pedal, DiodeModeSwitchesAtHalf)
{
    TS999 pedal(static_cast<float>(kRate));
    EXPECT_FALSE(pedal.getClipper().isAsymmetric());
    pedal.setParameter(4, 0.49f);
    EXPECT_FALSE(pedal.getClipper().isAsymmetric());
    pedal.setParameter(4, 0.5f);
    EXPECT_TRUE(pedal.getClipper().isAsymmetric());
    pedal.setParameter(4, NAN);
    EXPECT_FALSE(pedal.getClipper().isAsymmetric());
}

TEST(TS999Pedal, ToneLawTable)
{
    const float cases[][2] = {{0.0f, 0.005f}, {0.25f, 0.0714286f}, {0.5f, 0.5f}, {0.75f, 0.9285715f}, {1.0f, 0.995f}};
    for (const auto& c : cases)
        EXPECT_NEAR(TS999ToneLevelCircuit::toneLaw(c[0]), c[1], 1e-6) << c[0];
    EXPECT_EQ(TS999ToneLevelCircuit::toneLaw(NAN), 0.995f);
}

// A NaN tone or level counts as the pot's top and leaves the glide working:
// the network still reaches a later value.
TEST(TS999Pedal, NaNToneOrLevelLeavesTheGlideWorking)
{
    const struct
    {
        int knob;
        int control;
    } cases[] = {{TS999::kTone, TS999ToneLevelCircuit::kToneControl},
                 {TS999::kLevel, TS999ToneLevelCircuit::kLevelControl}};
    for (const auto& c : cases)
    {
        TS999 pedal(static_cast<float>(kRate));
        pedal.setParameter(c.knob, NAN);
        EXPECT_EQ(pedal.getToneLevel().getTarget(c.control), 1.0f) << c.knob;
        play(pedal, sine(0.1, 440.0, kRate, 4800));
        pedal.setParameter(c.knob, 0.2f);
        play(pedal, sine(0.1, 440.0, kRate, 4800));
        EXPECT_NEAR(pedal.getToneLevel().getFilter().getParameter(c.control), 0.2f, 0.002f) << c.knob;
    }
}

TEST(TS999Pedal, ToneLevelCircuitReferenceResponses)
{
    struct Row
    {
        float tone, level;
        double db[3];
    };
    const Row rows[] = {
        {0.5f, 1.0f, {-0.97, -4.55, -11.97}},
        {1.0f, 1.0f, {-0.82, 0.54, -2.25}},
        {0.0f, 1.0f, {-1.20, -9.57, -16.13}},
    };
    const double freqs[3] = {100.0, 1000.0, 3000.0};
    auto db = [](const TS999ToneLevelCircuit& f, double hz) {
        return PyrixTest::toDb(PyrixTest::analogResponse(f.analogDenominator, 5, f.analogNumerator, 5, hz));
    };
    for (const Row& row : rows)
    {
        TS999ToneLevelCircuit full(48000.0f), half(48000.0f), off(48000.0f);
        full.setParameter(0, row.tone, true);
        full.setParameter(1, row.level, true);
        half.setParameter(0, row.tone, true);
        half.setParameter(1, 0.5f, true);
        off.setParameter(0, row.tone, true);
        off.setParameter(1, 0.0f, true);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(db(full, freqs[i]), row.db[i], 0.01) << row.tone << " at " << freqs[i];
            EXPECT_NEAR(db(half, freqs[i]) - row.db[i], -6.4, 0.3) << row.tone << " at " << freqs[i];
            EXPECT_NEAR(db(off, freqs[i]) - row.db[i], -46.0, 1.0) << row.tone << " at " << freqs[i];
        }
    }
}

TEST(TS999Pedal, ParameterSlotsStatusAndBlocks)
{
    TS999 pedal(static_cast<float>(kRate));
    ASSERT_EQ(pedal.parameterCount, 6);
    for (int i = 0; i < 6; ++i)
        pedal.setParameter(i, 0.8f);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(pedal.parameters[i].index, -1);
        EXPECT_EQ(pedal.parameters[i].name, nullptr);
        EXPECT_EQ(pedal.parameters[i].value, 0.5f);
        EXPECT_EQ(pedal.parameters[i].defaultValue, 0.5f);
    }

    // Out-of-range indices change nothing.
    TS999 reference(static_cast<float>(kRate));
    TS999 poked(static_cast<float>(kRate));
    poked.setParameter(-1, 1.0f);
    poked.setParameter(6, 1.0f);
    poked.setParameter(100, 0.0f);
    const auto in = sine(0.3, 330.0, kRate, 2000);
    EXPECT_EQ(play(poked, in), play(reference, in));

    // Status below 0.5 (or NaN) bypasses, 0.5 and above renders again.
    pedal.setParameter(0, 0.49f);
    EXPECT_EQ(play(pedal, in), in);
    pedal.setParameter(0, 0.5f);
    EXPECT_NE(play(pedal, in), in);
    pedal.setParameter(0, NAN);
    EXPECT_EQ(play(pedal, in), in);
    pedal.setParameter(0, 1.0f);

    // A block of no samples writes nothing.
    double sentinel[2] = {7.0, 7.0};
    const double one[1] = {0.5};
    pedal.processMono(one, sentinel, 0);
    EXPECT_EQ(sentinel[0], 7.0);
}

// A hot input: +10.6 dBFS at the simulator's largest input level, x7.96, is
// about 27 V at the pedal, and far beyond. The junction tables solve the
// emitters up to a base of some kilovolts; beyond that (1e6 V) the Newton
// fallback's exponential overflows, and the step that is not a number is
// rejected (counted) instead of entering the input buffer's state. The pedal
// keeps playing: once the burst's charge has drained from the capacitors (the
// output capacitor, charged through the follower and drained through Re and
// the load, is the slowest, about 0.15 s) it sounds like a fresh one.
TEST(TS999Pedal, HotInputDoesNotSilenceThePedal)
{
    for (const double volts : {27.0, 100.0, 1e6})
    {
        SCOPED_TRACE(volts);
        TS999 pedal(static_cast<float>(kRate));
        pedal.setParameter(1, 1.0f);
        const auto hot = play(pedal, sine(volts, 110.0, kRate, 4800));
        for (const double y : hot)
            ASSERT_TRUE(std::isfinite(y));
        if (volts > 1e4)
        {
            EXPECT_GT(pedal.getInputBuffer().getNewtonFailures(), 0);
        }
        const auto& s = pedal.getInputBuffer().getState();
        for (const double v :
             {s.previousInput, s.seriesNode, s.emitter, s.output, s.inputCapacitorCurrent, s.outputCapacitorCurrent})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(pedal.getRecoveries(), 0);

        TS999 fresh(static_cast<float>(kRate));
        fresh.setParameter(1, 1.0f);
        const auto after = sine(0.5, 220.0, kRate, static_cast<int>(2.75 * kRate));
        const auto y = play(pedal, after);
        const auto expected = play(fresh, after);
        // 2.5 s on, the burst has drained: the last 0.25 s plays as the fresh
        // pedal does.
        const std::size_t from = static_cast<std::size_t>(2.5 * kRate);
        EXPECT_GT(PyrixTest::peakOf(expected, from), 0.1);
        double largest = 0.0;
        for (std::size_t i = from; i < after.size(); ++i)
            largest = std::max(largest, std::fabs(y[i] - expected[i]));
        EXPECT_LT(largest, 1e-3 * PyrixTest::peakOf(expected, from));
    }
}

// A block that starts with the clipper's tables current and the tone and
// level network settled runs every part from locals; one sample at a time,
// or while the network glides or the drive leaves the table, the parts run one
// by one. Both must give the same samples, bit for bit, through glides,
// bursts beyond the tables (Newton), a sample that is not a number, and an
// overflow that sends the pedal back to its rest state. A settled block runs
// the clipper's steps a chunk at a time; a burst of 50 kV takes the clipper
// beyond its table within a chunk, which then runs again from the chunk's
// start through the Newton path.
TEST(TS999Pedal, SettledBlocksMatchThePartByPartPath)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> settings;
        std::vector<double> (*signal)();
    };
    auto glide = [] {
        auto x = sine(0.5, 220.0, kRate, 9000);
        return x;
    };
    auto burst = [] {
        auto x = sine(0.5, 220.0, kRate, 9000);
        for (int i = 3000; i < 3400; ++i)
            x[static_cast<std::size_t>(i)] *= 400.0; // 200 V: beyond the input buffer's table
        x[5000] = NAN;
        x[5001] = INFINITY;
        return x;
    };
    auto overflow = [] {
        auto x = sine(0.5, 220.0, kRate, 9000);
        x[4000] = 1e306;
        x[4001] = -1e307;
        return x;
    };
    auto beyondClipper = [] {
        auto x = sine(0.5, 220.0, kRate, 9000);
        for (int i = 3000; i < 3400; ++i)
            x[static_cast<std::size_t>(i)] *= 1e5;
        return x;
    };
    const Case cases[] = {
        {"beyond the clipper's table", {{1, 0.6f}}, +beyondClipper},
        {"glides", {{1, 0.6f}, {2, 0.9f}, {3, 0.3f}}, +glide},
        {"burst", {{1, 1.0f}, {4, 1.0f}}, +burst},
        {"overflow", {{1, 0.3f}}, +overflow},
    };
    for (const Case& c : cases)
    {
        const std::vector<double> in = c.signal();
        auto render = [&](int block) {
            TS999 pedal(static_cast<float>(kRate));
            pedal.setParameter(1, 0.2f);
            std::vector<double> out(in.size());
            for (std::size_t i = 0; i < in.size(); i += static_cast<std::size_t>(block))
            {
                // The settings change at sample 3000 (a block boundary for
                // every split below): the network glides.
                if (i == 3000)
                    for (const auto& [index, value] : c.settings)
                        pedal.setParameter(index, value);
                const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), in.size() - i));
                pedal.processMono(in.data() + i, out.data() + i, n);
            }
            return std::make_pair(out, pedal.getRecoveries());
        };
        const auto [byParts, recoveriesByParts] = render(1);
        for (int block : {2, 3, 8, 60, 200, 375, 3000})
        {
            const auto [settled, recoveries] = render(block);
            EXPECT_EQ(recoveries, recoveriesByParts) << c.name << ", block " << block;
            ASSERT_EQ(settled.size(), byParts.size());
            int differing = 0;
            for (std::size_t i = 0; i < byParts.size(); ++i)
                differing += settled[i] != byParts[i] ? 1 : 0;
            EXPECT_EQ(differing, 0) << c.name << ", block " << block;
        }
    }
}
