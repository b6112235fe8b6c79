#pragma once

#include "dsp/fft/RealTransform.h"

namespace Pyrix
{
/**
    The project's own real FFT: the n real samples are taken as n/2 complex
    values, transformed by a self-sorting (Stockham) radix-4 complex FFT with a
    final radix-2 stage where needed, and split into the real spectrum by one
    post-processing pass. All twiddle factors are computed once in setSize.

    Layout and scaling: see RealTransform.
*/
class RadixRealTransform final : public RealTransform
{
public:
    RadixRealTransform() = default;
    ~RadixRealTransform() override;

    RadixRealTransform(const RadixRealTransform&) = delete;
    RadixRealTransform& operator=(const RadixRealTransform&) = delete;

    bool setSize(size_t n) override;
    size_t getSize() const override { return size; }
    double* data() override { return buffer; }

    void forward() override;
    void inverse() override;

private:
    void release();

    /** Forward complex FFT of size/2 points of `buffer` (interleaved). Returns
        the array that holds the result: `buffer` or `scratch`. */
    double* complexForward();

    size_t size = 0;
    double* buffer = nullptr;        // size doubles: the data, or size/2 complex values
    double* scratch = nullptr;       // size doubles: the other half of the ping-pong
    double* stageTwiddles = nullptr; // w^p, w^2p, w^3p per radix-4 stage, interleaved complex
    double* splitTwiddles = nullptr; // cos and sin of 2 pi k / size for k = 0 .. size/4
};
} // namespace Pyrix
