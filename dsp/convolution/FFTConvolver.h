#pragma once

#include "dsp/fft/FftwFloatTransform.h"

#include <cstdint>

namespace Pyrix
{
/** acc += x * y as complex numbers, bin by bin (split layout), four bins at a
    time with a scalar remainder. */
void multiplyAccumulateSpectra(float* accRe, float* accIm, const float* yRe, const float* yIm, const float* xRe,
                               const float* xIm, int32_t bins);

/** out = acc + x * y as complex numbers, bin by bin (split layout): the sum
    multiplyAccumulateSpectra leaves in a copy of acc, in one pass. out may
    be acc. */
void multiplyAddSpectra(float* outRe, float* outIm, const float* accRe, const float* accIm, const float* yRe,
                        const float* yIm, const float* xRe, const float* xIm, int32_t bins);

/**
    Convolves one channel with an impulse response of any length by uniformly
    partitioned convolution in the frequency domain, without block latency:
    every call, however short, returns its output at once. The result equals
    the linear convolution of the input with the (trimmed) response.

    The block size B (a power of two) sets the partition length and the FFT
    size 2B. Each chunk of a call that stays inside one block costs one
    forward and one inverse FFT; the contribution of the earlier blocks is
    summed once per block. process allocates nothing.

    configure, setImpulseResponse and assignment allocate and must not run on
    the audio thread; the owner swaps a freshly configured convolver in at a
    block boundary.
*/
template <typename T, int C>
class FFTConvolver
{
public:
    /** The built-in unit impulse, block size 64. */
    FFTConvolver();
    FFTConvolver(const float* ir, int32_t length, int32_t blockSize, float trimThreshold);
    virtual ~FFTConvolver();

    FFTConvolver(const FFTConvolver&) = delete;

    /** Takes the other convolver's (trimmed) response and block size; the
        block state starts afresh. */
    FFTConvolver& operator=(const FFTConvolver& other);

    /** Sets response and block size (rounded up to a power of two, at least
        2) and starts the block state afresh. Trailing samples quieter than
        |trimThreshold| are dropped, never below 64 samples. A null response,
        a length below 1 or a block size below 1 or above 2^20 installs the
        unit impulse and returns false; so does a failed allocation. */
    bool configure(const float* ir, int32_t length, int32_t blockSize, float trimThreshold);

    /** Replaces the response, keeping the block size; the new response is
        heard once the response is partitioned (at once when repartition is
        set, which also forgets the input history). Returns false, changing
        nothing, for a null response or a length below 1. */
    bool setImpulseResponse(const float* ir, int32_t length, float trimThreshold, bool repartition);

    /** Convolves n samples; in and out may be the same buffer. */
    void process(const T* in, T* out, int32_t n);

    /** Forgets all signal state (input history, the block so far, the
        accumulated spectra and the overlap), keeping the response: the output
        afterwards depends only on input that arrives afterwards. */
    void reset();

    /** Clears the tail of the last completed block. */
    void clearOverlap();

    const float* getImpulseResponse() const { return impulseResponse; }
    int32_t getLength() const { return irLength; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getPartitionCount() const { return partitionCount; }

private:
    bool partitionImpulseResponse();
    bool storeTrimmedResponse(const float* ir, int32_t length, float trimThreshold);
    void release();
    void installUnitImpulse();

    float* recordRe(float* records, int32_t index) const
    {
        return records + static_cast<int64_t>(index) * 2 * binStride;
    }
    float* recordIm(float* records, int32_t index) const { return recordRe(records, index) + binStride; }

    float* impulseResponse = nullptr;
    int32_t irLength = 0;
    int32_t blockSize = 0;
    int32_t fftSize = 0;
    int32_t partitionCount = 0;
    int32_t binCount = 0;
    int32_t historyIndex = 0;
    int32_t blockFill = 0;
    int32_t binStride = 0;         // bins per array of a spectrum record, rounded up to 4
    float* inputHistory = nullptr; // partitionCount records: re then im, binStride each
    float* irSpectra = nullptr;    // partitionCount records, same layout
    float* inputBlock = nullptr;   // 2 B: the block being filled, then B zeros
    FftwFloatTransform fft;
    float* accumulatorRe = nullptr;
    float* accumulatorIm = nullptr;
    float* outputRe = nullptr;
    float* outputIm = nullptr;
    float* overlap = nullptr;
    float* workBuffer = nullptr;
};

extern template class FFTConvolver<float, 1>;
} // namespace Pyrix
