#include "dsp/fft/FftwFloatTransform.h"

#include "dsp/fft/FftwPlannerLock.h"

#include <fftw3.h>

#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
namespace
{
struct PlanPair
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

/** Plans per size, made once per process and kept until it ends. Guarded by
    fftwPlannerLock(). */
std::map<size_t, PlanPair>& planCache()
{
    static auto* cache = new std::map<size_t, PlanPair>();
    return *cache;
}

// The forward plan leaves its input alone (callers pass const arrays); the
// inverse works on the scratch bins, which it may destroy.
constexpr unsigned kForwardFlags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;
constexpr unsigned kInverseFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

/** Finds or makes the plans for n points. Caller holds fftwPlannerLock(). */
PlanPair plansFor(size_t n)
{
    auto& cache = planCache();
    if (auto found = cache.find(n); found != cache.end())
        return found->second;

    PlanPair plans;
    // Arrays of our own to plan on: fftwf_malloc gives the alignment every
    // later array must share.
    auto* real = static_cast<float*>(fftwf_malloc(n * sizeof(float)));
    auto* complex = static_cast<fftwf_complex*>(fftwf_malloc((n / 2 + 1) * sizeof(fftwf_complex)));
    if (real != nullptr && complex != nullptr)
    {
        const int points = static_cast<int>(n);
        plans.forward = fftwf_plan_dft_r2c_1d(points, real, complex, kForwardFlags);
        plans.inverse = fftwf_plan_dft_c2r_1d(points, complex, real, kInverseFlags);
    }
    fftwf_free(real);
    fftwf_free(complex);

    if (plans.forward == nullptr || plans.inverse == nullptr)
    {
        for (fftwf_plan plan : {plans.forward, plans.inverse})
            if (plan != nullptr)
                fftwf_destroy_plan(plan);
        return {};
    }
    cache.emplace(n, plans);
    return plans;
}

/** re[k], im[k] = bins pair k, for k = 0 .. count - 1. */
void splitPairs(const float* bins, float* re, float* im, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4)
    {
        const __m128 a = _mm_load_ps(bins + 2 * k);     // r0 i0 r1 i1
        const __m128 b = _mm_load_ps(bins + 2 * k + 4); // r2 i2 r3 i3
        _mm_storeu_ps(re + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(im + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
#endif
    for (; k < count; ++k)
    {
        re[k] = bins[2 * k];
        im[k] = bins[2 * k + 1];
    }
}

/** bins pair k = scale x (re[k], im[k]), for k = 0 .. count - 1. */
void joinPairs(const float* re, const float* im, float* bins, float scale, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 factor = _mm_set1_ps(scale);
    for (; k + 4 <= count; k += 4)
    {
        const __m128 r = _mm_mul_ps(_mm_loadu_ps(re + k), factor);
        const __m128 i = _mm_mul_ps(_mm_loadu_ps(im + k), factor);
        _mm_store_ps(bins + 2 * k, _mm_unpacklo_ps(r, i));
        _mm_store_ps(bins + 2 * k + 4, _mm_unpackhi_ps(r, i));
    }
#endif
    for (; k < count; ++k)
    {
        bins[2 * k] = scale * re[k];
        bins[2 * k + 1] = scale * im[k];
    }
}
} // namespace

FftwFloatTransform::FftwFloatTransform(size_t n)
{
    setSize(n);
}

FftwFloatTransform::~FftwFloatTransform()
{
    release();
}

void FftwFloatTransform::release()
{
    fftwf_free(spectrum);
    fftwf_free(real);
    spectrum = real = nullptr;
    forwardPlan = inversePlan = nullptr;
    size = 0;
    inverseScale = 0.0f;
}

bool FftwFloatTransform::isAligned(const float* p)
{
    return fftwf_alignment_of(const_cast<float*>(p)) == 0;
}

bool FftwFloatTransform::setSize(size_t n)
{
    if (n == size && size != 0)
        return true;

    release();

    if (n < 4 || (n & (n - 1)) != 0 || n > (size_t(1) << 30))
        return false;

    PlanPair plans;
    {
        std::lock_guard<std::mutex> guard(fftwPlannerLock());
        plans = plansFor(n);
    }

    spectrum = static_cast<float*>(fftwf_malloc((n / 2 + 1) * sizeof(fftwf_complex)));
    real = static_cast<float*>(fftwf_malloc(n * sizeof(float)));
    if (spectrum == nullptr || real == nullptr || plans.forward == nullptr)
    {
        release();
        return false;
    }

    std::memset(spectrum, 0, (n / 2 + 1) * sizeof(fftwf_complex));
    std::memset(real, 0, n * sizeof(float));
    forwardPlan = plans.forward;
    inversePlan = plans.inverse;
    size = n;
    inverseScale = 1.0f / static_cast<float>(n); // a power of two: exact
    return true;
}

const float* FftwFloatTransform::alignedInput(const float* in)
{
    if (isAligned(in))
        return in;
    std::memcpy(real, in, size * sizeof(float));
    return real;
}

void FftwFloatTransform::forwardSplit(const float* in, float* re, float* im)
{
    if (size == 0)
        return;

    const size_t h = size / 2;
    // FFTW_PRESERVE_INPUT: the plan never writes to its input array.
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(forwardPlan), const_cast<float*>(alignedInput(in)),
                          reinterpret_cast<fftwf_complex*>(spectrum));
    splitPairs(spectrum, re, im, h + 1);
    im[0] = 0.0f;
    im[h] = 0.0f;
}

void FftwFloatTransform::inverseSplit(float* out, const float* re, const float* im)
{
    if (size == 0)
        return;

    const size_t h = size / 2;
    joinPairs(re, im, spectrum, inverseScale, h + 1);
    spectrum[1] = 0.0f;
    spectrum[2 * h + 1] = 0.0f;

    auto* bins = reinterpret_cast<fftwf_complex*>(spectrum);
    if (isAligned(out))
    {
        fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inversePlan), bins, out);
        return;
    }
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inversePlan), bins, real);
    std::memcpy(out, real, size * sizeof(float));
}
} // namespace Pyrix
