/*
 * Wraps one real transform so that float and double callers share it: values are copied into the
 * transform's double work array, transformed there and copied out. The work array packs the
 * Nyquist value into slot 1, and the methods translate between that packing and a split or an
 * interleaved spectrum. setSize must have succeeded first; while size is 0 each transform returns
 * without touching its output.
 */
#include "dsp/OouraFFTProcessor.h"

namespace Pyrix
{
OouraFFTProcessor::OouraFFTProcessor (size_t N)
{
    // The result is dropped here, so a failed setup shows only as size 0.
    setSize (N);
}

OouraFFTProcessor::~OouraFFTProcessor() = default;

bool OouraFFTProcessor::setSize (size_t N)
{
    if (N == size && size != 0)
        return true;

    // A failed resize gives up the former length too, so no call runs on a half-changed transform.
    if (! transform.setSize (N))
    {
        size = 0;
        inverseScale = 0.0f;
        return false;
    }

    size = N;
    // Scales each inverse output; 2 / 256 = 0.0078125 for N = 256.
    inverseScale = 2.0f / static_cast<float> (N);
    return true;
}

template <typename T>
void OouraFFTProcessor::forwardSplitImpl (const T* in, T* re, T* im)
{
    if (size == 0)
        return;

    const size_t n = static_cast<size_t> (size);
    const size_t h = n / 2;
    double* work = transform.data();

    for (size_t i = 0; i < n; ++i)
        work[i] = static_cast<double> (in[i]);

    transform.forward();

    re[0] = static_cast<T> (work[0]);
    im[0] = T (0);
    // The split arrays need h + 1 entries, 5 for N = 8. Slots 0 and h are real and set apart; the
    // rest have their imaginary sign flipped, which inverseSplitImpl undoes.
    for (size_t k = 1; k < h; ++k)
    {
        re[k] = static_cast<T> (work[2 * k]);
        im[k] = static_cast<T> (-work[2 * k + 1]);
    }
    re[h] = static_cast<T> (work[1]);
    im[h] = T (0);
}

template <typename T>
void OouraFFTProcessor::forwardImpl (const T* in, T* out)
{
    if (size == 0)
        return;

    const size_t n = static_cast<size_t> (size);
    double* work = transform.data();

    for (size_t i = 0; i < n; ++i)
        work[i] = static_cast<double> (in[i]);

    transform.forward();

    // in and out may be the same array: every input value is already in work.
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<T> (work[i]);

    // Moves the Nyquist value out of slot 1 before that slot is zeroed. The output therefore needs
    // N + 2 values: for N = 8 it lands in out[8], and out[9] is 0.
    out[n] = out[1];
    out[1] = T (0);
    out[n + 1] = T (0);
}

template <typename T>
void OouraFFTProcessor::inverseSplitImpl (T* out, const T* re, const T* im)
{
    if (size == 0)
        return;

    const size_t n = static_cast<size_t> (size);
    const size_t h = n / 2;
    double* work = transform.data();

    work[0] = static_cast<double> (re[0]);
    work[1] = static_cast<double> (re[h]);
    for (size_t k = 1; k < h; ++k)
    {
        work[2 * k] = static_cast<double> (re[k]);
        work[2 * k + 1] = -static_cast<double> (im[k]);
    }

    transform.inverse();

    const double scale = static_cast<double> (inverseScale);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<T> (scale * work[i]);
}

template <typename T>
void OouraFFTProcessor::inverseInterleavedImpl (T* out, const T* in)
{
    if (size == 0)
        return;

    const size_t n = static_cast<size_t> (size);
    double* work = transform.data();

    for (size_t i = 0; i < n; ++i)
        work[i] = static_cast<double> (in[i]);
    // Packs the Nyquist value back over the copied in[1], so in[1] and in[n + 1] have no
    // influence.
    work[1] = static_cast<double> (in[n]);

    transform.inverse();

    const double scale = static_cast<double> (inverseScale);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<T> (scale * work[i]);
}

void OouraFFTProcessor::forwardSplit (const double* in, double* re, double* im) { forwardSplitImpl (in, re, im); }
void OouraFFTProcessor::forward (const double* in, double* out) { forwardImpl (in, out); }
// data must have room for N + 2 values, although only N are input.
void OouraFFTProcessor::forwardInPlace (double* data) { forwardImpl (data, data); }
void OouraFFTProcessor::forwardSplit (const float* in, float* re, float* im) { forwardSplitImpl (in, re, im); }
void OouraFFTProcessor::forward (const float* in, float* out) { forwardImpl (in, out); }
void OouraFFTProcessor::forwardInPlace (float* data) { forwardImpl (data, data); }
void OouraFFTProcessor::inverseSplit (double* out, const double* re, const double* im) { inverseSplitImpl (out, re, im); }
void OouraFFTProcessor::inverseSplit (float* out, const float* re, const float* im) { inverseSplitImpl (out, re, im); }
void OouraFFTProcessor::inverseInPlace (float* data) { inverseInterleavedImpl (data, data); }
void OouraFFTProcessor::inverseInPlace (double* data) { inverseInterleavedImpl (data, data); }
void OouraFFTProcessor::inverse (float* out, const float* in) { inverseInterleavedImpl (out, in); }
} // namespace Pyrix
