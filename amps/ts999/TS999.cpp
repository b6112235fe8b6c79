#include "amps/ts999/TS999.h"

#include "circuit/AmpModelSupport.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <algorithm>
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

// Samples a settled block runs each part over at a time.
constexpr int kChunk = 64;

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
        return oversampler.process(
            x, [&](double xs) __attribute__((always_inline)) {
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

    // The block in chunks, three in flight: one loop runs the input part on
    // chunk k, the clipper's steps on chunk k - 1 and the output part on
    // chunk k - 2, sample by sample, so the three recursions overlap (see
    // runOneSampleApart) while the oversampler's interpolation and filtering,
    // which carry no recursion, run as passes over a chunk between the loops.
    // Every part still sees its samples in order: the output is that of the
    // parts in turn. A step the table does not answer stops the chunk's steps;
    // the chunk's clipper then runs again from its state at the chunk's start,
    // sample by sample through clip (the Newton path, whose clearing of the
    // clipper resets its oversampler within a sample), on the input part's
    // samples kept for it.
    constexpr int kFactor = TS999ClipperOversampler::kFactor;
    double buffered[2][kChunk];
    double arguments[kFactor * kChunk];
    double stepOutputs[kFactor * kChunk];
    double clipped[kChunk];
    const int chunks = (n + kChunk - 1) / kChunk;
    auto lengthOf = [&](int k) { return k >= 0 && k < chunks ? std::min(kChunk, n - k * kChunk) : 0; };
    bool stepping = true;
    auto steps4 = [&](int i) __attribute__((always_inline))
    {
        const double* const x = arguments + kFactor * i;
        double* const y = stepOutputs + kFactor * i;
        static_assert(kFactor == 4);
        return second.step(steps, x[0], y[0]) && second.step(steps, x[1], y[1]) && second.step(steps, x[2], y[2]) &&
               second.step(steps, x[3], y[3]);
    };
    // Samples from to to of the chunks in flight; false once an output was
    // not finite (the block is then complete through recoverFrom).
    auto run = [&]<bool kInput, bool kClip, bool kOutput>(int k, int from, int to) __attribute__((always_inline))
    {
        double* const taken = buffered[k & 1];
        const double* const source = in + k * kChunk;
        const int outputStart = (k - 2) * kChunk;
        for (int i = from; i < to; ++i)
        {
            if constexpr (kInput)
                taken[i] = input(source[i]);
            if constexpr (kClip)
                if (stepping && !steps4(i)) [[unlikely]]
                    stepping = false;
            if constexpr (kOutput)
            {
                const double shaped = output(clipped[i]);
                if (!std::isfinite(shaped)) [[unlikely]]
                {
                    recoverFrom(outputStart + i);
                    return false;
                }
                out[outputStart + i] = shaped;
            }
        }
        return true;
    };
    auto runParts = [&](int k, int from, int to, bool withInput, bool withClip, bool withOutput)
        __attribute__((always_inline))
    {
        if (withInput && withClip && withOutput)
            return run.template operator()<true, true, true>(k, from, to);
        if (withInput && withClip)
            return run.template operator()<true, true, false>(k, from, to);
        if (withClip && withOutput)
            return run.template operator()<false, true, true>(k, from, to);
        if (withInput)
            return run.template operator()<true, false, false>(k, from, to);
        if (withClip)
            return run.template operator()<false, true, false>(k, from, to);
        return run.template operator()<false, false, true>(k, from, to);
    };
    TS999DiodeClipper::Core::State chunkSteps = steps;
    TS999ClipperOversampler chunkOversampler = oversampler;
    for (int k = 0; k < chunks + 2; ++k)
    {
        const int inputs = lengthOf(k), clips = lengthOf(k - 1), outputs = lengthOf(k - 2);
        int common = kChunk;
        for (const int m : {inputs, clips, outputs})
            if (m > 0)
                common = std::min(common, m);
        if (!runParts(k, 0, common, inputs > 0, clips > 0, outputs > 0))
            return;
        // Only the last chunk is short: the others' remaining samples.
        if (inputs > common)
            runParts(k, common, inputs, true, false, false);
        if (clips > common)
            runParts(k, common, clips, false, true, false);
        if (outputs > common && !runParts(k, common, outputs, false, false, true))
            return;
        if (clips > 0)
        {
            if (stepping)
                oversampler.samplesFrom(stepOutputs, clips, clipped);
            else
            {
                steps = chunkSteps;
                oversampler = chunkOversampler;
                const double* const taken = buffered[(k - 1) & 1];
                for (int i = 0; i < clips; ++i)
                    clipped[i] = clip(taken[i]);
                stepping = true;
            }
        }
        chunkSteps = steps;
        chunkOversampler = oversampler;
        if (inputs > 0)
            oversampler.stepArguments(buffered[k & 1], inputs, arguments);
    }
    store();
}

} // namespace PyrixLib
