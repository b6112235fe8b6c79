#include "dsp/reverb/LongPlateReverb.h"

#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
namespace
{
constexpr float fadeMs = 500.0f;
constexpr int fadeCurve = 1;

VicanekFilter<double> neutralFilter()
{
    return VicanekFilter<double>(VicanekFilter<double>::peak, 1000.0f, 0.70710677f, 1.0f, 44100.0f);
}

ParameterRange linearRange(float start, float end)
{
    return ParameterRange(start, end, ParameterRange::Linear, true, true);
}

bool sameCoefficients(const VicanekFilter<double>& left, const VicanekFilter<double>& right)
{
    return left.b0 == right.b0 && left.b1 == right.b1 && left.b2 == right.b2 && left.a1 == right.a1 &&
           left.a2 == right.a2 && left.mix == right.mix;
}

#if defined(__SSE2__)
// One filter's coefficients for both sides, and both sides' history, in SSE2
// registers.
struct FilterPairState
{
    __m128d c0, c1, c2, d1, d2, dry, wet, x1, x2, y1, y2;

    FilterPairState(const VicanekFilter<double>& left, const VicanekFilter<double>& right)
        : c0(_mm_set1_pd(left.b0)), c1(_mm_set1_pd(left.b1)), c2(_mm_set1_pd(left.b2)), d1(_mm_set1_pd(left.a1)),
          d2(_mm_set1_pd(left.a2)), dry(_mm_set1_pd(static_cast<double>(1.0f - left.mix))),
          wet(_mm_set1_pd(static_cast<double>(left.mix))), x1(_mm_set_pd(right.x1, left.x1)),
          x2(_mm_set_pd(right.x2, left.x2)), y1(_mm_set_pd(right.y1, left.y1)), y2(_mm_set_pd(right.y2, left.y2))
    {}

    // processBlock's arithmetic for one sample of each side.
    __m128d process(__m128d x) { return _mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, processFiltered(x))); }

    // The filtered signal alone: the same as process for a filter whose mix
    // is 1 (0 x + 1 y is y).
    __m128d processFiltered(__m128d x)
    {
        __m128d y = _mm_add_pd(_mm_mul_pd(c0, x), _mm_mul_pd(c1, x1));
        y = _mm_add_pd(y, _mm_mul_pd(c2, x2));
        y = _mm_sub_pd(y, _mm_mul_pd(d1, y1));
        y = _mm_sub_pd(y, _mm_mul_pd(d2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store(VicanekFilter<double>& left, VicanekFilter<double>& right) const
    {
        _mm_storel_pd(&left.x1, x1);
        _mm_storeh_pd(&right.x1, x1);
        _mm_storel_pd(&left.x2, x2);
        _mm_storeh_pd(&right.x2, x2);
        _mm_storel_pd(&left.y1, y1);
        _mm_storeh_pd(&right.y1, y1);
        _mm_storel_pd(&left.y2, y2);
        _mm_storeh_pd(&right.y2, y2);
    }
};
#endif

// The high-pass and then the low-pass over the left and right wet signals:
// when each pair has equal coefficients, both sides in one SSE2 register and
// both filters in one loop (so that their chains overlap), the same
// arithmetic as processBlock on each side and filter. Filters that differ
// run one after the other.
void processPairs(VicanekFilter<double>& hpfLeft, VicanekFilter<double>& hpfRight, VicanekFilter<double>& lpfLeft,
                  VicanekFilter<double>& lpfRight, double* l, double* r, std::int32_t n)
{
#if defined(__SSE2__)
    if (sameCoefficients(hpfLeft, hpfRight) && sameCoefficients(lpfLeft, lpfRight) && n > 0)
    {
        FilterPairState hpf(hpfLeft, hpfRight);
        FilterPairState lpf(lpfLeft, lpfRight);
        if (hpfLeft.mix == 1.0f && lpfLeft.mix == 1.0f)
            for (std::int32_t i = 0; i < n; ++i)
            {
                const __m128d out = lpf.processFiltered(hpf.processFiltered(_mm_set_pd(r[i], l[i])));
                _mm_storel_pd(l + i, out);
                _mm_storeh_pd(r + i, out);
            }
        else
            for (std::int32_t i = 0; i < n; ++i)
            {
                const __m128d out = lpf.process(hpf.process(_mm_set_pd(r[i], l[i])));
                _mm_storel_pd(l + i, out);
                _mm_storeh_pd(r + i, out);
            }
        hpf.store(hpfLeft, hpfRight);
        lpf.store(lpfLeft, lpfRight);
        return;
    }
#endif
    VicanekFilter<double>::processPair(hpfLeft, lpfLeft, l, l, n);
    VicanekFilter<double>::processPair(hpfRight, lpfRight, r, r, n);
}

// Denormals flushed to zero (FTZ and DAZ) while the reverb renders, and the
// caller's mode restored after: decaying tails of the tank and the filters
// would otherwise reach subnormal values, whose arithmetic is many times
// slower. Only values below the smallest normal number change.
class DenormalFlush
{
public:
#if defined(__SSE2__)
    DenormalFlush() : saved(_mm_getcsr())
    {
        _mm_setcsr(saved | 0x8040u);
    }
    ~DenormalFlush()
    {
        _mm_setcsr(saved);
    }

private:
    unsigned saved;
#endif
};

void copySamples(const double* in, double* out, std::int32_t n)
{
    if (in != out)
        std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(double));
}
} // namespace

LongPlateReverb::LongPlateReverb(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(name, parameterCount, 2, 2, sampleRate),
      core(std::make_unique<Core>(44100.0f), std::make_unique<Core>(44100.0f), fadeMs, fadeCurve),
      hpfLeft(neutralFilter()), hpfRight(neutralFilter()), lpfLeft(neutralFilter()), lpfRight(neutralFilter())
{
    // The cores deliver the wet signal alone, at unit gain.
    core.setParameter(Core::dryGainParameter, 0.0f);
    core.setParameter(Core::wetGainParameter, 1.0f);

    defineParameter(statusParameter, "Status", 1.0f, linearRange(0.0f, 1.0f));
    defineParameter(dryLevelParameter, "Dry Level", 1.0f, linearRange(0.0f, 1.0f));
    defineParameter(wetLevelParameter, "Wet Level", 0.5f, linearRange(0.0f, 1.0f));
    defineParameter(preDelayParameter, "Pre Delay", 0.0f, linearRange(0.0f, 200.0f));
    defineParameter(earlyReflectionsParameter, "Early Reflections", 0.5f, linearRange(0.0f, 1.0f));
    defineParameter(bandwidthParameter, "Bandwidth", 1.0f, linearRange(0.0f, 1.0f));
    defineParameter(decayParameter, "Decay", 0.0f, linearRange(0.0f, 1.0f));
    defineParameter(dampingParameter, "Damping", 0.5f, linearRange(0.0f, 1.0f));
    defineParameter(densityParameter, "Density", 0.45f, linearRange(0.0f, 1.0f));
    defineParameter(timeParameter, "Time", 1.0f, linearRange(0.1f, 1.0f));
    defineParameter(modulationParameter, "Modulation", 1.0f, linearRange(0.0f, 1.0f));
    defineParameter(hpfFrequencyParameter, "HPF Frequency", 0.0f,
                    ParameterRange(20.0f, 1000.0f, ParameterRange::Rational, true, true));
    defineParameter(lpfFrequencyParameter, "LPF Frequency", 1.0f,
                    ParameterRange(4000.0f, 22050.0f, ParameterRange::Rational, true, true));

    hpfLeft.type = hpfRight.type = VicanekFilter<double>::highPass;
    lpfLeft.type = lpfRight.type = VicanekFilter<double>::lowPass;
    hpfLeft.frequency = hpfRight.frequency = getPlainValue(hpfFrequencyParameter);
    lpfLeft.frequency = lpfRight.frequency = getPlainValue(lpfFrequencyParameter);
    hpfLeft.computeCoefficients();
    hpfRight.computeCoefficients();
    lpfLeft.computeCoefficients();
    lpfRight.computeCoefficients();

    // Nothing is registered yet: every parameter reaches both cores directly.
    applyAllParameters();

    core.registerParameter(Core::preDelayParameter);
    core.registerParameter(Core::timeParameter);

    // The cores and filters are built for 44100 Hz; a processor made for
    // another rate prepares them for it now, since setSampleRate with the
    // same rate would not.
    if (sampleRate != 44100.0f)
        prepareSampleRate(sampleRate);
}

void LongPlateReverb::prepareSampleRate(float rate)
{
    core.setSampleRate(rate);
    // The glides keep their duration; the next block takes the levels as
    // they are set.
    for (SmoothedGain* glide : {&dryGlide, &wetGlide})
    {
        glide->setSampleRate(rate);
        glide->snap();
    }
    for (VicanekFilter<double>* filter : {&hpfLeft, &hpfRight, &lpfLeft, &lpfRight})
    {
        filter->sampleRate = rate;
        filter->computeCoefficients();
    }
}

void LongPlateReverb::prepareBlockSize(std::int32_t n)
{
    if (n <= 0)
        return;
    core.setBlockSize(n);
    dryBuffers.grow(n);
}

void LongPlateReverb::resetState()
{
    core.reset();
    hpfLeft.resetHistory();
    hpfRight.resetHistory();
    lpfLeft.resetHistory();
    lpfRight.resetHistory();
    for (int i = 0; i < 2; ++i)
        if (dryBuffers[i] != nullptr)
            std::memset(dryBuffers[i], 0, static_cast<std::size_t>(dryBuffers.getCapacity()) * sizeof(double));
}

void LongPlateReverb::parameterChanged(int index, float value)
{
    const float plain = getPlainValue(index);
    switch (index)
    {
        case statusParameter:
            setProcessingState(value >= 0.5f ? ProcessingState::Active : ProcessingState::Bypassed);
            break;
        case dryLevelParameter:
            dryLevel.store(static_cast<double>(plain), std::memory_order_relaxed);
            break;
        case wetLevelParameter:
            wetLevel.store(static_cast<double>(plain), std::memory_order_relaxed);
            break;
        case preDelayParameter:
        case earlyReflectionsParameter:
        case bandwidthParameter:
        case decayParameter:
        case dampingParameter:
        case densityParameter:
        case timeParameter:
        case modulationParameter:
            core.setParameter(index - preDelayParameter, plain);
            break;
        case hpfFrequencyParameter:
            hpfLeft.frequency = plain;
            hpfRight.frequency = plain;
            hpfLeft.computeCoefficients();
            hpfRight.computeCoefficients();
            break;
        case lpfFrequencyParameter:
            lpfLeft.frequency = plain;
            lpfRight.frequency = plain;
            lpfLeft.computeCoefficients();
            lpfRight.computeCoefficients();
            break;
        default:
            break;
    }
}

std::int32_t LongPlateReverb::chunkLimit() const
{
    std::int32_t limit = dryBuffers.getCapacity();
    if (core.getMixBufferCapacity() > 0)
        limit = std::min(limit, core.getMixBufferCapacity());
    return limit;
}

void LongPlateReverb::renderChunk(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n)
{
    // 1. The unprocessed input, which both cores read during a fade and the
    //    dry path adds at the end.
    double* dryL = dryBuffers[0];
    double* dryR = inR != nullptr ? dryBuffers[1] : dryBuffers[0];
    copySamples(inL, dryL, n);
    if (inR != nullptr)
        copySamples(inR, dryR, n);

    // 2. Posted "Pre Delay" and "Time" changes.
    const bool fading = core.applyPendingChanges();

    // 3. The active core, and during a fade the standby core into the mix
    //    buffers, faded in.
    auto renderCore = [&](Core& c, double* left, double* right) {
        if (outR == nullptr)
            c.processMono(dryL, left, n);
        else if (inR == nullptr)
            c.processMonoToStereo(dryL, left, right, n);
        else
            c.processStereo(dryL, dryR, left, right, n);
    };
    renderCore(core.getActive(), outL, outR);
    if (fading)
    {
        renderCore(core.getStandby(), core.getMixBuffer(0), core.getMixBuffer(1));
        core.mixFade(outL, 0, n);
        if (outR != nullptr)
            core.mixFade(outR, 1, n);
        core.advanceFade(n);
    }

    // 4. Filters on the wet signal; 5. wet level plus the dry input.
    if (outR != nullptr)
    {
        processPairs(hpfLeft, hpfRight, lpfLeft, lpfRight, outL, outR, n);
    }
    else
    {
        VicanekFilter<double>::processPair(hpfLeft, lpfLeft, outL, outL, n);
    }
    wetGlide.setTarget(static_cast<float>(wetLevel.load(std::memory_order_relaxed)));
    dryGlide.setTarget(static_cast<float>(dryLevel.load(std::memory_order_relaxed)));
    if (wetGlide.isSteady() && dryGlide.isSteady())
    {
        const double wet = static_cast<double>(wetGlide.getTarget());
        const double dry = static_cast<double>(dryGlide.getTarget());
        for (std::int32_t i = 0; i < n; ++i)
            outL[i] = outL[i] * wet + dry * dryL[i];
        if (outR != nullptr)
            for (std::int32_t i = 0; i < n; ++i)
                outR[i] = outR[i] * wet + dry * dryR[i];
        return;
    }
    // Gliding: both outputs take each sample's levels.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const double wet = wetGlide.next();
        const double dry = dryGlide.next();
        outL[i] = outL[i] * wet + dry * dryL[i];
        if (outR != nullptr)
            outR[i] = outR[i] * wet + dry * dryR[i];
    }
}

void LongPlateReverb::renderMono(const double* in, double* out, std::int32_t n)
{
    const DenormalFlush flush;
    const std::int32_t limit = chunkLimit();
    for (std::int32_t done = 0; done < n;)
    {
        const std::int32_t chunk = std::min(n - done, limit);
        renderChunk(in + done, nullptr, out + done, nullptr, chunk);
        done += chunk;
    }
}

void LongPlateReverb::renderMonoToStereo(const double* in, double* outL, double* outR, std::int32_t n)
{
    const DenormalFlush flush;
    const std::int32_t limit = chunkLimit();
    for (std::int32_t done = 0; done < n;)
    {
        const std::int32_t chunk = std::min(n - done, limit);
        renderChunk(in + done, nullptr, outL + done, outR + done, chunk);
        done += chunk;
    }
}

void LongPlateReverb::renderStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n)
{
    const DenormalFlush flush;
    const std::int32_t limit = chunkLimit();
    for (std::int32_t done = 0; done < n;)
    {
        const std::int32_t chunk = std::min(n - done, limit);
        renderChunk(inL + done, inR + done, outL + done, outR + done, chunk);
        done += chunk;
    }
}
}
