/*
 * Filters a stream by cutting the impulse response into equal partitions, transforming each once,
 * and multiplying those spectra with the spectra of recent input blocks. Configuration trims and
 * copies the response, then partitionImpulseResponse builds the spectra and sizes the working
 * buffers; process relies on that state and outputs silence when there is none. Within process, a
 * chunk goes from the input block through a forward transform, a spectral sum and an inverse
 * transform, and the saved overlap is added. Finished blocks stay in a ring of spectra so that
 * later partitions can reach them.
 */
#include "dsp/convolution/FFTConvolver.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
namespace
{
constexpr int32_t kUnitImpulseLength = 64;
constexpr int32_t kMinimumTrimmedLength = 64;
// Itself a power of two, so rounding an accepted block size up never passes it, and the transform
// size 2 B stays far inside int32_t.
constexpr int32_t kMaximumBlockSize = int32_t(1) << 20;

// Returns the same static array on every call. configure depends on this: it compares its ir
// argument with this address to recognise the fallback and stop retrying. Elements after the first
// are zero.
const float* unitImpulse()
{
    static const float impulse[kUnitImpulseLength] = {1.0f};
    return impulse;
}

// Smallest power of two not below n: 64 stays 64, 65 gives 128. The doubling would overflow for n
// above 2^30, so configure checks the range first.
int32_t nextPowerOfTwo(int32_t n)
{
    int32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Takes the pointer by reference so that the member itself becomes null; clearOverlap tests for
// that.
void freeFloats(float*& p)
{
    freeAlignedBuffer(p);
    p = nullptr;
}

// The count is 64-bit because products such as partitions x 2 x stride may not fit in 32 bits.
// Callers test the result for null.
float* allocateFloats(int64_t n)
{
    return allocateAlignedBuffer<float>(n);
}
} // namespace

void multiplyAddSpectra(float* outRe, float* outIm, const float* accRe, const float* accIm, const float* yRe,
                        const float* yIm, const float* xRe, const float* xIm, int32_t bins)
{
    // i runs on through all three loops, each taking what the one before left. With 65 bins, the
    // first loop covers 0 to 63 and the scalar loop bin 64; with 5 bins, the four-wide loop takes
    // 0 to 3 and the scalar loop bin 4. Without SSE2 the scalar loop does everything.
    int32_t i = 0;
#if defined(__SSE2__)
    // Two groups of four bins per step: the products of one group overlap
    // the loads of the next.
    for (; i + 8 <= bins; i += 8)
    {
        const __m128 xr0 = _mm_loadu_ps(xRe + i), xr1 = _mm_loadu_ps(xRe + i + 4);
        const __m128 xi0 = _mm_loadu_ps(xIm + i), xi1 = _mm_loadu_ps(xIm + i + 4);
        const __m128 yr0 = _mm_loadu_ps(yRe + i), yr1 = _mm_loadu_ps(yRe + i + 4);
        const __m128 yi0 = _mm_loadu_ps(yIm + i), yi1 = _mm_loadu_ps(yIm + i + 4);
        const __m128 re0 = _mm_sub_ps(_mm_mul_ps(xr0, yr0), _mm_mul_ps(xi0, yi0));
        const __m128 re1 = _mm_sub_ps(_mm_mul_ps(xr1, yr1), _mm_mul_ps(xi1, yi1));
        const __m128 im0 = _mm_add_ps(_mm_mul_ps(xi0, yr0), _mm_mul_ps(xr0, yi0));
        const __m128 im1 = _mm_add_ps(_mm_mul_ps(xi1, yr1), _mm_mul_ps(xr1, yi1));
        // Both groups of acc are loaded before the first store, which is what allows out and acc
        // to be the same arrays.
        const __m128 ar0 = _mm_loadu_ps(accRe + i), ar1 = _mm_loadu_ps(accRe + i + 4);
        const __m128 ai0 = _mm_loadu_ps(accIm + i), ai1 = _mm_loadu_ps(accIm + i + 4);
        _mm_storeu_ps(outRe + i, _mm_add_ps(ar0, re0));
        _mm_storeu_ps(outRe + i + 4, _mm_add_ps(ar1, re1));
        _mm_storeu_ps(outIm + i, _mm_add_ps(ai0, im0));
        _mm_storeu_ps(outIm + i + 4, _mm_add_ps(ai1, im1));
    }
    for (; i + 4 <= bins; i += 4)
    {
        const __m128 xr = _mm_loadu_ps(xRe + i);
        const __m128 xi = _mm_loadu_ps(xIm + i);
        const __m128 yr = _mm_loadu_ps(yRe + i);
        const __m128 yi = _mm_loadu_ps(yIm + i);
        const __m128 re = _mm_sub_ps(_mm_mul_ps(xr, yr), _mm_mul_ps(xi, yi));
        const __m128 im = _mm_add_ps(_mm_mul_ps(xi, yr), _mm_mul_ps(xr, yi));
        _mm_storeu_ps(outRe + i, _mm_add_ps(_mm_loadu_ps(accRe + i), re));
        _mm_storeu_ps(outIm + i, _mm_add_ps(_mm_loadu_ps(accIm + i), im));
    }
#endif
    for (; i < bins; ++i)
    {
        const float re = xRe[i] * yRe[i] - xIm[i] * yIm[i];
        const float im = xIm[i] * yRe[i] + xRe[i] * yIm[i];
        outRe[i] = accRe[i] + re;
        outIm[i] = accIm[i] + im;
    }
}

void multiplyAccumulateSpectra(float* accRe, float* accIm, const float* yRe, const float* yIm, const float* xRe,
                               const float* xIm, int32_t bins)
{
    multiplyAddSpectra(accRe, accIm, accRe, accIm, yRe, yIm, xRe, xIm, bins);
}

template <typename T, int C>
FFTConvolver<T, C>::FFTConvolver()
{
    configure(unitImpulse(), kUnitImpulseLength, 64, 0.0f);
}

template <typename T, int C>
FFTConvolver<T, C>::FFTConvolver(const float* ir, int32_t length, int32_t blockSizeToUse, float trimThreshold)
{
    configure(ir, length, blockSizeToUse, trimThreshold);
}

template <typename T, int C>
FFTConvolver<T, C>::~FFTConvolver()
{
    release();
}

// Zeroing the sizes matters as much as freeing: partitionCount 0 sends process to its silent
// branch, and blockSize 0 makes setImpulseResponse refuse.
template <typename T, int C>
void FFTConvolver<T, C>::release()
{
    freeFloats(impulseResponse);
    freeFloats(inputHistory);
    freeFloats(irSpectra);
    freeFloats(inputBlock);
    freeFloats(accumulatorRe);
    freeFloats(accumulatorIm);
    freeFloats(outputRe);
    freeFloats(outputIm);
    freeFloats(overlap);
    freeFloats(workBuffer);
    irLength = blockSize = fftSize = partitionCount = binCount = binStride = 0;
    historyIndex = blockFill = 0;
}

template <typename T, int C>
FFTConvolver<T, C>& FFTConvolver<T, C>::operator=(const FFTConvolver& other)
{
    if (this != &other)
    {
        // The stored response is already trimmed. A threshold of 0 drops nothing more, since no
        // magnitude is below 0, so the copy has the same length.
        if (other.impulseResponse != nullptr && other.irLength > 0)
            configure(other.impulseResponse, other.irLength, other.blockSize, 0.0f);
        else
            installUnitImpulse();
        clearOverlap();
    }
    return *this;
}

template <typename T, int C>
void FFTConvolver<T, C>::installUnitImpulse()
{
    configure(unitImpulse(), kUnitImpulseLength, 64, 0.0f);
}

template <typename T, int C>
bool FFTConvolver<T, C>::storeTrimmedResponse(const float* ir, int32_t length, float trimThreshold)
{
    const float threshold = std::fabs(trimThreshold);
    int32_t kept = length;
    // Stops at the first sample from the end that reaches the threshold. With 100 samples and the
    // last loud one at index 69, kept is 70; if all are quiet it stops at 64. A response of 64
    // samples or fewer is kept whole.
    while (kept > kMinimumTrimmedLength && std::fabs(ir[kept - 1]) < threshold)
        --kept;

    // ir may be this convolver's own response: copy before freeing it.
    float* copy = allocateFloats(kept);
    if (copy == nullptr)
        return false;
    std::memcpy(copy, ir, static_cast<size_t>(kept) * sizeof(float));

    freeFloats(impulseResponse);
    impulseResponse = copy;
    irLength = kept;
    return true;
}

template <typename T, int C>
bool FFTConvolver<T, C>::configure(const float* ir, int32_t length, int32_t blockSizeToUse, float trimThreshold)
{
    const bool usable = ir != nullptr && length > 0 && blockSizeToUse > 0 && blockSizeToUse <= kMaximumBlockSize;

    if (!usable)
    {
        if (ir == unitImpulse())
            return false; // never recurse on the fallback itself
        configure(unitImpulse(), kUnitImpulseLength, 64, 0.0f);
        return false;
    }

    // The FFT needs at least 4 points, so the smallest block is 2 samples;
    // the output is the same convolution for any block size.
    const int32_t B = std::max<int32_t>(2, nextPowerOfTwo(blockSizeToUse));

    float* newOverlap = allocateFloats(B);
    float* newInputBlock = allocateFloats(2 * int64_t(B)); // zero-filled
    // storeTrimmedResponse comes last in the chain, so the old response is replaced only once both
    // new buffers exist.
    if (newOverlap == nullptr || newInputBlock == nullptr || !storeTrimmedResponse(ir, length, trimThreshold))
    {
        freeFloats(newOverlap);
        freeFloats(newInputBlock);
        if (ir != unitImpulse())
            configure(unitImpulse(), kUnitImpulseLength, 64, 0.0f);
        return false;
    }

    freeFloats(overlap);
    freeFloats(inputBlock);
    overlap = newOverlap;
    inputBlock = newInputBlock;
    // Must be set before partitioning, which takes its partition length from blockSize.
    blockSize = B;

    if (partitionImpulseResponse())
        return true;

    // The spectra still belong to the old block size: drop everything.
    release();
    if (ir != unitImpulse())
        configure(unitImpulse(), kUnitImpulseLength, 64, 0.0f);
    return false;
}

template <typename T, int C>
bool FFTConvolver<T, C>::setImpulseResponse(const float* ir, int32_t length, float trimThreshold, bool repartition)
{
    if (ir == nullptr || length < 1 || blockSize == 0)
        return false;

    if (!storeTrimmedResponse(ir, length, trimThreshold))
        return false;

    return repartition ? partitionImpulseResponse() : true;
}

template <typename T, int C>
bool FFTConvolver<T, C>::partitionImpulseResponse()
{
    const int32_t B = blockSize;
    // Rounds up so that a short last partition counts. For 100 samples and B = 64, P is 2, bins is
    // 65 and stride is 68, so each record buffer holds 2 x 2 x 68 = 272 floats.
    const int32_t P = (irLength + B - 1) / B;
    const int32_t bins = B + 1;
    const int32_t stride = (bins + 3) / 4 * 4; // keeps every record array 16-byte aligned

    // process sums over all history slots from the first block on, before most have been written,
    // so this buffer has to start as zeros, which stand for silence.
    float* newHistory = allocateFloats(int64_t(P) * 2 * stride);
    float* newSpectra = allocateFloats(int64_t(P) * 2 * stride);
    float* newWork = allocateFloats(2 * int64_t(B));
    float* newAccRe = allocateFloats(stride);
    float* newAccIm = allocateFloats(stride);
    float* newOutRe = allocateFloats(stride);
    float* newOutIm = allocateFloats(stride);

    // fft.setSize is evaluated last, so the transform is resized only after every buffer has been
    // obtained.
    if (newHistory == nullptr || newSpectra == nullptr || newWork == nullptr || newAccRe == nullptr ||
        newAccIm == nullptr || newOutRe == nullptr || newOutIm == nullptr || !fft.setSize(size_t(2) * size_t(B)))
    {
        for (float* p : {newHistory, newSpectra, newWork, newAccRe, newAccIm, newOutRe, newOutIm})
            freeAlignedBuffer(p);
        return false;
    }

    freeFloats(inputHistory);
    freeFloats(irSpectra);
    freeFloats(workBuffer);
    freeFloats(accumulatorRe);
    freeFloats(accumulatorIm);
    freeFloats(outputRe);
    freeFloats(outputIm);
    inputHistory = newHistory;
    irSpectra = newSpectra;
    workBuffer = newWork;
    accumulatorRe = newAccRe;
    accumulatorIm = newAccIm;
    outputRe = newOutRe;
    outputIm = newOutIm;

    fftSize = 2 * B;
    partitionCount = P;
    binCount = bins;
    // recordRe and recordIm compute their offsets from binStride, so it has to be set before the
    // loop below.
    binStride = stride;

    for (int32_t j = 0; j < P; ++j)
    {
        const int32_t start = j * B;
        // The last partition may be short: with 100 samples and B = 64, partition 1 starts at 64
        // and copies 36. The zeros after it, at least B of them, leave room for the convolution
        // tail, so the circular product does not wrap around.
        const int32_t count = std::min(irLength, start + B) - start;
        std::fill(workBuffer, workBuffer + fftSize, 0.0f);
        std::memcpy(workBuffer, impulseResponse + start, static_cast<size_t>(count) * sizeof(float));
        fft.forwardSplit(workBuffer, recordRe(irSpectra, j), recordIm(irSpectra, j));
    }
    std::fill(workBuffer, workBuffer + fftSize, 0.0f);

    historyIndex = 0;
    blockFill = 0;
    return true;
}

template <typename T, int C>
void FFTConvolver<T, C>::process(const T* in, T* out, int32_t n)
{
    if (partitionCount == 0)
    {
        // Nothing configured (only after a failed allocation): silence.
        if (n > 0)
            std::fill(out, out + n, T(0));
        return;
    }

    const int32_t B = blockSize;
    const int32_t P = partitionCount;
    int32_t done = 0;

    while (done < n)
    {
        // A chunk never crosses a block boundary. With B = 64, a first call of 100 samples splits
        // into 64 and 36, and a second into 28, 64 and 8.
        const int32_t b = std::min(n - done, B - blockFill);

        if constexpr (std::is_same_v<T, float>)
            std::memcpy(inputBlock + blockFill, in + done, static_cast<size_t>(b) * sizeof(float));
        else
            for (int32_t i = 0; i < b; ++i)
                inputBlock[blockFill + i] = static_cast<float>(in[done + i]);

        // Each chunk overwrites the same slot with the spectrum of the block so far; the chunk
        // that fills the block leaves the complete spectrum there for later blocks.
        float* currentRe = recordRe(inputHistory, historyIndex);
        float* currentIm = recordIm(inputHistory, historyIndex);

        // The block so far, zero-padded to 2 B (the second half of
        // inputBlock always holds zeros).
        fft.forwardSplit(inputBlock, currentRe, currentIm);

        if (blockFill == 0)
        {
            // The earlier blocks do not change within a block: sum them once.
            std::fill(accumulatorRe, accumulatorRe + binCount, 0.0f);
            std::fill(accumulatorIm, accumulatorIm + binCount, 0.0f);
            for (int32_t j = 1; j < P; ++j)
            {
                // The slot holding the block j blocks back, because historyIndex moves downwards.
                // With P = 3 it runs 0, 2, 1, 0; at index 2, j = 1 gives slot 0, the block just
                // finished, and j = 2 gives slot 1.
                const int32_t slot = (j + historyIndex) % P;
                multiplyAccumulateSpectra(accumulatorRe, accumulatorIm, recordRe(irSpectra, j), recordIm(irSpectra, j),
                                          recordRe(inputHistory, slot), recordIm(inputHistory, slot), binCount);
            }
        }

        // The sum goes to separate output arrays, since the accumulator must survive for the
        // remaining chunks of this block.
        multiplyAddSpectra(outputRe, outputIm, accumulatorRe, accumulatorIm, recordRe(irSpectra, 0),
                           recordIm(irSpectra, 0), currentRe, currentIm, binCount);

        fft.inverseSplit(workBuffer, outputRe, outputIm);

        // Only positions blockFill to blockFill + b - 1 are new. Earlier ones were already
        // delivered and do not change, as an output sample depends only on input up to its own
        // position.
        if constexpr (std::is_same_v<T, float>)
            addBuffers(out + done, workBuffer + blockFill, overlap + blockFill, b);
        else
            for (int32_t i = 0; i < b; ++i)
                out[done + i] = static_cast<T>(workBuffer[blockFill + i] + overlap[blockFill + i]);

        blockFill += b;
        done += b;

        // The second half of workBuffer is the tail reaching into the next block. It is final only
        // when the block is full, and the old overlap is needed until then, so it is replaced here
        // and not after each chunk.
        if (blockFill == B)
        {
            std::fill(inputBlock, inputBlock + B, 0.0f);
            blockFill = 0;
            std::memcpy(overlap, workBuffer + B, static_cast<size_t>(B) * sizeof(float));
            // Stepping back lands on the oldest slot, which the next block overwrites. With a
            // single partition the index stays 0.
            historyIndex = historyIndex == 0 ? P - 1 : historyIndex - 1;
        }
    }
}

template <typename T, int C>
void FFTConvolver<T, C>::reset()
{
    if (partitionCount > 0)
    {
        std::fill(inputHistory, inputHistory + int64_t(partitionCount) * 2 * binStride, 0.0f);
        std::fill(accumulatorRe, accumulatorRe + binStride, 0.0f);
        std::fill(accumulatorIm, accumulatorIm + binStride, 0.0f);
        std::fill(outputRe, outputRe + binStride, 0.0f);
        std::fill(outputIm, outputIm + binStride, 0.0f);
        std::fill(workBuffer, workBuffer + fftSize, 0.0f);
    }
    if (blockSize > 0)
    {
        // Clearing the first half is enough, as process writes nothing beyond blockSize.
        std::fill(inputBlock, inputBlock + blockSize, 0.0f);
        std::fill(overlap, overlap + blockSize, 0.0f);
    }
    historyIndex = 0;
    // Starting at 0 also makes the next process call rebuild the accumulator, which happens only
    // at the start of a block.
    blockFill = 0;
}

template <typename T, int C>
void FFTConvolver<T, C>::clearOverlap()
{
    if (overlap != nullptr)
        std::fill(overlap, overlap + blockSize, 0.0f);
}

// The member definitions live in this source file, so another sample type needs its own
// instantiation here.
template class FFTConvolver<float, 1>;
} // namespace Pyrix
