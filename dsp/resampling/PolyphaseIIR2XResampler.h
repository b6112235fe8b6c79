#pragma once

// One 2x stage of the polyphase IIR oversampler: a half-band filter made of
// two parallel chains ("paths") of first-order all-pass sections in z^-2,
//   H(z) = 0.5 (A0(z^2) + z^-1 A1(z^2)),
// run at the low rate of each path's samples. The interpolator feeds every
// input sample to both paths and interleaves their outputs; the decimator
// feeds the even samples to path 0 and the odd ones to path 1 and averages.
//
// Every section computes y = (x - y_prev) a + x_prev. Both paths run side by
// side as one pair of doubles, so each section costs one vector subtract,
// multiply and add per sample. The state arrays hold, per section, the last
// input and the last output of both paths, for each channel.

#include "core/Uncopyable.h"

#include <cstdint>

namespace Pyrix
{
// Coefficient `index` (0 .. 2c - 1) of a half-band filter of odd order
// `order` = 4c + 1, from the elliptic parameters k and q of the transition
// band.
double computeHalfbandCoefficient(int index, double k, double q, int order);

// Sections per path for a transition bandwidth (normalised to the high rate)
// and a stop-band attenuation in dB; always even.
std::int32_t deriveHalfbandSectionCount(double transitionBandwidth, double attenuationDb);

// The 2c coefficients of a stage with c sections per path: path 0 takes the
// even indices, path 1 the odd ones. Writes c values into each array.
void designHalfbandCoefficients(double transitionBandwidth, std::int32_t c, double* path0, double* path1);

template <typename T, int C>
class PolyphaseIIR2XResampler : private Uncopyable
{
public:
    // Computes the latency from the coefficients, then stores c pairs of
    // coefficients (path 0, path 1) and zeroed state arrays.
    PolyphaseIIR2XResampler(const T* path0Coefficients, const T* path1Coefficients, std::int32_t c);
    virtual ~PolyphaseIIR2XResampler();

    // Clears every state value (both channels).
    virtual void reset();
    // Zeroes the coefficient pairs.
    virtual void clearCoefficients();
    // Nothing: a stage needs no block-sized storage.
    virtual void setBlockSize(std::int32_t n);

    // The stage's phase delay at a very low frequency, in high-rate samples.
    float getLatency() const { return latency; }
    std::int32_t getCoefficientCount() const { return coefficientCount; }
    // Section k's pair: [2k] path 0, [2k + 1] path 1.
    const T* getCoefficients() const { return coefficients; }

    T* getInputStateLeft() { return inputStateLeft; }
    T* getOutputStateLeft() { return outputStateLeft; }
    T* getInputStateRight() { return inputStateRight; }
    T* getOutputStateRight() { return outputStateRight; }
    const T* getInputStateLeft() const { return inputStateLeft; }
    const T* getOutputStateLeft() const { return outputStateLeft; }
    const T* getInputStateRight() const { return inputStateRight; }
    const T* getOutputStateRight() const { return outputStateRight; }

protected:
    // Runs n pairs through every section. interpolate: pair i is (in[i],
    // in[i]) and is written to out[2i], out[2i + 1]; otherwise pair i is
    // (in[2i], in[2i + 1]) and out[i] is the average of its path-0 output and
    // the previous pair's path-1 output.
    void run(const T* in, T* out, std::int32_t n, bool interpolate, T* inputState, T* outputState);

    float latency = 0.0f;
    std::int32_t coefficientCount = 0;
    T* coefficients = nullptr;
    T* inputStateLeft = nullptr;
    T* outputStateLeft = nullptr;
    T* inputStateRight = nullptr;
    T* outputStateRight = nullptr;
    // c + 1 pairs of chain state for section counts without an unrolled
    // routine.
    T* chain = nullptr;
};

template <typename T, int C>
class PolyphaseIIR2XUpsampler : public PolyphaseIIR2XResampler<T, C>
{
public:
    using PolyphaseIIR2XResampler<T, C>::PolyphaseIIR2XResampler;

    // n input samples to 2n output samples with the given channel's states
    // (getInputStateLeft/Right, getOutputStateLeft/Right). in and out must
    // not overlap.
    void processUpsample(const T* in, T* out, std::int32_t n, T* inputState, T* outputState)
    {
        this->run(in, out, n, true, inputState, outputState);
    }
};

template <typename T, int C>
class PolyphaseIIR2XDownsampler : public PolyphaseIIR2XResampler<T, C>
{
public:
    using PolyphaseIIR2XResampler<T, C>::PolyphaseIIR2XResampler;

    // 2n input samples (n2 = 2n) to n output samples. out may be in.
    void processDownsample(const T* in, T* out, std::int32_t n2, T* inputState, T* outputState)
    {
        this->run(in, out, n2 / 2, false, inputState, outputState);
    }
};

extern template class PolyphaseIIR2XResampler<double, 1>;
}
