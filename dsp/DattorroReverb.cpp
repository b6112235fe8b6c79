/*
 * Runs a plate-style reverb one stereo frame at a time in double precision: step feeds each
 * channel to its own early reflections, while the mean of both passes pre-delay, bandwidth filter
 * and four input diffusers into a tank of two halves that feed each other. The process methods
 * convert samples, call step once per frame and mix early, tank and dry signals with the gains.
 * setParameter and setSampleRate turn milliseconds into the delays and tap positions that step
 * reads. They all share the same lines and filters without a lock, so a parameter or rate change
 * must not overlap processing.
 */
#include "dsp/DattorroReverb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pyrix
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The output taps' nominal positions in ms: seven for the left output, seven
// for the right.
constexpr double outputTapMs[14] = {8.93787,  99.92943, 64.27875, 67.06763, 66.86603, 6.28339,  35.81868,
                                    11.86116, 121.8709, 41.26205, 89.81553, 70.93175, 11.25634, 4.06572};

// The modulation depth of the modulated diffusers, in ms (16 samples of the
// published design's 29761 Hz).
constexpr double excursionMs = 0.53761;

// Turns an already rounded value into a sample count. NaN fails the first comparison and gives 0,
// as do negative values and values beyond the int32 range, which are not saturated; casting NaN or
// an out-of-range value directly would be undefined behaviour.
std::int32_t toInt32OrZero(double x)
{
    if (!(x >= 0.0) || x > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(x);
}
} // namespace

template <typename T>
DattorroReverb<T>::DattorroReverb(float rate)
    : sampleRate(rate), lfoIncrement(lfoRate / static_cast<double>(rate)), earlyLeft(44100, 44100.0f),
      earlyRight(44100, 44100.0f), preDelayLine(10.0f, rate), leftDelayA(149.62534f, rate),
      leftDelayB(124.99579f, rate), rightDelayA(141.6955f, rate),
      rightDelayB(106.28003f, rate), bandwidthFilter(1.0, rate), dampingLeft(1.0, rate),
      dampingRight(1.0, rate), earlySmootherLeft(1.0, 44100.0f), earlySmootherRight(1.0, 44100.0f),
      inputDiffuser1(-0.75, 4.77134f, rate), inputDiffuser2(-0.75, 3.5953f, rate),
      inputDiffuser3(0.625, 12.7348f, rate), inputDiffuser4(0.625, 9.30748f, rate),
      leftModulatedDiffuser(0.7, 23.11749f, rate), leftDecayDiffuser(0.5, 60.48183f, rate),
      rightModulatedDiffuser(0.7, 31.04733f, rate), rightDecayDiffuser(0.5, 89.24431f, rate)
{
    sizePreDelay();
    // The filters are constructed with coefficient 1.0, so the initial bandwidth and damping are
    // pushed through setParameter, which also derives the coefficient of the early smoothers.
    setParameter(bandwidthParameter, bandwidth);
    setParameter(dampingParameter, damping);

    const double leftTaps[5][2] = {{19.7, 0.51}, {29.3, 0.44}, {37.8, 0.32}, {42.2, 0.25}, {67.1, 0.17}};
    const double rightTaps[5][2] = {{13.3, 0.47}, {18.2, 0.33}, {20.9, 0.22}, {24.3, 0.15}, {43.1, 0.05}};
    // The two sides get different taps, so even identical input on both channels yields different
    // left and right reflections.
    for (const auto& tap : leftTaps)
        earlyLeft.addTap(tap[0], tap[1]);
    for (const auto& tap : rightTaps)
        earlyRight.addTap(tap[0], tap[1]);

    computeOutputTaps();
}

template <typename T>
void DattorroReverb<T>::sizePreDelay()
{
    // Room for the longest pre-delay at this rate, so that a pre-delay change
    // never needs a larger buffer.
    preDelayLine.ensureCapacity(ceilToSampleCount(static_cast<double>(sampleRate) * maxPreDelayMs / 1000.0));
}

// Returns the value last given to setParameter, not the clamped or rounded quantity derived from
// it; an unknown index gives 0.
template <typename T>
double DattorroReverb<T>::getParameter(int index) const
{
    switch (index)
    {
        case preDelayParameter: return preDelayMs;
        case earlyLevelParameter: return earlyLevel;
        case bandwidthParameter: return bandwidth;
        case decayParameter: return decay;
        case dampingParameter: return damping;
        case densityParameter: return density;
        case timeParameter: return time;
        case modulationParameter: return modulation;
        case dryGainParameter: return dryGain;
        case wetGainParameter: return wetGain;
        default: return 0.0;
    }
}

template <typename T>
void DattorroReverb<T>::setParameter(int index, double x)
{
    switch (index)
    {
        case preDelayParameter:
        {
            preDelayMs = x;
            // Rounded up to whole samples: 2.5 ms at 44100 Hz is 110.25, so 111 samples. Zero,
            // negative and NaN input all take the other branch and give a delay of one sample.
            const std::int32_t d =
                x > 0.0 ? toInt32OrZero(std::ceil(static_cast<double>(preDelayLine.getSampleRate()) * x / 1000.0)) : 1;
            preDelayLine.setDelay(d, delayUnitSamples);
            break;
        }
        case earlyLevelParameter: earlyLevel = x; break;
        case bandwidthParameter:
        {
            bandwidth = x;
            bandwidthFilter.setCoefficient(x);
            // Maps 0 to 0 and 1 to 1 but bends upwards between them, so the early reflections get
            // a higher coefficient than the tank input: a bandwidth of 0.5 gives 4.5 / 5 = 0.9.
            const double early = 9.0 * x / (8.0 * x + 1.0);
            earlySmootherLeft.setCoefficient(early);
            earlySmootherRight.setCoefficient(early);
            break;
        }
        case decayParameter:
        {
            decay = x;
            // The decay diffusers follow the decay within 0.25 to 0.5: a decay of 0.2 gives 0.35,
            // while 0.05 is raised to 0.25 and 0.7 is held at 0.5.
            const double g = std::min(0.5, std::max(0.25, x + 0.15));
            leftDecayDiffuser.coefficient = g;
            rightDecayDiffuser.coefficient = g;
            break;
        }
        case dampingParameter:
            // Damping is the complement of the filter coefficient, so 0 damping sets the
            // coefficient to 1.
            damping = x;
            dampingLeft.setCoefficient(1.0 - x);
            dampingRight.setCoefficient(1.0 - x);
            break;
        case densityParameter:
            density = x;
            leftModulatedDiffuser.coefficient = x;
            rightModulatedDiffuser.coefficient = x;
            break;
        case timeParameter: applyTime(x); break;
        case modulationParameter: modulation = x; break;
        case dryGainParameter: dryGain = x; break;
        case wetGainParameter: wetGain = x; break;
        default: break;
    }
}

// Scales the eight diffusers from their nominal lengths, not from their current delays, so
// repeated changes do not accumulate. The four tank delays are not touched here.
template <typename T>
void DattorroReverb<T>::applyTime(double x)
{
    DiffuserLine* diffusers[8] = {&inputDiffuser1,        &inputDiffuser2,    &inputDiffuser3,
                                  &inputDiffuser4,        &leftModulatedDiffuser, &leftDecayDiffuser,
                                  &rightModulatedDiffuser, &rightDecayDiffuser};
    for (DiffuserLine* diffuser : diffusers)
        diffuser->line.setDelay(
            ceilToSampleCount(static_cast<double>(diffuser->lengthMs) * x
                              * static_cast<double>(diffuser->line.getSampleRate()) / 1000.0),
            delayUnitSamples);
    // Stored before the call below, because computeOutputTaps reads the member to move the taps
    // along with the diffusers.
    time = x;
    computeOutputTaps();
}

// Derives the tap positions and modulation depth from time and sampleRate, so it has to run again
// after either changes.
template <typename T>
void DattorroReverb<T>::computeOutputTaps()
{
    const double rate = static_cast<double>(sampleRate);
    // Positions stay fractional because step reads them with interpolation: 4.06572 ms at 44100 Hz
    // and time 1 is about 179.3 samples. A negative or NaN product becomes 0.
    for (int k = 0; k < outputTapCount; ++k)
        outputTaps[k] = std::max(0.0, time * outputTapMs[k] * rate / 1000.0);
    // Unlike the taps, the depth is rounded up to whole samples: at 44100 Hz and time 1, about
    // 23.7 becomes 24.
    excursion = toInt32OrZero(std::ceil(time * excursionMs * rate / 1000.0));
}

// Clears the signal state and restarts the LFO; parameters, delay lengths and tap positions stay
// as they are.
template <typename T>
void DattorroReverb<T>::reset()
{
    lfoPhase = lfoStartPhase;
    earlyLeft.clear();
    earlyRight.clear();
    preDelayLine.clear();
    leftDelayA.clear();
    leftDelayB.clear();
    rightDelayA.clear();
    rightDelayB.clear();
    DiffuserLine* diffusers[8] = {&inputDiffuser1,        &inputDiffuser2,    &inputDiffuser3,
                                  &inputDiffuser4,        &leftModulatedDiffuser, &leftDecayDiffuser,
                                  &rightModulatedDiffuser, &rightDecayDiffuser};
    for (DiffuserLine* diffuser : diffusers)
        diffuser->line.clear();
    bandwidthFilter.reset();
    dampingLeft.reset();
    dampingRight.reset();
    earlySmootherLeft.reset();
    earlySmootherRight.reset();
}

template <typename T>
void DattorroReverb<T>::setSampleRate(float rate)
{
    // The negated comparison also rejects NaN; a rejected rate leaves the whole object unchanged.
    if (!(rate > 0.0f))
        return;
    // Stored first because sizePreDelay and computeOutputTaps below read this member.
    sampleRate = rate;
    lfoIncrement = lfoRate / static_cast<double>(rate);
    earlyLeft.setSampleRate(rate);
    earlyRight.setSampleRate(rate);
    preDelayLine.setSampleRate(rate);
    // Capacity comes before the delay: the buffer must have room at the new rate before the
    // pre-delay is set again in samples.
    sizePreDelay();
    // The pre-delay keeps its milliseconds exactly as a parameter change
    // would set them.
    setParameter(preDelayParameter, preDelayMs);
    leftDelayA.setSampleRate(rate);
    leftDelayB.setSampleRate(rate);
    rightDelayA.setSampleRate(rate);
    rightDelayB.setSampleRate(rate);
    DiffuserLine* diffusers[8] = {&inputDiffuser1,        &inputDiffuser2,    &inputDiffuser3,
                                  &inputDiffuser4,        &leftModulatedDiffuser, &leftDecayDiffuser,
                                  &rightModulatedDiffuser, &rightDecayDiffuser};
    for (DiffuserLine* diffuser : diffusers)
        diffuser->line.setSampleRate(rate);
    bandwidthFilter.setSampleRate(rate);
    dampingLeft.setSampleRate(rate);
    dampingRight.setSampleRate(rate);
    earlySmootherLeft.setSampleRate(rate);
    earlySmootherRight.setSampleRate(rate);
    computeOutputTaps();
    // Comes last so that nothing recorded at the old rate plays on at the new one.
    reset();
}

template <typename T>
const DelayLine<double>& DattorroReverb<T>::getTankDelay(int index) const
{
    switch (index)
    {
        case 0: return leftDelayA;
        case 1: return leftDelayB;
        case 2: return rightDelayA;
        default: return rightDelayB;
    }
}

// The indices follow the order of the diffuser arrays used elsewhere in this class; 7 and any
// value outside the range give the last diffuser.
template <typename T>
const DiffuserLine& DattorroReverb<T>::getDiffuser(int index) const
{
    switch (index)
    {
        case 0: return inputDiffuser1;
        case 1: return inputDiffuser2;
        case 2: return inputDiffuser3;
        case 3: return inputDiffuser4;
        case 4: return leftModulatedDiffuser;
        case 5: return leftDecayDiffuser;
        case 6: return rightModulatedDiffuser;
        default: return rightDecayDiffuser;
    }
}

template <typename T>
typename DattorroReverb<T>::Frame DattorroReverb<T>::step(double xL, double xR)
{
    Frame frame;

    // Early reflections, smoothed.
    frame.earlyLeft = earlySmootherLeft.process(earlyLeft.process(xL));
    frame.earlyRight = earlySmootherRight.process(earlyRight.process(xR));

    // LFO.
    const double m = std::sin(twoPi * lfoPhase);
    // The sine above uses the phase before this step, so the first sample after a reset sees the
    // start phase. Subtracting the floor brings the phase back below 1 even if one increment spans
    // several cycles.
    lfoPhase += lfoIncrement;
    if (lfoPhase >= 1.0)
        lfoPhase -= std::floor(lfoPhase);

    // Pre-delay, bandwidth and input diffusion.
    const double p = preDelayLine.process(0.5 * (xL + xR));
    double d = bandwidthFilter.process(p);
    d = inputDiffuser1.process(d);
    d = inputDiffuser2.process(d);
    d = inputDiffuser3.process(d);
    d = inputDiffuser4.process(d);

    // The modulation amount scales the offset as well as the sine, so at 0 the read position r
    // stays at 1.
    const double q = (m * lfoDepth + lfoOffset) * modulation;
    const double r = static_cast<double>(excursion) * q + 1.0;

    // The two halves of the tank feed each other through the B delays,
    // read before either half writes.
    const double fromLeft = leftDelayB.read();
    // Both are fetched here because the first half writes and advances its own B delay; reading
    // afterwards would hand the second half a line already moved on by one sample.
    const double fromRight = rightDelayB.read();

    auto half = [&](double feed, DiffuserLine& modulated, DelayLine<double>& delayA, OnePoleSmoother& dampingFilter,
                    DiffuserLine& decayDiffuser, DelayLine<double>& delayB) {
        const double g1 = modulated.coefficient;
        // The decay is applied here and again after damping, so one trip round both halves
        // multiplies the signal by it four times: a decay of 0.5 leaves at most 0.0625 from these
        // factors alone.
        const double mIn = decay * feed + d;
        const double v = modulated.line.read();
        // The line takes the same value as in DiffuserLine::process, but that method's output is
        // not used: the half continues with a read at the moving position r, which is why process
        // cannot be called here.
        modulated.line.write(mIn - g1 * (g1 * mIn + v));
        modulated.line.advance();
        const double modulatedOut = readInterpolated(modulated.line, r);
        const double delayed = delayA.process(modulatedOut);
        const double damped = dampingFilter.process(delayed) * decay;
        delayB.write(decayDiffuser.process(damped));
        delayB.advance();
    };
    half(fromRight, leftModulatedDiffuser, leftDelayA, dampingLeft, leftDecayDiffuser, leftDelayB);
    half(fromLeft, rightModulatedDiffuser, rightDelayA, dampingRight, rightDecayDiffuser, rightDelayB);

    // The taps are read after both halves have advanced. Each output takes four taps from the
    // opposite half and three, all subtracted, from its own, which makes the two sides differ
    // although the tank input is mono.
    const double* t = outputTaps;
    frame.tankLeft = outputTapGain
                     * (readInterpolated(rightDelayA, t[0]) + readInterpolated(rightDelayA, t[1])
                        - readInterpolated(rightDecayDiffuser.line, t[2]) + readInterpolated(rightDelayB, t[3])
                        - readInterpolated(leftDelayA, t[4]) - readInterpolated(leftDecayDiffuser.line, t[5])
                        - readInterpolated(leftDelayB, t[6]));
    frame.tankRight = outputTapGain
                      * (readInterpolated(leftDelayA, t[7]) + readInterpolated(leftDelayA, t[8])
                         - readInterpolated(leftDecayDiffuser.line, t[9]) + readInterpolated(leftDelayB, t[10])
                         - readInterpolated(rightDelayA, t[11]) - readInterpolated(rightDecayDiffuser.line, t[12])
                         - readInterpolated(rightDelayB, t[13]));
    return frame;
}

// Adds the wet signals of both sides without halving them, while the dry signal is added once.
template <typename T>
void DattorroReverb<T>::processMono(const T* in, T* out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const double x = static_cast<double>(in[i]);
        const Frame f = step(x, x);
        out[i] = static_cast<T>(
            (f.tankLeft + f.earlyLeft * earlyLevel + f.tankRight + f.earlyRight * earlyLevel) * wetGain + x * dryGain);
    }
}

template <typename T>
void DattorroReverb<T>::processMonoToStereo(const T* in, T* outLeft, T* outRight, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const double x = static_cast<double>(in[i]);
        const Frame f = step(x, x);
        outLeft[i] = static_cast<T>((f.tankLeft + f.earlyLeft * earlyLevel) * wetGain + x * dryGain);
        outRight[i] = static_cast<T>((f.tankRight + f.earlyRight * earlyLevel) * wetGain + x * dryGain);
    }
}

template <typename T>
void DattorroReverb<T>::processStereo(const T* inLeft, const T* inRight, T* outLeft, T* outRight, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // Both inputs are copied before either output is written, so the outputs may share the
        // input buffers, even with the channels swapped.
        const double xL = static_cast<double>(inLeft[i]);
        const double xR = static_cast<double>(inRight[i]);
        const Frame f = step(xL, xR);
        outLeft[i] = static_cast<T>((f.tankLeft + f.earlyLeft * earlyLevel) * wetGain + xL * dryGain);
        outRight[i] = static_cast<T>((f.tankRight + f.earlyRight * earlyLevel) * wetGain + xR * dryGain);
    }
}

// The member bodies live in this source file, so another sample type needs its own instantiation
// here to link.
template class DattorroReverb<double>;
}
