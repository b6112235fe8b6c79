/*
 * Adds reverberation to blocks of samples. The two inputs are averaged, pre-delayed, band-limited
 * and sent through four diffusers in series into a tank of two halves that feed each other; taps
 * along the tank's lines form the wet signal, and separate tapped lines supply early reflections
 * for each side. The process methods share renderStretches, which cuts a block into chunks for
 * renderChunk, and that works stage by stage or, where the delays are too short, calls step for
 * each sample. Both routes use the same lines, filters and LFO state, so a change to the
 * arithmetic of one has to be made in the other.
 */
#include "dsp/reverb/DattorroReverb.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The early reflections' taps (ms, gain) of the left and the right side.
constexpr double earlyTapsLeft[5][2] = {{19.7, 0.51}, {29.3, 0.44}, {37.8, 0.32}, {42.2, 0.25}, {67.1, 0.17}};
constexpr double earlyTapsRight[5][2] = {{13.3, 0.47}, {18.2, 0.33}, {20.9, 0.22}, {24.3, 0.15}, {43.1, 0.05}};
// Has to equal the largest time in the two tables above, since earlyLineSamples sizes the early
// lines from it. A longer tap added to a table needs this raised too.
constexpr double longestEarlyTapMs = 67.1;

// The early-reflection lines run at 44100 Hz until the first setSampleRate.
constexpr float earlyLineRate = 44100.0f;

std::int32_t toInt32OrZero(double x)
{
    // The negated comparison also catches NaN. Converting NaN or a value beyond the 32-bit range
    // to an integer is undefined behaviour, so these give 0, as negative values do.
    if (!(x >= 0.0) || x > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    // The conversion drops the fraction, which is why the callers here apply ceil first.
    return static_cast<std::int32_t>(x);
}
// The modulated diffuser's writes: mIn = decay feed + d, the line takes
// mIn - g (g mIn + v) with v its delayed sample.
void modulatedWriteRun(const float* __restrict read, float* __restrict write, const float* __restrict feed,
                       const float* __restrict d, float decay, float g, std::int32_t n)
{
    // Both loops share j, so the scalar loop takes up where the vector loop stops. With n = 10 the
    // vector loop handles samples 0 to 7 and the scalar loop 8 and 9; without SSE2 the scalar loop
    // does them all.
    std::int32_t j = 0;
#if defined(__SSE2__)
    // Four samples at a time, the same operations in the same order.
    const __m128 dd = _mm_set1_ps(decay);
    const __m128 gg = _mm_set1_ps(g);
    for (; j + 4 <= n; j += 4)
    {
        // Unaligned loads and stores are needed because a run may start at any offset within the
        // line and the feed arrays.
        const __m128 mIn = _mm_add_ps(_mm_mul_ps(dd, _mm_loadu_ps(feed + j)), _mm_loadu_ps(d + j));
        const __m128 inner = _mm_add_ps(_mm_mul_ps(gg, mIn), _mm_loadu_ps(read + j));
        _mm_storeu_ps(write + j, _mm_sub_ps(mIn, _mm_mul_ps(gg, inner)));
    }
#endif
    for (; j < n; ++j)
    {
        // With decay 0.5, feed 0.2 and d 0.1, mIn is 0.2; with g 0.7 and a delayed sample of 0.3
        // the line then takes 0.2 - 0.7 x (0.14 + 0.3) = -0.108.
        const float mIn = decay * feed[j] + d[j];
        write[j] = mIn - g * (g * mIn + read[j]);
    }
}

// n calls of line.process(in[j]) into out (not in): the samples already in
// the line while the delay lasts, then the block's own input.
void delayBlock(DelayLine<float>& line, const float* in, float* out, std::int32_t n)
{
    // For a delay of 3 and n = 8, three samples come from the line and in[0] to in[4] fill out[3]
    // to out[7]. When the delay is n or more, the copy below is empty. The write comes last so
    // that the peek still sees the line as it was before this block.
    const std::int32_t d = std::min(line.getDelay(), n);
    line.peekBlock(out, d);
    std::copy(in, in + (n - d), out + d);
    line.writeBlock(in, n);
}
} // namespace

// The early lines and their smoothers start at 44100 Hz whatever rate is passed, while the rest is
// built for rate. The body then fills in what depends on several fields: the LFO table needs
// lfoIncrement, and the tap positions need sampleRate and time.
template <typename T>
DattorroReverb<T>::DattorroReverb(float rate)
    : sampleRate(rate), lfoIncrement(lfoRate / static_cast<double>(rate)), earlyLeft(earlyLineSamples(), earlyLineRate),
      earlyRight(earlyLineSamples(), earlyLineRate), preDelayLine(10.0f, rate), leftDelayA(149.62534f, rate),
      leftDelayB(124.99579f, rate), rightDelayA(141.6955f, rate), rightDelayB(106.28003f, rate),
      bandwidthFilter(1.0, rate), dampingLeft(1.0, rate), dampingRight(1.0, rate), earlySmootherLeft(1.0, 44100.0f),
      earlySmootherRight(1.0, 44100.0f), inputDiffuser1(-0.75, 4.77134f, rate), inputDiffuser2(-0.75, 3.5953f, rate),
      inputDiffuser3(0.625, 12.7348f, rate), inputDiffuser4(0.625, 9.30748f, rate),
      leftModulatedDiffuser(0.7, 23.11749f, rate), leftDecayDiffuser(0.5, 60.48183f, rate),
      rightModulatedDiffuser(0.7, 31.04733f, rate), rightDecayDiffuser(0.5, 89.24431f, rate)
{
    computeLfoTable();
    sizePreDelay();
    // Passing a field to its own setter looks redundant, but it replaces the coefficient of 1.0
    // the smoothers were built with. The bandwidth call also sets the two early smoothers.
    setParameter(bandwidthParameter, bandwidth);
    setParameter(dampingParameter, damping);

    for (const auto& tap : earlyTapsLeft)
        earlyLeft.addTap(tap[0], tap[1]);
    for (const auto& tap : earlyTapsRight)
        earlyRight.addTap(tap[0], tap[1]);

    computeOutputTaps();
}

// The tap alone takes 67.1 x 44100 / 1000 = 2959.11 samples before rounding. The initializer list
// calls this while members are still being built, so it must keep to constants.
template <typename T>
std::int32_t DattorroReverb<T>::earlyLineSamples()
{
    // The longest tap and a block of samples: the line (twice as long) lets
    // a whole block be read back from every tap at once.
    return ceilToSampleCount(longestEarlyTapMs * static_cast<double>(earlyLineRate) / 1000.0) + maxChunk;
}

// Reads the sampleRate field, not the line's own rate, so that field has to be updated first.
// setSampleRate sets the pre-delay again right after this.
template <typename T>
void DattorroReverb<T>::sizePreDelay()
{
    // Room for the longest pre-delay at this rate and no more, so that a
    // pre-delay change never needs a larger buffer.
    preDelayLine.setMaxDelay(ceilToSampleCount(static_cast<double>(sampleRate) * maxPreDelayMs / 1000.0));
}

// Returns the value as it was last set, not the coefficient or sample count derived from it. An
// unknown index gives 0.0, which can't be told from a parameter that is really zero.
template <typename T>
double DattorroReverb<T>::getParameter(int index) const
{
    switch (index)
    {
        case preDelayParameter:
            return preDelayMs;
        case earlyLevelParameter:
            return earlyLevel;
        case bandwidthParameter:
            return bandwidth;
        case decayParameter:
            return decay;
        case dampingParameter:
            return damping;
        case densityParameter:
            return density;
        case timeParameter:
            return time;
        case modulationParameter:
            return modulation;
        case dryGainParameter:
            return dryGain;
        case wetGainParameter:
            return wetGain;
        default:
            return 0.0;
    }
}

// Stores x unclamped and updates what is derived from it in the same call, so later samples use
// the new value. The signal held in the lines is not cleared here; an unknown index is ignored.
template <typename T>
void DattorroReverb<T>::setParameter(int index, double x)
{
    switch (index)
    {
        case preDelayParameter:
        {
            preDelayMs = x;
            // Rounds up to whole samples: 10 ms at 44100 Hz gives 441, and 0.01 ms gives 1. Zero,
            // negative and NaN times also take the one-sample delay, while a count too large for
            // 32 bits becomes 0.
            const std::int32_t d =
                x > 0.0 ? toInt32OrZero(std::ceil(static_cast<double>(preDelayLine.getSampleRate()) * x / 1000.0)) : 1;
            preDelayLine.setDelay(d, delayUnitSamples);
            break;
        }
        case earlyLevelParameter:
            earlyLevel = x;
            break;
        case bandwidthParameter:
        {
            bandwidth = x;
            bandwidthFilter.setCoefficient(x);
            // Keeps 0 at 0 and 1 at 1 but lifts the values between, so the early reflections get a
            // higher coefficient than the tank's input: 0.1 becomes 0.5 and 0.5 becomes 0.9.
            const double early = 9.0 * x / (8.0 * x + 1.0);
            earlySmootherLeft.setCoefficient(early);
            earlySmootherRight.setCoefficient(early);
            break;
        }
        case decayParameter:
        {
            decay = x;
            // Ties the decay diffusers to the decay, held between 0.25 and 0.5. A decay of 0.2
            // gives 0.35; from 0.35 upward the result stays at 0.5, and from 0.1 downward at 0.25.
            const double g = std::min(0.5, std::max(0.25, x + 0.15));
            leftDecayDiffuser.coefficient = g;
            rightDecayDiffuser.coefficient = g;
            break;
        }
        case dampingParameter:
            damping = x;
            // The smoothers take the complement, so a damping of 0 gives the coefficient 1.0 and
            // more damping a smaller one.
            dampingLeft.setCoefficient(1.0 - x);
            dampingRight.setCoefficient(1.0 - x);
            break;
        case densityParameter:
            density = x;
            leftModulatedDiffuser.coefficient = x;
            rightModulatedDiffuser.coefficient = x;
            break;
        case timeParameter:
            applyTime(x);
            break;
        case modulationParameter:
            modulation = x;
            break;
        case dryGainParameter:
            dryGain = x;
            break;
        case wetGainParameter:
            wetGain = x;
            break;
        default:
            break;
    }
}

// Scales the eight diffuser lines, starting from each one's nominal lengthMs, so repeated calls
// don't compound. The pre-delay and the four tank delays keep their lengths, although the output
// taps that read the tank delays do move with time.
template <typename T>
void DattorroReverb<T>::applyTime(double x)
{
    DiffuserLine* diffusers[8] = {&inputDiffuser1,         &inputDiffuser2,        &inputDiffuser3,
                                  &inputDiffuser4,         &leftModulatedDiffuser, &leftDecayDiffuser,
                                  &rightModulatedDiffuser, &rightDecayDiffuser};
    for (DiffuserLine* diffuser : diffusers)
        diffuser->line.setDelay(ceilToSampleCount(static_cast<double>(diffuser->lengthMs) * x *
                                                  static_cast<double>(diffuser->line.getSampleRate()) / 1000.0),
                                delayUnitSamples);
    // Must be stored before computeOutputTaps, which reads the field and not x.
    time = x;
    computeOutputTaps();
}

// Tap positions stay fractional because they are read with interpolation; the excursion is rounded
// up to whole samples since it also bounds how far the modulated reads reach. With time 1 at 44100
// Hz, the first tap lies at about 394.16 samples and the excursion is 23.7 rounded up to 24. Has
// to run again whenever time or sampleRate changes.
template <typename T>
void DattorroReverb<T>::computeOutputTaps()
{
    const double rate = static_cast<double>(sampleRate);
    for (int k = 0; k < outputTapCount; ++k)
        outputTaps[k] = std::max(0.0, time * outputTapMs[k] * rate / 1000.0);
    excursion = toInt32OrZero(std::ceil(time * excursionMs * rate / 1000.0));
}

// Silences the signal path and restarts the LFO while leaving parameters and delay lengths alone.
template <typename T>
void DattorroReverb<T>::reset()
{
    lfoPhase = lfoStartPhase;
    // Zero marks an anchor, which makes lfoPositions derive lfoSine and lfoCosine afresh from
    // lfoPhase; that is why those two aren't reset here.
    lfoSinceAnchor = 0;
    earlyLeft.clear();
    earlyRight.clear();
    preDelayLine.clear();
    leftDelayA.clear();
    leftDelayB.clear();
    rightDelayA.clear();
    rightDelayB.clear();
    DiffuserLine* diffusers[8] = {&inputDiffuser1,         &inputDiffuser2,        &inputDiffuser3,
                                  &inputDiffuser4,         &leftModulatedDiffuser, &leftDecayDiffuser,
                                  &rightModulatedDiffuser, &rightDecayDiffuser};
    for (DiffuserLine* diffuser : diffusers)
        diffuser->line.clear();
    bandwidthFilter.reset();
    dampingLeft.reset();
    dampingRight.reset();
    earlySmootherLeft.reset();
    earlySmootherRight.reset();
}

// The order matters: sampleRate comes first because sizePreDelay and computeOutputTaps read it,
// and lfoIncrement comes before the table built from it. The closing reset drops any reverb tail
// still sounding.
template <typename T>
void DattorroReverb<T>::setSampleRate(float rate)
{
    // Written as a negation so that NaN is refused along with zero and negative rates; the object
    // then stays exactly as it was.
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    lfoIncrement = lfoRate / static_cast<double>(rate);
    computeLfoTable();
    earlyLeft.setSampleRate(rate);
    earlyRight.setSampleRate(rate);
    preDelayLine.setSampleRate(rate);
    sizePreDelay();
    // The pre-delay keeps its milliseconds exactly as a parameter change
    // would set them.
    setParameter(preDelayParameter, preDelayMs);
    leftDelayA.setSampleRate(rate);
    leftDelayB.setSampleRate(rate);
    rightDelayA.setSampleRate(rate);
    rightDelayB.setSampleRate(rate);
    DiffuserLine* diffusers[8] = {&inputDiffuser1,         &inputDiffuser2,        &inputDiffuser3,
                                  &inputDiffuser4,         &leftModulatedDiffuser, &leftDecayDiffuser,
                                  &rightModulatedDiffuser, &rightDecayDiffuser};
    for (DiffuserLine* diffuser : diffusers)
        diffuser->line.setSampleRate(rate);
    bandwidthFilter.setSampleRate(rate);
    dampingLeft.setSampleRate(rate);
    dampingRight.setSampleRate(rate);
    earlySmootherLeft.setSampleRate(rate);
    earlySmootherRight.setSampleRate(rate);
    computeOutputTaps();
    reset();
}

// Any index outside 0 to 2 yields the right B delay, so the reference returned is valid for every
// argument.
template <typename T>
const DelayLine<float>& DattorroReverb<T>::getTankDelay(int index) const
{
    switch (index)
    {
        case 0:
            return leftDelayA;
        case 1:
            return leftDelayB;
        case 2:
            return rightDelayA;
        default:
            return rightDelayB;
    }
}

// Indices follow the signal: 0 to 3 are the input chain, 4 and 5 the left half, 6 and 7 the right
// half. Other values fall through to the last one.
template <typename T>
const DiffuserLine& DattorroReverb<T>::getDiffuser(int index) const
{
    switch (index)
    {
        case 0:
            return inputDiffuser1;
        case 1:
            return inputDiffuser2;
        case 2:
            return inputDiffuser3;
        case 3:
            return inputDiffuser4;
        case 4:
            return leftModulatedDiffuser;
        case 5:
            return leftDecayDiffuser;
        case 6:
            return rightModulatedDiffuser;
        default:
            return rightDecayDiffuser;
    }
}

// Holds the cosine and sine of the angle the LFO covers in j samples, so that lfoPositions can
// rotate from an anchor without calling sin per sample. It is only right for the current
// lfoIncrement.
template <typename T>
void DattorroReverb<T>::computeLfoTable()
{
    for (int j = 0; j < lfoAnchorPeriod; ++j)
    {
        lfoTableCos[j] = std::cos(twoPi * lfoIncrement * j);
        lfoTableSin[j] = std::sin(twoPi * lfoIncrement * j);
    }
}

// Writes n read positions, counted in samples back from the write point, and moves the LFO on by n
// samples. step asks for one value at a time and renderChunk for a whole stretch.
template <typename T>
void DattorroReverb<T>::lfoPositions(double* r, int n)
{
    // The anchors follow the sample count, so any split of the stream into
    // blocks gives the same values.
    const double e = static_cast<double>(excursion);
    for (int j = 0; j < n;)
    {
        if (lfoSinceAnchor == 0)
        {
            lfoSine = std::sin(twoPi * lfoPhase);
            lfoCosine = std::cos(twoPi * lfoPhase);
        }
        // A run stops at the next anchor even in mid-block. If 10 samples remain before it and 32
        // are wanted, the first run makes 10 and the next pass starts from a fresh sine and
        // cosine, which also keeps rounding errors from building up.
        const int run = std::min(n - j, lfoAnchorPeriod - lfoSinceAnchor);
        const double s0 = lfoSine;
        const double c0 = lfoCosine;
        const double* ct = lfoTableCos + lfoSinceAnchor;
        const double* st = lfoTableSin + lfoSinceAnchor;
        for (int m = 0; m < run; ++m)
        {
            // The sum may stray past +-1 by rounding; the sine never does.
            const double sine = std::min(1.0, std::max(-1.0, s0 * ct[m] + c0 * st[m]));
            // Uses sin(a + b) = sin a cos b + cos a sin b from the line above. The added 1 makes
            // the nearest read the sample just written, since the line has advanced by then. With
            // an excursion of 24, modulation 1 and a bracket of 0.5, the position is 13; with
            // modulation 0 it stays at 1.
            r[j + m] = e * ((sine * lfoDepth + lfoOffset) * modulation) + 1.0;
        }
        j += run;
        lfoSinceAnchor += run;
        if (lfoSinceAnchor == lfoAnchorPeriod)
        {
            lfoSinceAnchor = 0;
            lfoPhase += lfoAnchorPeriod * lfoIncrement;
            // The phase counts in cycles, so dropping the whole part leaves the sine unchanged and
            // keeps the number small enough to stay precise over long runs.
            lfoPhase -= std::floor(lfoPhase);
        }
    }
}

// Runs the whole network for one sample. It has no minimum delay to respect, which is why
// renderChunk falls back on it, and its order of operations and its casts to float are the pattern
// the block route follows.
template <typename T>
typename DattorroReverb<T>::Frame DattorroReverb<T>::step(double xL, double xR)
{
    Frame frame;

    // Early reflections, smoothed.
    frame.earlyLeft = earlySmootherLeft.process(static_cast<double>(earlyLeft.process(static_cast<float>(xL))));
    frame.earlyRight = earlySmootherRight.process(static_cast<double>(earlyRight.process(static_cast<float>(xR))));

    // LFO.
    double r;
    lfoPositions(&r, 1);

    // Pre-delay, bandwidth and input diffusion.
    const float p = preDelayLine.process(static_cast<float>(0.5 * (xL + xR)));
    float d = static_cast<float>(bandwidthFilter.process(static_cast<double>(p)));
    d = inputDiffuser1.process(d);
    d = inputDiffuser2.process(d);
    d = inputDiffuser3.process(d);
    d = inputDiffuser4.process(d);

    const float decayF = static_cast<float>(decay);

    // The two halves of the tank feed each other through the B delays,
    // read before either half writes.
    const float fromLeft = leftDelayB.read();
    // The left half runs first and advances leftDelayB, so reading inside the halves would hand
    // the right half a feed one sample off from the left's.
    const float fromRight = rightDelayB.read();

    auto half = [&](float feed, DiffuserLine& modulated, DelayLine<float>& delayA, OnePoleSmoother& dampingFilter,
                    DiffuserLine& decayDiffuser, DelayLine<float>& delayB) {
        const float g1 = static_cast<float>(modulated.coefficient);
        const float mIn = decayF * feed + d;
        const float v = modulated.line.read();
        modulated.line.write(mIn - g1 * (g1 * mIn + v));
        modulated.line.advance();
        // Read after the write and advance, so r = 1 returns the sample stored just above. v, in
        // contrast, is taken before the write.
        const float modulatedOut = readInterpolated(modulated.line, r);
        const float delayed = delayA.process(modulatedOut);
        // This is the second use of decay in a half, after the one on the feed: with a decay of
        // 0.5, the feed is scaled by 0.25 on its way through, apart from the filters. The product
        // is formed in double and then narrowed, as in renderChunk.
        const float damped = static_cast<float>(dampingFilter.process(static_cast<double>(delayed)) * decay);
        delayB.write(decayDiffuser.process(damped));
        delayB.advance();
    };
    half(fromRight, leftModulatedDiffuser, leftDelayA, dampingLeft, leftDecayDiffuser, leftDelayB);
    half(fromLeft, rightModulatedDiffuser, rightDelayA, dampingRight, rightDecayDiffuser, rightDelayB);

    const double* t = outputTaps;
    const float outputGain = static_cast<float>(outputTapGain);
    // The left output adds taps from the right half's A and B delays and subtracts the rest; the
    // right output mirrors this with the halves exchanged. The taps are read after both halves
    // have written, so the current sample is already in the lines.
    frame.tankLeft = outputGain * (readInterpolated(rightDelayA, t[0]) + readInterpolated(rightDelayA, t[1]) -
                                   readInterpolated(rightDecayDiffuser.line, t[2]) +
                                   readInterpolated(rightDelayB, t[3]) - readInterpolated(leftDelayA, t[4]) -
                                   readInterpolated(leftDecayDiffuser.line, t[5]) - readInterpolated(leftDelayB, t[6]));
    frame.tankRight =
        outputGain * (readInterpolated(leftDelayA, t[7]) + readInterpolated(leftDelayA, t[8]) -
                      readInterpolated(leftDecayDiffuser.line, t[9]) + readInterpolated(leftDelayB, t[10]) -
                      readInterpolated(rightDelayA, t[11]) - readInterpolated(rightDecayDiffuser.line, t[12]) -
                      readInterpolated(rightDelayB, t[13]));
    return frame;
}

// Tells whether n samples can go through one stage at a time. With a B delay of 20 and n = 32,
// sample 20 would need the feed written by sample 0 of the same stretch, which doesn't exist yet
// when the feeds are read.
template <typename T>
bool DattorroReverb<T>::canRenderDirectly(int n) const
{
    // The halves read each other's B delay for the whole stretch before
    // writing theirs.
    if (leftDelayB.getDelay() < n || rightDelayB.getDelay() < n)
        return false;
    // The modulated reads lie 1 .. excursion x |modulation| + 1 samples back.
    if (!(modulation >= 0.0 && modulation <= 1.0))
        return false;
    // The deepest position is excursion x modulation + 1, and interpolation touches one sample
    // further back. With an excursion of 24 and modulation 0.5 that makes 14.
    const double deepest = static_cast<double>(excursion) * modulation + 2.0;
    if (!canReadBack(leftModulatedDiffuser.line, deepest, n) || !canReadBack(rightModulatedDiffuser.line, deepest, n))
        return false;
    // Entry k must name the line that outputTaps[k] is read from in step and in the tap tables of
    // renderChunk; otherwise the check covers the wrong line.
    const DelayLine<float>* tapLines[outputTapCount] = {&rightDelayA,
                                                        &rightDelayA,
                                                        &rightDecayDiffuser.line,
                                                        &rightDelayB,
                                                        &leftDelayA,
                                                        &leftDecayDiffuser.line,
                                                        &leftDelayB,
                                                        &leftDelayA,
                                                        &leftDelayA,
                                                        &leftDecayDiffuser.line,
                                                        &leftDelayB,
                                                        &rightDelayA,
                                                        &rightDecayDiffuser.line,
                                                        &rightDelayB};
    for (int k = 0; k < outputTapCount; ++k)
        if (!canReadBack(*tapLines[k], outputTaps[k], n))
            return false;
    return true;
}

// Fills the tank and early outputs for n samples, with gains not yet applied. n must not exceed
// maxChunk, the size of the stack buffers here.
template <typename T>
void DattorroReverb<T>::renderChunk(const double* xL, const double* xR, int n, float* tankL, float* tankR,
                                    double* earlyL, double* earlyR)
{
    // Decided anew for each chunk, so a parameter change can switch routes in mid-stream; the
    // state carries over because both routes advance the same members.
    if (!canRenderDirectly(n))
    {
        for (int j = 0; j < n; ++j)
        {
            const Frame f = step(xL[j], xR[j]);
            tankL[j] = f.tankLeft;
            tankR[j] = f.tankRight;
            earlyL[j] = f.earlyLeft;
            earlyR[j] = f.earlyRight;
        }
        return;
    }

    // Early reflections, smoothed below.
    float earlyInL[maxChunk], earlyInR[maxChunk], earlyOutL[maxChunk], earlyOutR[maxChunk];
    for (int j = 0; j < n; ++j)
    {
        earlyInL[j] = static_cast<float>(xL[j]);
        earlyInR[j] = static_cast<float>(xR[j]);
    }
    earlyLeft.processBlock(earlyInL, earlyOutL, n);
    earlyRight.processBlock(earlyInR, earlyOutR, n);

    // LFO: the modulated read positions.
    double r[maxChunk];
    lfoPositions(r, n);

    // Pre-delay, bandwidth and input diffusion, stage by stage.
    float d[maxChunk];
    {
        float mid[maxChunk];
        for (int j = 0; j < n; ++j)
            mid[j] = static_cast<float>(0.5 * (xL[j] + xR[j]));
        delayBlock(preDelayLine, mid, d, n);
    }
    // The three one-pole chains in one loop, so that they overlap.
    for (int j = 0; j < n; ++j)
    {
        earlyL[j] = earlySmootherLeft.process(static_cast<double>(earlyOutL[j]));
        earlyR[j] = earlySmootherRight.process(static_cast<double>(earlyOutR[j]));
        d[j] = static_cast<float>(bandwidthFilter.process(static_cast<double>(d[j])));
    }
    // Each diffuser can finish the whole stretch before the next begins, because nothing later in
    // the chain feeds back into an earlier one.
    for (DiffuserLine* diffuser : {&inputDiffuser1, &inputDiffuser2, &inputDiffuser3, &inputDiffuser4})
        diffuser->processBlock(d, n);

    // The two halves of the tank feed each other through the B delays, whose
    // delay exceeds the stretch: both feeds are read before either half
    // writes.
    float fromLeft[maxChunk] = {};
    float fromRight[maxChunk] = {};
    const float decayF = static_cast<float>(decay);
    leftDelayB.peekBlock(fromLeft, n);
    rightDelayB.peekBlock(fromRight, n);

    // Both halves stage by stage; the damping filters share one loop so
    // that their chains overlap.
    auto modulatedStage = [&](const float* feed, DiffuserLine& modulated, DelayLine<float>& delayA, float* out) {
        const float g1 = static_cast<float>(modulated.coefficient);
        if (modulated.line.canRunBlock(n))
            modulated.line.runBlock(n, [&](const float* read, float* write, std::int32_t offset, std::int32_t run) {
                // The callback may get the stretch in pieces, so feed and d are shifted by the
                // piece's offset to stay in step with the line.
                modulatedWriteRun(read, write, feed + offset, d + offset, decayF, g1, run);
            });
        else
            for (int j = 0; j < n; ++j)
            {
                const float mIn = decayF * feed[j] + d[j];
                const float v = modulated.line.read();
                modulated.line.write(mIn - g1 * (g1 * mIn + v));
                modulated.line.advance();
            }
        // Each read as step() makes it just after its sample was written.
        const std::int32_t capacity = modulated.line.getCapacity();
        const float* s = modulated.line.getBuffer();
        // Taken after the n writes, so sample j of this stretch sits at slot end - n + j, before
        // any wrap.
        const std::int32_t end = modulated.line.getWriteIndex();
        float read[maxChunk];
        // r lies between 1 and excursion + 1 here (canRenderDirectly), so
        // truncation is floor; when no read of the stretch wraps around the
        // buffer, the slots follow without checks.
        if (end - n - excursion - 1 >= 0)
        {
            // The lowest slot touched is end - n - excursion - 1, reached at j = 0 with the
            // deepest read and its older neighbour. For end = 100, n = 32 and an excursion of 24
            // that is 43, so no index goes negative.
            for (int j = 0; j < n; ++j)
            {
                const std::int32_t whole = static_cast<std::int32_t>(r[j]);
                const float frac = static_cast<float>(r[j] - static_cast<double>(whole));
                // With end = 100, n = 32, j = 0 and whole = 1, this is slot 68, where sample 0 was
                // written.
                const float* p = s + (end - n + 1 + j - whole);
                // p[-1] is the older neighbour, so a position of 2.25 lies a quarter of the way
                // from two samples back to three back.
                read[j] = p[0] + (p[-1] - p[0]) * frac;
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                const std::int32_t whole = static_cast<std::int32_t>(r[j]);
                const float frac = static_cast<float>(r[j] - static_cast<double>(whole));
                // Here the index can fall below zero: capacity 1000, end = 10, n = 32, j = 0 and
                // whole = 1 give -22, which becomes 978. The older neighbour wraps separately,
                // since slot 0 is preceded by the last slot.
                std::int32_t i0 = end - n + 1 + j - whole;
                if (i0 < 0)
                    i0 += capacity;
                const std::int32_t i1 = i0 == 0 ? capacity - 1 : i0 - 1;
                read[j] = s[i0] + (s[i1] - s[i0]) * frac;
            }
        }
        delayA.processBlock(read, out, n);
    };
    float dampedL[maxChunk], dampedR[maxChunk];
    // The order of these two calls is free, as both feeds were copied out beforehand and each half
    // touches only its own lines.
    modulatedStage(fromRight, leftModulatedDiffuser, leftDelayA, dampedL);
    modulatedStage(fromLeft, rightModulatedDiffuser, rightDelayA, dampedR);
    for (int j = 0; j < n; ++j)
    {
        dampedL[j] = static_cast<float>(dampingLeft.process(static_cast<double>(dampedL[j])) * decay);
        dampedR[j] = static_cast<float>(dampingRight.process(static_cast<double>(dampedR[j])) * decay);
    }
    leftDecayDiffuser.processBlock(dampedL, n);
    rightDecayDiffuser.processBlock(dampedR, n);
    // The B delays are written last, with the diffused signal that the other half will receive as
    // its feed in a later stretch.
    leftDelayB.writeBlock(dampedL, n);
    rightDelayB.writeBlock(dampedR, n);

    // Output taps, in step()'s order and signs.
    for (int j = 0; j < n; ++j)
        tankL[j] = tankR[j] = 0.0f;
    const double* t = outputTaps;
    // Signs become gains here. The order of entries is kept as in step because float addition
    // rounds differently when the terms are summed in another order.
    const ReadBackTap<float> leftTaps[7] = {
        {&rightDelayA, t[0], 1.0f}, {&rightDelayA, t[1], 1.0f}, {&rightDecayDiffuser.line, t[2], -1.0f},
        {&rightDelayB, t[3], 1.0f}, {&leftDelayA, t[4], -1.0f}, {&leftDecayDiffuser.line, t[5], -1.0f},
        {&leftDelayB, t[6], -1.0f}};
    const ReadBackTap<float> rightTaps[7] = {
        {&leftDelayA, t[7], 1.0f},   {&leftDelayA, t[8], 1.0f},    {&leftDecayDiffuser.line, t[9], -1.0f},
        {&leftDelayB, t[10], 1.0f},  {&rightDelayA, t[11], -1.0f}, {&rightDecayDiffuser.line, t[12], -1.0f},
        {&rightDelayB, t[13], -1.0f}};
    // The lines have already advanced by the whole stretch, so each output sample must look back
    // from its own moment and not from the write point; canRenderDirectly has checked that the
    // lines reach that far.
    accumulateReadBackTaps(leftTaps, tankL, n, true);
    accumulateReadBackTaps(rightTaps, tankR, n, true);
    const float outputGain = static_cast<float>(outputTapGain);
    for (int j = 0; j < n; ++j)
    {
        tankL[j] = outputGain * tankL[j];
        tankR[j] = outputGain * tankR[j];
    }
}

// Widens each chunk to double, renders it and hands the results to emit, which mixes them at
// offset done. The chunk's input is copied before emit writes any output, and the dry signal comes
// from that copy, so a caller may pass the same buffer as input and output. Nothing happens for n
// of 0 or less.
template <typename T>
template <typename Emit>
void DattorroReverb<T>::renderStretches(const T* inLeft, const T* inRight, int n, Emit&& emit)
{
    double xL[maxChunk], xR[maxChunk], earlyL[maxChunk], earlyR[maxChunk];
    float tankL[maxChunk], tankR[maxChunk];
    for (int done = 0; done < n;)
    {
        const int m = std::min(maxChunk, n - done);
        for (int j = 0; j < m; ++j)
        {
            xL[j] = static_cast<double>(inLeft[done + j]);
            xR[j] = static_cast<double>(inRight[done + j]);
        }
        renderChunk(xL, xR, m, tankL, tankR, earlyL, earlyR);
        emit(done, m, xL, xR, tankL, tankR, earlyL, earlyR);
        done += m;
    }
}

// Both wet sides are added without halving. With tanks of 0.1 and 0.2, no early part, a wet gain
// of 0.5, a dry gain of 1 and an input of 0.4, the output is 0.15 + 0.4 = 0.55.
template <typename T>
void DattorroReverb<T>::processMono(const T* in, T* out, int n)
{
    renderStretches(in, in, n,
                    [&](int at, int m, const double* x, const double*, const float* tankL, const float* tankR,
                        const double* earlyL, const double* earlyR) {
                        for (int j = 0; j < m; ++j)
                            out[at + j] = static_cast<T>(
                                (tankL[j] + earlyL[j] * earlyLevel + tankR[j] + earlyR[j] * earlyLevel) * wetGain +
                                x[j] * dryGain);
                    });
}

// Passes the same input for both sides, so the difference between the outputs comes from the tank
// taps and the early tables alone; the dry part is equal in both.
template <typename T>
void DattorroReverb<T>::processMonoToStereo(const T* in, T* outLeft, T* outRight, int n)
{
    renderStretches(in, in, n,
                    [&](int at, int m, const double* x, const double*, const float* tankL, const float* tankR,
                        const double* earlyL, const double* earlyR) {
                        for (int j = 0; j < m; ++j)
                        {
                            outLeft[at + j] =
                                static_cast<T>((tankL[j] + earlyL[j] * earlyLevel) * wetGain + x[j] * dryGain);
                            outRight[at + j] =
                                static_cast<T>((tankR[j] + earlyR[j] * earlyLevel) * wetGain + x[j] * dryGain);
                        }
                    });
}

// The early and dry parts keep the sides apart, but the tank is fed only their average. Inputs of
// 1 and -1 cancel there and add nothing new to the tail.
template <typename T>
void DattorroReverb<T>::processStereo(const T* inLeft, const T* inRight, T* outLeft, T* outRight, int n)
{
    renderStretches(inLeft, inRight, n,
                    [&](int at, int m, const double* xL, const double* xR, const float* tankL, const float* tankR,
                        const double* earlyL, const double* earlyR) {
                        for (int j = 0; j < m; ++j)
                        {
                            outLeft[at + j] =
                                static_cast<T>((tankL[j] + earlyL[j] * earlyLevel) * wetGain + xL[j] * dryGain);
                            outRight[at + j] =
                                static_cast<T>((tankR[j] + earlyR[j] * earlyLevel) * wetGain + xR[j] * dryGain);
                        }
                    });
}

// The member templates are defined in this source file, so code elsewhere can link only against
// the types instantiated here. Another sample type needs its own line.
template class DattorroReverb<double>;
}
