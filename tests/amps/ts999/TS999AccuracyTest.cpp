// The pedal against a reference of the same circuit whose three nonlinear
// node equations (the two emitter followers and the diode clipper) are
// solved to full double precision at every sample: each nonlinear stage fed
// the reference's own input stays within 1e-8 of its peak, the whole pedal
// within 1e-6 of the reference's peak above the rounding floor of the tone
// and level network, and the pedal's aliasing (power outside the harmonic
// bins of a sine) is no larger than the reference's.

#include "amps/ts999/TS999.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "tests/amps/support/ModelTestHelpers.h"
#include "tests/amps/support/PluckedSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace PyrixLib;
using PyrixTest::play;

namespace
{
// Solves g(x) = y for an increasing g (value and slope from eval) by Newton
// steps kept inside a bracket (bisection where a step would leave it), to the
// last bits of a double.
template <class Eval>
double solveIncreasing(Eval eval, double y, double guess)
{
    double lo = guess - 0.5, hi = guess + 0.5;
    for (double span = 0.5; eval(lo).first > y; span *= 2.0)
        lo -= span;
    for (double span = 0.5; eval(hi).first < y; span *= 2.0)
        hi += span;
    double x = guess;
    for (int i = 0; i < 400; ++i)
    {
        const auto [f, slope] = eval(x);
        const double r = f - y;
        if (r == 0.0)
            return x;
        (r > 0.0 ? hi : lo) = x;
        double next = x - r / slope;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (next == x || hi - lo <= 1e-16 * std::fabs(x))
            return next;
        x = next;
    }
    return x;
}

// The junction law of an emitter follower as a function of the
// base-emitter voltage z: scale (exp(k z) - 1) + conductance z.
double solveJunction(double q, double scale, double conductance, double k, double guess)
{
    return solveIncreasing(
        [&](double z) {
            const double e = std::exp(k * z);
            return std::pair{scale * (e - 1.0) + conductance * z, scale * k * e + conductance};
        },
        q, guess);
}

// The emitter voltage of both buffers at rest: the junction current
// Is (exp((4.5 - u) k) - 1) equals the emitter resistor's u / 10 kOhm.
double restEmitterVoltage()
{
    using B = TS999InputBuffer;
    const double z = solveJunction(B::kBiasVoltage / B::kEmitterResistance, B::kSaturationCurrent,
                                   1.0 / B::kEmitterResistance, B::kInverseThermalVoltage, 0.6);
    return B::kBiasVoltage - z;
}

class ReferencePedal
{
public:
    ReferencePedal(double rate, float drive, float tone, float level, int mode, bool doubled)
        : fs(rate), r1(TS999::feedbackResistanceFor(drive)), c1((doubled ? 2.0 : 1.0) * TS999::kGroundLegCapacitance),
          asymmetric(mode == 1), toneLevel(std::make_unique<TS999ToneLevelCircuit>(static_cast<float>(rate)),
                                           kNetworkSmoothingTolerance, kNetworkSmoothingCoefficient),
          coupling(TS999::kCouplingCutoff, rate)
    {
        coupling.setState(TS999InputBuffer::kBiasVoltage, 0.0, true);
        toneLevel.setTargetParameter(0, tone);
        toneLevel.setTargetParameter(1, level);
    }

    // The pedal's output for in; with nudge, the clipper's output is moved
    // by one unit in the last place, up and down in turn, to measure how far
    // rounding alone moves the output.
    std::vector<double> run(const std::vector<double>& in, bool nudge = false)
    {
        std::vector<double> out(in.size());
        buffered.resize(in.size());
        clipped.resize(in.size());
        coupled.resize(in.size());
        toned.resize(in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            buffered[i] = inputBuffer(in[i]);
            coupled[i] = coupling.processSample(buffered[i]);
            clipped[i] = clipper(coupled[i]);
            const double v = nudge ? std::nextafter(clipped[i], (i & 1) ? 1e300 : -1e300) : clipped[i];
            toned[i] = toneLevel.processSample(v);
            out[i] = outputBuffer(toned[i]);
        }
        return out;
    }

    // The nodes of the last run: input buffer out, clipper in and out, output
    // buffer in.
    std::vector<double> buffered, coupled, clipped, toned;

public:
    double inputBuffer(double x)
    {
        using B = TS999InputBuffer;
        const double g1 = 1.0 / B::kSeriesResistance, gb = 1.0 / B::kBiasResistance;
        const double ge = 1.0 / B::kEmitterResistance, gr = 1.0 / B::kOutputResistance;
        const double ga = 2.0 * fs * B::kInputCapacitance, gc = 2.0 * fs * B::kOutputCapacitance;
        const double vref = B::kBiasVoltage;
        const double r =
            (ga * g1 * (x - in.x + in.t) + g1 * in.ia + (ga + g1) * gb * vref) / (gb * g1 + ga * gb + ga * g1);
        const double t = (r * (gb + g1) - gb * vref) / g1;
        const double g = ge * gr + gc * ge + gc * gr;
        const double constant = -gr * in.ic + gc * gr * (in.u - in.y + vref);
        const double z =
            solveJunction(g * r - constant, B::kSaturationCurrent * (gc + gr), g, B::kInverseThermalVoltage, r - in.u);
        const double u = r - z;
        const double y = (gc * (in.y - in.u + u) + in.ic + gr * vref) / (gc + gr);
        in.ia = ga * ((t - x) - (in.t - in.x)) - in.ia;
        in.ic = gc * ((y - u) - (in.y - in.u)) - in.ic;
        in.t = t;
        in.u = u;
        in.y = y;
        in.x = x;
        return y;
    }

    // The clipper takes its steps at the step rate through the pedal's own
    // interpolation and decimation (linear filters); each step is solved to
    // convergence here. The pedal's clipper answers each step one step late
    // (when the next step's input arrives), and so does this one.
    double clipper(double x)
    {
        return clipperSteps.process(x, [this](double xs) {
            const double v = lateStepOutput;
            lateStepOutput = clipperStep(xs);
            return v;
        });
    }

    double clipperStep(double x)
    {
        const double rate = TS999DiodeClipper::stepRateFor(fs);
        const double gg = 2.0 * c1 * rate, gf = 2.0 * TS999::kFeedbackCapacitance * rate;
        const double r2 = TS999::kGroundLegResistance;
        const double n = (gg * cl.groundNode + x / r2 + cl.groundCurrent) / (gg + 1.0 / r2);
        const double c = gf * (cl.v - cl.x) + cl.feedbackCurrent + (x - n) / r2;
        const auto& diodes = kShockleyAntiparallelDiodes;
        const double d = solveIncreasing(
            [&](double dv) {
                double id = 0.0, byVa = 0.0, byVb = 0.0;
                if (asymmetric)
                    diodes.evaluateAsymmetric(0.0, dv, &id, &byVa, &byVb);
                else
                    diodes.evaluateSymmetric(0.0, dv, &id, &byVa, &byVb);
                return std::pair{id + (gf + 1.0 / r1) * dv, byVb + gf + 1.0 / r1};
            },
            c, cl.v - cl.x);
        const double v = x + d;
        cl.feedbackCurrent = gf * ((v - x) - (cl.v - cl.x)) - cl.feedbackCurrent;
        cl.v = v;
        cl.x = x;
        cl.groundCurrent = gg * (n - cl.groundNode) - cl.groundCurrent;
        cl.groundNode = n;
        return v;
    }

    double outputBuffer(double s)
    {
        using B = TS999OutputBuffer;
        const double ge = 1.0 / B::kEmitterResistance, gs = 1.0 / B::kSeriesResistance;
        const double gl = 1.0 / B::kLoadResistance, gc = 2.0 * fs * B::kCapacitance;
        const double node = gs * gl + gc * gl + gc * gs;
        const double g = ge * node + gc * gs * gl;
        const double b = s + B::kBiasVoltage;
        const double constant = gs * gl * (gc * (out.w - out.y) + out.i);
        const double z =
            solveJunction(g * b - constant, B::kSaturationCurrent * node, g, B::kInverseThermalVoltage, b - out.u);
        const double u = b - z;
        const double y = gs * (gc * (out.y + u - out.w) - out.i) / node;
        const double w = u - y * gl / gs;
        out.i = gc * ((w - y) - (out.w - out.y)) - out.i;
        out.w = w;
        out.y = y;
        out.u = u;
        return y;
    }

    double fs, r1, c1;
    bool asymmetric;
    FilterParameterChangeSmoother<double, TS999ToneLevelCircuit> toneLevel;
    OnePoleHighPassFilter coupling;
    TS999ClipperOversampler clipperSteps{};
    double lateStepOutput = 0.0;
    struct
    {
        double x = 0.0, t = 4.5, u = restEmitterVoltage(), y = 4.5, ia = 0.0, ic = 0.0;
    } in;
    struct
    {
        double groundNode = 0.0, groundCurrent = 0.0, x = 0.0, v = 0.0, feedbackCurrent = 0.0;
    } cl;
    struct
    {
        double w = restEmitterVoltage(), y = 0.0, i = 0.0, u = restEmitterVoltage();
    } out;
};

struct Setting
{
    const char* label;
    double rate;
    float drive, tone, level;
    int mode;
    bool doubled;
};

std::unique_ptr<TS999> pedalFor(const Setting& s)
{
    auto pedal = std::make_unique<TS999>(static_cast<float>(s.rate));
    pedal->setParameter(1, s.drive);
    pedal->setParameter(2, s.tone);
    pedal->setParameter(3, s.level);
    pedal->setParameter(4, s.mode == 1 ? 1.0f : 0.0f);
    pedal->setParameter(5, s.doubled ? 1.0f : 0.0f);
    return pedal;
}

std::vector<double> whiteNoise(int n, double peak)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> uniform(-peak, peak);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = uniform(random);
    return x;
}

std::vector<double> sine(double amplitude, double hz, double rate, int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
    return x;
}

// Power of y[start, start + length) outside the bins of DC and the harmonics
// of f0, relative to the whole power; length must hold whole periods of f0
// and of 1 Hz, so that every component of the (integer-hertz) signal falls
// on a bin.
double inharmonicShare(const std::vector<double>& y, std::size_t start, std::size_t length, double f0, double rate)
{
    double total = 0.0, mean = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        total += y[start + i] * y[start + i];
        mean += y[start + i];
    }
    total /= static_cast<double>(length);
    mean /= static_cast<double>(length);
    double harmonic = mean * mean;
    for (int h = 1; h * f0 < rate / 2.0; ++h)
    {
        // Goertzel at h f0.
        const double w = 2.0 * M_PI * h * f0 / rate;
        const double coefficient = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            const double s0 = y[start + i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
        const double amplitude = 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(length);
        harmonic += 0.5 * amplitude * amplitude;
    }
    return (total - harmonic) / total;
}
} // namespace

const Setting kSettings[] = {
    {"default, 4x 48 kHz", 192000.0, 0.5f, 0.5f, 0.5f, 0, false},
    {"clean, 4x 44.1 kHz", 176400.0, 0.0f, 0.3f, 0.7f, 0, false},
    {"hottest, 4x 48 kHz", 192000.0, 1.0f, 1.0f, 1.0f, 0, false},
    {"hottest asymmetric, 4x 48 kHz", 192000.0, 1.0f, 1.0f, 1.0f, 1, true},
    {"hot asymmetric, 4x 96 kHz", 384000.0, 0.8f, 0.6f, 1.0f, 1, false},
    {"hot, 48 kHz", 48000.0, 0.9f, 0.5f, 0.8f, 0, true},
};

struct Signal
{
    const char* label;
    std::vector<double> (*make)(double rate, int n);
};
const Signal kSignals[] = {
    {"plucked DI at -6 dBFS", [](double rate, int n) { return PyrixTest::pluckedSignal(rate, n, 0.5); }},
    {"plucked at +12 dBFS", [](double rate, int n) { return PyrixTest::pluckedSignal(rate, n, 4.0); }},
    {"white noise at 0 dBFS", [](double, int n) { return whiteNoise(n, 1.0); }},
    {"4 kHz sine at -6 dBFS", [](double rate, int n) { return sine(0.5, 4000.0, rate, n); }},
};

TEST(TS999Accuracy, EachNonlinearStageMatchesTheConvergedSolve)
{
    // Each stage of the pedal gets the reference's own input to it, so the
    // difference is that stage's solve alone.
    for (const Setting& s : kSettings)
        for (const Signal& signal : kSignals)
        {
            SCOPED_TRACE(testing::Message() << s.label << ", " << signal.label);
            const auto in = signal.make(s.rate, static_cast<int>(0.3 * s.rate));
            ReferencePedal reference(s.rate, s.drive, s.tone, s.level, s.mode, s.doubled);
            const auto expected = reference.run(in);

            TS999InputBuffer inputBuffer(s.rate);
            TS999DiodeClipper clipper(
                &kShockleyAntiparallelDiodes, TS999::feedbackResistanceFor(s.drive), TS999::kGroundLegResistance,
                (s.doubled ? 2.0 : 1.0) * TS999::kGroundLegCapacitance, TS999::kFeedbackCapacitance, s.rate);
            clipper.setDiodeMode(s.mode);
            TS999OutputBuffer outputBuffer(s.rate);
            std::vector<double> buffered(in.size()), clipped(in.size()), out(in.size());
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                buffered[i] = inputBuffer.processSample(in[i]);
                clipped[i] = clipper.processSample(reference.coupled[i]);
                out[i] = outputBuffer.processSample(reference.toned[i]);
            }
            // Swings: the input buffer's output about its 4.5 V bias.
            std::vector<double> swing(reference.buffered);
            for (double& v : swing)
                v -= TS999InputBuffer::kBiasVoltage;
            EXPECT_LE(PyrixTest::largestDifference(buffered, reference.buffered), 1e-8 * PyrixTest::peakOf(swing));
            EXPECT_LE(PyrixTest::largestDifference(clipped, reference.clipped),
                      1e-8 * PyrixTest::peakOf(reference.clipped));
            EXPECT_LE(PyrixTest::largestDifference(out, expected), 1e-8 * PyrixTest::peakOf(expected));
        }
}

TEST(TS999Accuracy, OutputStaysWithinAMillionthOfPeakOfTheConvergedCircuitAboveItsRoundingFloor)
{
    for (const Setting& s : kSettings)
        for (const Signal& signal : kSignals)
        {
            SCOPED_TRACE(testing::Message() << s.label << ", " << signal.label);
            const auto in = signal.make(s.rate, static_cast<int>(0.3 * s.rate));
            auto pedal = pedalFor(s);
            ReferencePedal reference(s.rate, s.drive, s.tone, s.level, s.mode, s.doubled);
            const auto expected = reference.run(in);
            ReferencePedal nudged(s.rate, s.drive, s.tone, s.level, s.mode, s.doubled);
            const double floor = PyrixTest::largestDifference(nudged.run(in, true), expected);
            const auto actual = play(*pedal, in);
            const double peak = PyrixTest::peakOf(expected);
            const double error = PyrixTest::largestDifference(actual, expected);
            ASSERT_GT(peak, 0.01);
            RecordProperty((testing::Message() << "error_of_peak_" << s.label << "_" << signal.label).GetString(),
                           (testing::Message() << error / peak << " (floor " << floor / peak << ")").GetString());
            // At four times the rate the tone and level network's own
            // rounding moves the output by up to several millionths of peak
            // for a change of one unit in the last place at its input (the
            // reference's floor); the pedal keeps within a millionth above it.
            EXPECT_LE(error, 1e-6 * peak + 4.0 * floor)
                << "error " << error / peak << " of peak, floor " << floor / peak;
            for (double y : actual)
                ASSERT_TRUE(std::isfinite(y));
        }
}

TEST(TS999Accuracy, AliasingIsNoLargerThanTheConvergedCircuits)
{
    // The hottest settings at 4x 48 kHz: a -6 dBFS sine whose harmonics above
    // 96 kHz fold back between the harmonic bins.
    struct Case
    {
        double hz;
        int mode;
    };
    const Case cases[] = {{1100.0, 0}, {4000.0, 0}, {1100.0, 1}, {4000.0, 1}};
    constexpr double rate = 192000.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, diode mode " << c.mode);
        const Setting s{"hottest", rate, 1.0f, 1.0f, 1.0f, c.mode, false};
        const auto in = sine(0.5, c.hz, rate, static_cast<int>(1.25 * rate));
        auto pedal = pedalFor(s);
        ReferencePedal reference(rate, s.drive, s.tone, s.level, s.mode, s.doubled);
        const auto expected = reference.run(in);
        const auto actual = play(*pedal, in);
        const auto settle = static_cast<std::size_t>(0.25 * rate);
        const auto length = static_cast<std::size_t>(rate);
        const double referenceShare = inharmonicShare(expected, settle, length, c.hz, rate);
        const double share = inharmonicShare(actual, settle, length, c.hz, rate);
        RecordProperty((testing::Message() << "inharmonic_dB_" << c.hz << "Hz_mode" << c.mode).GetString(),
                       (testing::Message()
                        << 10.0 * std::log10(share) << " (converged " << 10.0 * std::log10(referenceShare) << ")")
                           .GetString());
        // The folded harmonics are well above the rounding floor.
        EXPECT_GT(referenceShare, 1e-12);
        EXPECT_LE(10.0 * std::log10(share / referenceShare), 0.05)
            << "inharmonic share " << share << " against " << referenceShare;
    }
}

TEST(TS999Accuracy, ADriveMovingEveryBlockStaysWithinAMillionthOfPeakOfTheConvergedCircuit)
{
    // Host automation: a new drive every 128 samples, swept over the whole
    // range and back, at four times 44.1 and 48 kHz; the reference takes
    // each new resistance at the same sample.
    for (double rate : {176400.0, 192000.0})
        for (int mode : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, diode mode " << mode);
            const Setting s{"swept", rate, 0.0f, 0.5f, 0.5f, mode, false};
            auto pedal = pedalFor(s);
            ReferencePedal reference(rate, s.drive, s.tone, s.level, s.mode, s.doubled);
            ReferencePedal nudged(rate, s.drive, s.tone, s.level, s.mode, s.doubled);
            const auto in = PyrixTest::pluckedSignal(rate, static_cast<int>(0.5 * rate), 0.5);
            constexpr int block = 128;
            const int blocks = static_cast<int>(in.size()) / block;
            std::vector<double> actual(in.size()), expected(in.size()), rounded(in.size());
            for (int b = 0; b < blocks; ++b)
            {
                const float x = 2.0f * static_cast<float>(b) / static_cast<float>(blocks);
                const float drive = x <= 1.0f ? x : 2.0f - x;
                pedal->setParameter(TS999::kDrive, drive);
                reference.r1 = nudged.r1 = TS999::feedbackResistanceFor(drive);
                const std::size_t start = static_cast<std::size_t>(b) * block;
                pedal->processMono(in.data() + start, actual.data() + start, block);
                for (std::size_t i = start; i < start + block; ++i)
                {
                    expected[i] = reference.outputBuffer(reference.toneLevel.processSample(
                        reference.clipper(reference.coupling.processSample(reference.inputBuffer(in[i])))));
                    // The rounding floor, as in the test of still settings: the
                    // clipper's output one unit in the last place off.
                    const double v = nudged.clipper(nudged.coupling.processSample(nudged.inputBuffer(in[i])));
                    rounded[i] = nudged.outputBuffer(
                        nudged.toneLevel.processSample(std::nextafter(v, (i & 1) ? 1e300 : -1e300)));
                }
            }
            const double peak = PyrixTest::peakOf(expected);
            const double floor = PyrixTest::largestDifference(rounded, expected);
            ASSERT_GT(peak, 0.01);
            EXPECT_LE(PyrixTest::largestDifference(actual, expected), 1e-6 * peak + 4.0 * floor)
                << "floor " << floor / peak << " of peak";
        }
}
