#include "amps/ts999/TS999.h"

#include "circuit/AmpModelSupport.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <cmath>
#include <memory>

namespace PyrixLib
{
namespace
{
// Input buffer and coupling, clipper, tone, level and output buffer: each
// part's sample depends on its own previous one through its state, not on
// the other parts' current work. Running them one sample apart (the output
// stage on sample i - 2 while the clipper is on i - 1 and the input on i)
// lets the processor overlap their dependency chains; every part still sees
// its samples in order, so the output is that of running them one after
// another. Within a sample the input comes first, then the clipper and the
// output stage last: the output stage waits on nothing but its own chain (the
// clipper's sample it takes is a whole sample old), so its instructions leave
// the processor's window quickly instead of holding back the clipper's next
// steps behind them, and the clipper, the longest chain, is never kept
// waiting. For n >= 2. An output that is not finite at sample j calls
// recoverFrom(j) and ends the loop (the samples the other parts have already
// taken in are dropped by the reset); returns whether the block completed.
template <typename Input, typename Clip, typename Output, typename RecoverFrom>
__attribute__((always_inline)) inline bool runOneSampleApart(const double* in, double* out, int n, Input& input,
                                                             Clip& clip, Output& output, RecoverFrom& recoverFrom)
{
    double clipped = clip(input(in[0]));
    double buffered = input(in[1]);
    for (int i = 2; i < n; ++i)
    {
        const double taken = clipped;
        const double nextBuffered = input(in[i]);
        clipped = clip(buffered);
        buffered = nextBuffered;
        const double shaped = output(taken);
        if (!std::isfinite(shaped)) [[unlikely]]
        {
            recoverFrom(i - 2);
            return false;
        }
        out[i - 2] = shaped;
    }
    const double beforeLast = output(clipped);
    if (!std::isfinite(beforeLast)) [[unlikely]]
    {
        recoverFrom(n - 2);
        return false;
    }
    out[n - 2] = beforeLast;
    const double last = output(clip(buffered));
    if (!std::isfinite(last)) [[unlikely]]
    {
        recoverFrom(n - 1);
        return false;
    }
    out[n - 1] = last;
    return true;
}

// The pedal's only network, as the routing table names it.
constexpr int kToneLevelNetwork = 0;

// Which knob moves which network control.
constexpr NetworkControlRoute kNetworkRoutes[] = {
    {TS999::kTone, kToneLevelNetwork, TS999ToneLevelCircuit::kToneControl},
    {TS999::kLevel, kToneLevelNetwork, TS999ToneLevelCircuit::kLevelControl},
};
} // namespace

TS999::TS999(float rate)
    : AudioProcessorLite<double>(rate, kParameterCount), inputBuffer(static_cast<double>(rate)),
      clipper(&kShockleyAntiparallelDiodes, kMinimumFeedbackResistance, kGroundLegResistance, kGroundLegCapacitance,
              kFeedbackCapacitance, static_cast<double>(rate)),
      toneLevel(std::make_unique<TS999ToneLevelCircuit>(rate), kNetworkSmoothingTolerance,
                kNetworkSmoothingCoefficient),
      outputBuffer(static_cast<double>(rate)), couplingFilter(kCouplingCutoff, static_cast<double>(rate))
{
    couplingFilter.setState(inputBuffer.getCore().output, 0.0, true);
}

double TS999::feedbackResistanceFor(float drive)
{
    const float ratio = drive / (5.5f - 4.5f * drive);
    return static_cast<double>(ratio) * 1000000.0 + kMinimumFeedbackResistance;
}

void TS999::prepare(float rate)
{
    const double fs = static_cast<double>(rate);
    inputBuffer.setSampleRate(fs);
    clipper.setSampleRate(fs);
    toneLevel.setSampleRate(rate);
    outputBuffer.setSampleRate(fs);
    couplingFilter.setSampleRate(fs);
}

void TS999::setParameter(int index, float x)
{
    switch (index)
    {
        case kOnOff:
            applyStatusParameter(x);
            break;
        case kDrive:
            // A drive that is not a number keeps the one the clipper has (its
            // tables could never be built for a resistance that is not a number).
            if (!std::isfinite(x))
                break;
            feedbackResistance = feedbackResistanceFor(x);
            clipper.setFeedbackResistance(feedbackResistance);
            break;
        case kDiodeMode:
            clipper.setDiodeMode(x >= 0.5f ? 1 : 0);
            break;
        case kGroundLegSwitch:
            groundLegCapacitance = (1.0 + (x >= 0.5f ? 1.0 : 0.0)) * kGroundLegCapacitance;
            clipper.setGroundLegCapacitance(groundLegCapacitance);
            break;
        default:
            routeToNetworks(kNetworkRoutes, index, x, toneLevel);
            break;
    }
}

void TS999::reset()
{
    inputBuffer.reset();
    clipper.reset();
    toneLevel.reset();
    outputBuffer.reset();
    // Primed with the input buffer's rest output, so that silence passes
    // as exact zeros.
    couplingFilter.setState(inputBuffer.getCore().output, 0.0, true);
}

void TS999::renderMono(const double* in, double* out, int n)
{
    if (n <= 0)
        return;
    if (n > 1 && clipper.hasCurrentTables() && !toneLevel.isSmoothing()) [[likely]]
        return renderSettled(in, out, n);
    renderByParts(in, out, n);
}

void TS999::renderByParts(const double* in, double* out, int n)
{
    auto input = [this](double x) {
        return couplingFilter.processSample(inputBuffer.processSample(finiteInputSample(x)));
    };
    auto output = [this](double v) { return outputBuffer.processSample(toneLevel.processSample(v)); };
    auto serial = [&](double x) { return output(clipper.processSample(input(x))); };
    auto recover = [this] {
        reset();
        ++recoveries;
    };
    // An output that is not finite at sample j: the model goes back to its
    // rest state (which also drops the later samples the other parts have
    // already taken in), sample j plays 0 and the rest of the block plays
    // one sample at a time from there, as if the parts had run in turn.
    auto recoverFrom = [&](int j) {
        recover();
        out[j] = 0.0;
        renderRecovering(in + j + 1, out + j + 1, n - j - 1, serial, recover);
    };
    if (n == 1)
    {
        renderRecovering(in, out, n, serial, recover);
        return;
    }
    auto clip = [this](double x) { return clipper.processSample(x); };
    runOneSampleApart(in, out, n, input, clip, output, recoverFrom);
}

void TS999::renderSettled(const double* in, double* out, int n)
{
    // The same samples as renderByParts, with every part's state and
    // coefficients in locals for the block: nothing written to out can alias
    // them, so they stay in registers, and the tone and level network runs
    // its recursion without the smoother (it is not gliding). A sample that
    // a table does not answer goes through the part's own Newton path.
    TS999InputBuffer::Core first = inputBuffer.getCore();
    const TS999DiodeClipper::Core second = clipper.getCore();
    TS999DiodeClipper::Core::State steps = second.state;
    TS999ClipperOversampler oversampler = second.oversampler;
    TS999OutputBuffer::Core third = outputBuffer.getCore();
    const double couplingCoefficient = couplingFilter.coefficient;
    double couplingIn = couplingFilter.lastInput, couplingOut = couplingFilter.lastOutput;
    TS999ToneLevelCircuit& network = toneLevel.getFilter();
    const double* const nb = network.digitalNumerator;
    const double* const na = network.digitalDenominator;
    const double b0 = nb[0], b1 = nb[1], b2 = nb[2], b3 = nb[3], b4 = nb[4];
    const double a1 = na[1], a2 = na[2], a3 = na[3], a4 = na[4];
    double* const networkState = network.structure.getState();
    double s0 = networkState[0], s1 = networkState[1], s2 = networkState[2], s3 = networkState[3];

    auto store = [&] {
        inputBuffer.getCore() = first;
        clipper.getCore().state = steps;
        clipper.getCore().oversampler = oversampler;
        outputBuffer.getCore() = third;
        couplingFilter.lastInput = couplingIn;
        couplingFilter.lastOutput = couplingOut;
        networkState[0] = s0;
        networkState[1] = s1;
        networkState[2] = s2;
        networkState[3] = s3;
    };
    auto input = [&](double x) __attribute__((always_inline))
    {
        x = finiteInputSample(x);
        double y;
        if (!first.step(x, y)) [[unlikely]]
        {
            inputBuffer.getCore() = first;
            y = inputBuffer.processByNewton(x);
            first = inputBuffer.getCore();
        }
        const double coupled = (y - couplingIn + couplingOut) * couplingCoefficient;
        couplingIn = y;
        couplingOut = coupled;
        return coupled;
    };
    auto clip = [&](double x) __attribute__((always_inline))
    {
        return oversampler.process(x, [&](double xs) __attribute__((always_inline)) {
            double v;
            if (!second.step(steps, xs, v)) [[unlikely]]
            {
                TS999DiodeClipper::Core& core = clipper.getCore();
                core.state = steps;
                core.oversampler = oversampler;
                v = clipper.processByNewton(xs);
                steps = core.state;
                oversampler = core.oversampler;
            }
            return v;
        });
    };
    auto output = [&](double v) __attribute__((always_inline))
    {
        const double shaped = v * b0 + s0;
        s0 = (v * b1 + s1) - shaped * a1;
        s1 = (v * b2 + s2) - shaped * a2;
        s2 = (v * b3 + s3) - shaped * a3;
        s3 = v * b4 - shaped * a4;
        double y;
        if (!third.step(shaped, y)) [[unlikely]]
        {
            outputBuffer.getCore() = third;
            y = outputBuffer.processByNewton(shaped);
            third = outputBuffer.getCore();
        }
        return y;
    };
    // As in renderByParts, a sample that is not finite sends the model back
    // to its rest state and the rest of the block through the parts in turn.
    auto recoverFrom = [&](int j) {
        store();
        reset();
        ++recoveries;
        out[j] = 0.0;
        if (j + 1 < n)
            renderByParts(in + j + 1, out + j + 1, n - j - 1);
    };
    if (runOneSampleApart(in, out, n, input, clip, output, recoverFrom))
        store();
}

} // namespace PyrixLib
