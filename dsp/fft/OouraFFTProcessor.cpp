#include "dsp/fft/OouraFFTProcessor.h"

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
namespace
{
// The single passes between FFTW's bins and the caller's layouts. The double
// forms work on whole (re, im) pairs with SSE2 where available; bins is
// always the aligned scratch, the caller's arrays need not be aligned.

/** out pair k = (bins re, -bins im), k = 0 .. pairs - 1. */
template <typename T>
void negateImaginary(const double* bins, T* out, size_t pairs)
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, double>)
    {
        const __m128d sign = _mm_set_pd(-0.0, 0.0);
        size_t k = 0;
        for (; k + 4 <= pairs; k += 4)
        {
            const __m128d a = _mm_load_pd(bins + 2 * k);
            const __m128d b = _mm_load_pd(bins + 2 * k + 2);
            const __m128d c = _mm_load_pd(bins + 2 * k + 4);
            const __m128d d = _mm_load_pd(bins + 2 * k + 6);
            _mm_storeu_pd(out + 2 * k, _mm_xor_pd(a, sign));
            _mm_storeu_pd(out + 2 * k + 2, _mm_xor_pd(b, sign));
            _mm_storeu_pd(out + 2 * k + 4, _mm_xor_pd(c, sign));
            _mm_storeu_pd(out + 2 * k + 6, _mm_xor_pd(d, sign));
        }
        for (; k < pairs; ++k)
            _mm_storeu_pd(out + 2 * k, _mm_xor_pd(_mm_load_pd(bins + 2 * k), sign));
        return;
    }
#endif
    for (size_t k = 0; k < pairs; ++k)
    {
        out[2 * k] = static_cast<T>(bins[2 * k]);
        out[2 * k + 1] = static_cast<T>(-bins[2 * k + 1]);
    }
}

/** bins pair k = (reScale x in re, imScale x in im). */
template <typename T>
void scalePairs(const T* in, double* bins, double reScale, double imScale, size_t pairs)
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, double>)
    {
        const __m128d factors = _mm_set_pd(imScale, reScale);
        size_t k = 0;
        for (; k + 4 <= pairs; k += 4)
        {
            const __m128d a = _mm_loadu_pd(in + 2 * k);
            const __m128d b = _mm_loadu_pd(in + 2 * k + 2);
            const __m128d c = _mm_loadu_pd(in + 2 * k + 4);
            const __m128d d = _mm_loadu_pd(in + 2 * k + 6);
            _mm_store_pd(bins + 2 * k, _mm_mul_pd(a, factors));
            _mm_store_pd(bins + 2 * k + 2, _mm_mul_pd(b, factors));
            _mm_store_pd(bins + 2 * k + 4, _mm_mul_pd(c, factors));
            _mm_store_pd(bins + 2 * k + 6, _mm_mul_pd(d, factors));
        }
        for (; k < pairs; ++k)
            _mm_store_pd(bins + 2 * k, _mm_mul_pd(_mm_loadu_pd(in + 2 * k), factors));
        return;
    }
#endif
    for (size_t k = 0; k < pairs; ++k)
    {
        bins[2 * k] = reScale * static_cast<double>(in[2 * k]);
        bins[2 * k + 1] = imScale * static_cast<double>(in[2 * k + 1]);
    }
}

/** re[k], im[k] = bins pair k, for k = 0 .. count - 1. */
template <typename T>
void splitPairs(const double* bins, T* re, T* im, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= count; k += 2)
    {
        const __m128d a = _mm_load_pd(bins + 2 * k);
        const __m128d b = _mm_load_pd(bins + 2 * k + 2);
        const __m128d r = _mm_unpacklo_pd(a, b);
        const __m128d i = _mm_unpackhi_pd(a, b);
        if constexpr (std::is_same_v<T, double>)
        {
            _mm_storeu_pd(re + k, r);
            _mm_storeu_pd(im + k, i);
        }
        else
        {
            _mm_storel_pi(reinterpret_cast<__m64*>(re + k), _mm_cvtpd_ps(r));
            _mm_storel_pi(reinterpret_cast<__m64*>(im + k), _mm_cvtpd_ps(i));
        }
    }
#endif
    for (; k < count; ++k)
    {
        re[k] = static_cast<T>(bins[2 * k]);
        im[k] = static_cast<T>(bins[2 * k + 1]);
    }
}

/** bins pair k = scale x (re[k], im[k]), for k = 0 .. count - 1. */
template <typename T>
void joinPairs(const T* re, const T* im, double* bins, double scale, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128d factor = _mm_set1_pd(scale);
    for (; k + 2 <= count; k += 2)
    {
        __m128d r, i;
        if constexpr (std::is_same_v<T, double>)
        {
            r = _mm_loadu_pd(re + k);
            i = _mm_loadu_pd(im + k);
        }
        else
        {
            r = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(re + k))));
            i = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(im + k))));
        }
        r = _mm_mul_pd(r, factor);
        i = _mm_mul_pd(i, factor);
        _mm_store_pd(bins + 2 * k, _mm_unpacklo_pd(r, i));
        _mm_store_pd(bins + 2 * k + 2, _mm_unpackhi_pd(r, i));
    }
#endif
    for (; k < count; ++k)
    {
        bins[2 * k] = scale * static_cast<double>(re[k]);
        bins[2 * k + 1] = scale * static_cast<double>(im[k]);
    }
}
} // namespace

OouraFFTProcessor::OouraFFTProcessor(size_t N)
{
    setSize(N);
}

OouraFFTProcessor::~OouraFFTProcessor() = default;

bool OouraFFTProcessor::setSize(size_t N)
{
    if (N == size && size != 0)
        return true;

    if (!transform.setSize(N))
    {
        size = 0;
        inverseScale = 0.0f;
        return false;
    }

    size = N;
    inverseScale = 2.0f / static_cast<float>(N);
    return true;
}

// FFTW's bins (usual sign, n/2 + 1 pairs) land in transform.bins(); the
// transform's own n-value array is the fallback input/output for float data
// and for double arrays FFTW cannot use directly.

template <typename T>
const double* OouraFFTProcessor::realInput(const T* in)
{
    if constexpr (std::is_same_v<T, double>)
        if (FftwRealTransform::isAligned(in))
            return in;

    const size_t n = static_cast<size_t>(size);
    double* work = transform.data();
    for (size_t i = 0; i < n; ++i)
        work[i] = static_cast<double>(in[i]);
    return work;
}

template <typename T>
void OouraFFTProcessor::realOutput(double* bins, T* out)
{
    if constexpr (std::is_same_v<T, double>)
    {
        if (FftwRealTransform::isAligned(out))
        {
            transform.inverseBins(bins, out);
            return;
        }
    }

    const size_t n = static_cast<size_t>(size);
    double* work = transform.data();
    transform.inverseBins(bins, work);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<T>(work[i]);
}

template <typename T>
void OouraFFTProcessor::forwardSplitImpl(const T* in, T* re, T* im)
{
    if (size == 0)
        return;

    const size_t h = static_cast<size_t>(size) / 2;
    double* bins = transform.bins();
    transform.forwardBins(realInput(in), bins);

    // The split layout has FFTW's sign; only the layout changes.
    splitPairs(bins, re, im, h + 1);
    im[0] = T(0);
    im[h] = T(0);
}

template <typename T>
void OouraFFTProcessor::forwardImpl(const T* in, T* out)
{
    if (size == 0)
        return;

    const size_t n = static_cast<size_t>(size);
    const size_t h = n / 2;

    double* bins = transform.bins();
    // in and out may be the same array: the input is fully read here.
    transform.forwardBins(realInput(in), bins);

    // The interleaved layout stores the sine sums, the negated imaginary parts.
    negateImaginary(bins, out, h + 1);
    out[1] = T(0);
    out[n + 1] = T(0);
}

template <typename T>
void OouraFFTProcessor::inverseSplitImpl(T* out, const T* re, const T* im)
{
    if (size == 0)
        return;

    const size_t h = static_cast<size_t>(size) / 2;
    double* bins = transform.bins();

    // FFTW's inverse gives N times the signal, the packed layout's N/2 times:
    // the scale 2/N of the latter becomes 1/N here, applied to the bins on the
    // way in (a power of two, so exactly the same as scaling the output).
    const double scale = 0.5 * static_cast<double>(inverseScale);
    joinPairs(re, im, bins, scale, h + 1);
    bins[1] = 0.0;
    bins[2 * h + 1] = 0.0;

    realOutput(bins, out);
}

template <typename T>
void OouraFFTProcessor::inverseInterleavedImpl(T* out, const T* in)
{
    if (size == 0)
        return;

    const size_t n = static_cast<size_t>(size);
    const size_t h = n / 2;
    const double scale = 0.5 * static_cast<double>(inverseScale);

    double* bins = transform.bins();

    // Negates the sine sums back to FFTW's sign and scales as in
    // inverseSplitImpl; in[1] and in[N+1] are not read (taken as 0).
    scalePairs(in, bins, scale, -scale, h + 1);
    bins[1] = 0.0;
    bins[n + 1] = 0.0;

    realOutput(bins, out);
}

void OouraFFTProcessor::forwardSplit(const double* in, double* re, double* im)
{
    forwardSplitImpl(in, re, im);
}
void OouraFFTProcessor::forward(const double* in, double* out)
{
    forwardImpl(in, out);
}
void OouraFFTProcessor::forwardInPlace(double* data)
{
    forwardImpl(data, data);
}
void OouraFFTProcessor::forwardSplit(const float* in, float* re, float* im)
{
    forwardSplitImpl(in, re, im);
}
void OouraFFTProcessor::forward(const float* in, float* out)
{
    forwardImpl(in, out);
}
void OouraFFTProcessor::forwardInPlace(float* data)
{
    forwardImpl(data, data);
}
void OouraFFTProcessor::inverseSplit(double* out, const double* re, const double* im)
{
    inverseSplitImpl(out, re, im);
}
void OouraFFTProcessor::inverseSplit(float* out, const float* re, const float* im)
{
    inverseSplitImpl(out, re, im);
}
void OouraFFTProcessor::inverseInPlace(float* data)
{
    inverseInterleavedImpl(data, data);
}
void OouraFFTProcessor::inverseInPlace(double* data)
{
    inverseInterleavedImpl(data, data);
}
void OouraFFTProcessor::inverse(float* out, const float* in)
{
    inverseInterleavedImpl(out, in);
}
} // namespace Pyrix
