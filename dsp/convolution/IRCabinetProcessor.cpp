#include "dsp/convolution/IRCabinetProcessor.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{

namespace
{
// Butterworth quality factor, formed in single precision.
const float butterworthQ = std::sqrt(2.0f) * 0.5f;

// Delay of a new processor's lines: a hundredth of a second, whole samples.
std::int32_t initialDelaySamples(float rate)
{
    const double truncated = std::trunc(static_cast<double>(rate));
    if (!(truncated >= 0.0) || truncated > 2147483647.0)
        return 0;
    return static_cast<std::int32_t>(truncated) / 100;
}

// Samples of maxDelayMs at rate, plus one: the buffer size that holds that
// delay.
std::int32_t maxDelayCapacity(float rate, float ms)
{
    return ceilToSampleCount(static_cast<double>(ms) * static_cast<double>(rate) / 1000.0) + 1;
}

template <typename T>
std::unique_ptr<DelayMixer<T>> makeDelayLine(float rate, float maxMs)
{
    auto line = std::make_unique<DelayMixer<T>>(initialDelaySamples(rate), rate);
    // Room for the longest delay owners set, so that a delay change on the
    // audio thread never has to grow (or clamp) the line.
    line->ensureCapacity(maxDelayCapacity(rate, maxMs));
    return line;
}

#if defined(__SSE2__)
// A fully wet pair of sections in series over n float samples, the two
// sections side by side in one register: at step i the first section takes
// sample i while the second takes the first's output for sample i - 1
// (rounded to float, as between the sections of the plain loop). Each lane
// does the plain loop's operations in its order, so the output and the
// final states are exactly the plain loop's.
template <typename Section>
void runWetPairPipelined(Section& a, Section& b, float* y, std::int32_t n)
{
    if (n <= 0)
        return;
    // lane 0: the first section, lane 1: the second.
    const __m128d c0 = _mm_set_pd(b.c0, a.c0), c1 = _mm_set_pd(b.c1, a.c1), c2 = _mm_set_pd(b.c2, a.c2);
    const __m128d d1 = _mm_set_pd(b.d1, a.d1), d2 = _mm_set_pd(b.d2, a.d2);
    // The first section's sample 0 alone, then both lanes in step.
    float u = static_cast<float>(a.step(static_cast<double>(y[0]), true));
    __m128d x1 = _mm_set_pd(b.x1, a.x1), x2 = _mm_set_pd(b.x2, a.x2);
    __m128d y1 = _mm_set_pd(b.y1, a.y1), y2 = _mm_set_pd(b.y2, a.y2);
    for (std::int32_t i = 1; i < n; ++i)
    {
        const __m128d x = _mm_set_pd(static_cast<double>(u), static_cast<double>(y[i]));
        __m128d v = _mm_mul_pd(c0, x);
        v = _mm_add_pd(v, _mm_mul_pd(c1, x1));
        v = _mm_add_pd(v, _mm_mul_pd(c2, x2));
        v = _mm_sub_pd(v, _mm_mul_pd(d1, y1));
        v = _mm_sub_pd(v, _mm_mul_pd(d2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = v;
        u = static_cast<float>(_mm_cvtsd_f64(v));
        y[i - 1] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
    }
    double lanes[2];
    _mm_storeu_pd(lanes, x1);
    a.x1 = lanes[0], b.x1 = lanes[1];
    _mm_storeu_pd(lanes, x2);
    a.x2 = lanes[0], b.x2 = lanes[1];
    _mm_storeu_pd(lanes, y1);
    a.y1 = lanes[0], b.y1 = lanes[1];
    _mm_storeu_pd(lanes, y2);
    a.y2 = lanes[0], b.y2 = lanes[1];
    // The second section's last sample alone.
    y[n - 1] = static_cast<float>(b.step(static_cast<double>(u), true));
}
#endif

// The high-pass then the low-pass section of K channels over their n
// samples in one loop (the sections' recursions overlap). Per section the
// arithmetic of VicanekFilter::processBlock, the rounding of the first
// section's output to S included.
template <int K, typename S>
void runFilterPairs(VicanekFilter<double>* const* first, VicanekFilter<double>* const* second, S* const* y,
                    std::int32_t n)
{
    struct Section
    {
        double c0, c1, c2, d1, d2, dry, wet, x1, x2, y1, y2;

        Section() = default;
        explicit Section(const VicanekFilter<double>& f)
            : c0(f.b0), c1(f.b1), c2(f.b2), d1(f.a1), d2(f.a2), dry(static_cast<double>(1.0f - f.mix)),
              wet(static_cast<double>(f.mix)), x1(f.x1), x2(f.x2), y1(f.y1), y2(f.y2)
        {}

        // The section's output; with wetOnly the filter's own (the blend of a
        // fully wet section, 0 x + 1 v, is v for every finite input). The
        // loop passes wetOnly as a constant, so the test folds away.
        double step(double x, bool wetOnly)
        {
            const double v = c0 * x + c1 * x1 + c2 * x2 - d1 * y1 - d2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = v;
            return wetOnly ? v : dry * x + wet * v;
        }

        bool fullyWet() const { return dry == 0.0 && wet == 1.0; }

        void store(VicanekFilter<double>& f) const
        {
            f.x1 = x1;
            f.x2 = x2;
            f.y1 = y1;
            f.y2 = y2;
        }
    };

    Section a[K] = {}, b[K] = {};
    for (int k = 0; k < K; ++k)
    {
        a[k] = Section(*first[k]);
        b[k] = Section(*second[k]);
    }
    auto run = [&]<bool wetOnly>() {
        for (std::int32_t i = 0; i < n; ++i)
            for (int k = 0; k < K; ++k)
            {
                const S u = static_cast<S>(a[k].step(static_cast<double>(y[k][i]), wetOnly));
                y[k][i] = static_cast<S>(b[k].step(static_cast<double>(u), wetOnly));
            }
    };
    bool allWet = true;
    for (int k = 0; k < K; ++k)
        allWet = allWet && a[k].fullyWet() && b[k].fullyWet();
#if defined(__SSE2__)
    if constexpr (std::is_same_v<S, float>)
    {
        if (allWet)
        {
            for (int k = 0; k < K; ++k)
                runWetPairPipelined(a[k], b[k], y[k], n);
            for (int k = 0; k < K; ++k)
            {
                a[k].store(*first[k]);
                b[k].store(*second[k]);
            }
            return;
        }
    }
#endif
    if (allWet)
        run.template operator()<true>();
    else
        run.template operator()<false>();
    for (int k = 0; k < K; ++k)
    {
        a[k].store(*first[k]);
        b[k].store(*second[k]);
    }
}

// The speaker-resonance filter of K channels and its blend with the input,
// in one loop: y[k][i] = mix[k] f + (1 - mix[k]) x, f the filter's output
// rounded to S. Per channel the arithmetic of the filter's transposed direct
// form (IIRFilter::processSamples) and of mixBuffers, with the coefficients
// and the state in locals. x may be y.
template <int K, typename S, typename Filter>
void runResonanceBlend(Filter* const* filters, const float* mix, const S* const* x, S* const* y, std::int32_t n)
{
    static_assert(Filter::order == 4, "the loop is written for the fourth-order resonance");
    struct Section
    {
        double b0, b1, b2, b3, b4, a1, a2, a3, a4, s0, s1, s2, s3;

        Section() = default;
        explicit Section(Filter& f)
        {
            const double* b = f.digitalNumerator;
            const double* a = f.digitalDenominator;
            const double* s = f.structure.getState();
            b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4];
            a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];
            s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
        }

        double step(double v)
        {
            const double out = v * b0 + s0;
            s0 = (v * b1 + s1) - out * a1;
            s1 = (v * b2 + s2) - out * a2;
            s2 = (v * b3 + s3) - out * a3;
            s3 = v * b4 - out * a4;
            return out;
        }

        void store(Filter& f) const
        {
            double* s = f.structure.getState();
            s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3;
        }
    };

    Section section[K];
    float wet[K], dry[K];
    for (int k = 0; k < K; ++k)
    {
        section[k] = Section(*filters[k]);
        wet[k] = mix[k];
        dry[k] = 1.0f - mix[k];
    }
#if defined(__SSE2__)
    if constexpr (K == 1)
    {
        // The four state updates are independent: two pairs per register.
        // Per state the same operations as step() (the last one adds a zero,
        // which changes at most the sign of a zero state).
        Section& f = section[0];
        const __m128d b12 = _mm_set_pd(f.b2, f.b1), b34 = _mm_set_pd(f.b4, f.b3);
        const __m128d a12 = _mm_set_pd(f.a2, f.a1), a34 = _mm_set_pd(f.a4, f.a3);
        const __m128d zero = _mm_setzero_pd();
        __m128d s01 = _mm_set_pd(f.s1, f.s0), s23 = _mm_set_pd(f.s3, f.s2);
        const S* in = x[0];
        S* out = y[0];
        for (std::int32_t i = 0; i < n; ++i)
        {
            const S input = in[i];
            const double v = static_cast<double>(input);
            const double result = v * f.b0 + _mm_cvtsd_f64(s01);
            const __m128d vv = _mm_set1_pd(v), rr = _mm_set1_pd(result);
            const __m128d next12 = _mm_shuffle_pd(s01, s23, 1); // s1, s2
            const __m128d next3 = _mm_unpackhi_pd(s23, zero);   // s3, 0
            s01 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(vv, b12), next12), _mm_mul_pd(rr, a12));
            s23 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(vv, b34), next3), _mm_mul_pd(rr, a34));
            out[i] = wet[0] * static_cast<S>(result) + dry[0] * input;
        }
        double lanes[2];
        _mm_storeu_pd(lanes, s01);
        f.s0 = lanes[0], f.s1 = lanes[1];
        _mm_storeu_pd(lanes, s23);
        f.s2 = lanes[0], f.s3 = lanes[1];
        f.store(*filters[0]);
        return;
    }
#endif
    for (std::int32_t i = 0; i < n; ++i)
        for (int k = 0; k < K; ++k)
        {
            const S input = x[k][i];
            const S filtered = static_cast<S>(section[k].step(static_cast<double>(input)));
            y[k][i] = wet[k] * filtered + dry[k] * input;
        }
    for (int k = 0; k < K; ++k)
        section[k].store(*filters[k]);
}

// The built-in unit impulse of 64 samples.
template <typename T>
struct UnitImpulse
{
    T samples[64] = {static_cast<T>(1)};
};
} // namespace

template <typename T, int C>
IRCabinetProcessor<T, C>::IRCabinetProcessor(float rate)
    : SpecializedAudioProcessor<T>(1, 1, rate), resonanceFilter(rate),
      delayCrossfader(makeDelayLine<T>(rate, maxDelayMs), makeDelayLine<T>(rate, maxDelayMs), delayFadeMs, 0),
      activeConvolver(new Convolver()),
      highPassFilter(VicanekFilter<double>::highPass, 10.0f, butterworthQ, 1.0f, rate),
      lowPassFilter(VicanekFilter<double>::lowPass, 22000.0f, butterworthQ, 1.0f, rate),
      highPassSetting(FilterSetting{10.0f, 1.0f}), lowPassSetting(FilterSetting{22000.0f, 1.0f}), inputGlide(rate),
      outputGlide(rate)
{
    delayCrossfader.registerParameter(DelayMixer<T>::delayMsParameter);
    delayCrossfader.registerParameter(DelayMixer<T>::delaySamplesParameter);
    // Not registered: the mix reaches both lines at once, so the delay
    // starts as a pass-through.
    delayCrossfader.setParameter(DelayMixer<T>::mixParameter, 0.0f);
}

template <typename T, int C>
IRCabinetProcessor<T, C>::~IRCabinetProcessor()
{
    delete activeConvolver;
    delete pendingConvolver.exchange(nullptr, std::memory_order_acq_rel);
    delete standbyConvolver.exchange(nullptr, std::memory_order_acq_rel);
}

template <typename T, int C>
typename IRCabinetProcessor<T, C>::Convolver*
IRCabinetProcessor<T, C>::buildConvolver(const T* ir, std::int32_t length, std::int32_t blockSize, float threshold)
{
    if (ir == nullptr || length < 1)
        return nullptr;
    Convolver* convolver = new (std::nothrow) Convolver();
    if (convolver == nullptr)
        return nullptr;
    if (!convolver->configure(ir, length, blockSize, threshold))
    {
        delete convolver;
        return nullptr;
    }
    return convolver;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::publishConvolver(Convolver* convolver)
{
    // A convolver the audio thread has not taken yet is still ours: the
    // exchange hands it back and the audio thread can never adopt it.
    delete pendingConvolver.exchange(convolver, std::memory_order_acq_rel);
    releaseRetiredConvolver();
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::releaseRetiredConvolver()
{
    delete standbyConvolver.exchange(nullptr, std::memory_order_acq_rel);
}

template <typename T, int C>
bool IRCabinetProcessor<T, C>::setImpulseResponse(const T* ir, std::int32_t length)
{
    releaseRetiredConvolver();
    Convolver* convolver =
        buildConvolver(ir, length, convolverBlockSize.load(std::memory_order_relaxed), responseTrimThreshold);
    if (convolver == nullptr)
        return false;
    publishConvolver(convolver);
    return true;
}

template <typename T, int C>
bool IRCabinetProcessor<T, C>::resetImpulseResponse()
{
    static const UnitImpulse<T> unit;
    releaseRetiredConvolver();
    Convolver* convolver = buildConvolver(unit.samples, 64, convolverBlockSize.load(std::memory_order_relaxed), 0.0f);
    if (convolver == nullptr)
        return false;
    publishConvolver(convolver);
    return true;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::adoptPendingConvolver()
{
    // Only while the loader has collected the previous retired convolver;
    // otherwise the adoption waits for a later block (the loader collects
    // right after each publication, so it never waits for long).
    if (standbyConvolver.load(std::memory_order_acquire) != nullptr)
        return;
    Convolver* next = pendingConvolver.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    standbyConvolver.store(activeConvolver, std::memory_order_release);
    activeConvolver = next;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setPhaseInverted(bool inverted)
{
    const std::int32_t flag = inverted ? 1 : 0;
    GainState current = gainState.load(std::memory_order_relaxed);
    while (current.inverted != flag)
        if (gainState.compare_exchange_weak(current, GainState{-current.gain, flag}, std::memory_order_relaxed))
            return;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setInputGain(float linearGain)
{
    GainState current = gainState.load(std::memory_order_relaxed);
    while (
        !gainState.compare_exchange_weak(current, GainState{linearGain, current.inverted}, std::memory_order_relaxed))
    {}
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setInputGainMagnitude(float linearGain)
{
    const float magnitude = std::fabs(linearGain);
    GainState current = gainState.load(std::memory_order_relaxed);
    while (!gainState.compare_exchange_weak(current,
                                            GainState{current.inverted != 0 ? -magnitude : magnitude, current.inverted},
                                            std::memory_order_relaxed))
    {}
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setHighPassFrequency(float hz)
{
    highPassSetting.write(FilterSetting{hz, 1.0f});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setLowPassFrequency(float hz)
{
    lowPassSetting.write(FilterSetting{hz, 1.0f});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setHighPassMix(float mix)
{
    highPassSetting.write(FilterSetting{highPassSetting.peek().frequency, mix});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setLowPassMix(float mix)
{
    lowPassSetting.write(FilterSetting{lowPassSetting.peek().frequency, mix});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::applyFilterSetting(VicanekFilter<double>& filter,
                                                  ConcurrentObject<FilterSetting>& record)
{
    FilterSetting setting;
    if (!record.take(setting))
        return;
    filter.mix = setting.mix;
    if (!(setting.frequency == filter.frequency))
    {
        filter.frequency = setting.frequency;
        filter.computeCoefficients();
    }
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::applyFilterSettings()
{
    applyFilterSetting(highPassFilter, highPassSetting);
    applyFilterSetting(lowPassFilter, lowPassSetting);
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::prepareSampleRate(float rate)
{
    applyFilterSettings();
    highPassFilter.sampleRate = rate;
    highPassFilter.computeCoefficients();
    lowPassFilter.sampleRate = rate;
    lowPassFilter.computeCoefficients();
    resonanceFilter.setSampleRate(rate);
    inputGlide.setSampleRate(rate);
    outputGlide.setSampleRate(rate);
    // The fade keeps its 10 ms and restarts; both lines keep the duration of
    // their delay and of their buffer.
    delayCrossfader.setSampleRate(rate);
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::prepareBlockSize(std::int32_t n)
{
    if (n <= 0)
        return;
    convolverBlockSize.store(n, std::memory_order_relaxed);

    // No block runs during preparation: complete a pending swap (freeing the
    // convolver it replaces), then carry the response over to the new block
    // size (heard from the next block).
    releaseRetiredConvolver();
    adoptPendingConvolver();
    releaseRetiredConvolver();
    if (Convolver* rebuilt = buildConvolver(activeConvolver->getImpulseResponse(), activeConvolver->getLength(), n,
                                            responseTrimThreshold))
        publishConvolver(rebuilt);

    delayCrossfader.setBlockSize(n);
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::resetState()
{
    resonanceFilter.reset();
    activeConvolver->reset();
    delayCrossfader.reset();
    highPassFilter.resetHistory();
    lowPassFilter.resetHistory();
    inputGlide.snap();
    outputGlide.snap();
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::renderMono(const T* in, T* out, std::int32_t n)
{
    IRCabinetProcessor* self[1] = {this};
    const T* x[1] = {in};
    T* y[1] = {out};
    renderChannels<1>(self, x, y, n);
}

template <typename T, int C>
template <int K>
void IRCabinetProcessor<T, C>::renderChannels(IRCabinetProcessor* const* channels, const T* const* in, T* const* out,
                                              std::int32_t n)
{
    float resonance[K], inGain[K], outGain[K];
    for (int k = 0; k < K; ++k)
    {
        IRCabinetProcessor& p = *channels[k];
        p.adoptPendingConvolver();
        p.applyFilterSettings();
        resonance[k] = p.resonanceMix.load(std::memory_order_relaxed);
        inGain[k] = p.gainState.load(std::memory_order_relaxed).gain;
        outGain[k] = p.outputGain.load(std::memory_order_relaxed);
    }
    if (n <= 0)
        return;

    using Resonance = IIRFilter<double, 4, TDFII, 0>;
    Resonance* resonanceFilters[K];
    VicanekFilter<double>* highPass[K];
    VicanekFilter<double>* lowPass[K];
    for (int k = 0; k < K; ++k)
    {
        resonanceFilters[k] = &channels[k]->resonanceFilter;
        highPass[k] = &channels[k]->highPassFilter;
        lowPass[k] = &channels[k]->lowPassFilter;
    }

    // The resonance filter always follows the input, whatever the mix. Every
    // step below takes any number of samples (the delay's fade, the glides
    // and the convolver work through a block larger than the prepared one).
    runResonanceBlend<K>(resonanceFilters, resonance, in, out, n);
    for (int k = 0; k < K; ++k)
    {
        IRCabinetProcessor& p = *channels[k];
        p.delayCrossfader.process(out[k], out[k], n);
        p.inputGlide.apply(inGain[k], out[k], n);
        p.activeConvolver->process(out[k], out[k], n);
    }
    runFilterPairs<K>(highPass, lowPass, out, n);
    for (int k = 0; k < K; ++k)
        channels[k]->outputGlide.apply(outGain[k], out[k], n);
}

template void IRCabinetProcessor<float, 1>::renderChannels<1>(IRCabinetProcessor* const*, const float* const*,
                                                              float* const*, std::int32_t);
template void IRCabinetProcessor<float, 1>::renderChannels<2>(IRCabinetProcessor* const*, const float* const*,
                                                              float* const*, std::int32_t);

template class IRCabinetProcessor<float, 1>;

} // namespace Pyrix
