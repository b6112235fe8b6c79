#pragma once

#include "dsp/convolution/FFTConvolver.h"
#include "dsp/fft/FftwFloatTransform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Pyrix
{
/**
    Convolves one channel with an impulse response without latency, with a
    cost that grows little for short host blocks. A head of partitions of the
    block size B (a uniform FFTConvolver) covers the response's first N1
    samples; up to kMaxLevels further levels of longer partitions cover the
    rest: level i has partitions of N_i samples (N_1 < N_2 < ..., powers of
    two) and covers the taps from N_i to N_{i+1} (the last one to the end).

    A level's output for a sample is due N_i samples after its input at the
    earliest, so a level transforms each complete block of N_i input samples
    once, when the block completes, and multiplies it with its first
    partition at once; the products of its other partitions with the earlier
    blocks are summed a little at a time while the current block fills (in
    proportion to the samples taken), so the work of a long partition is
    spread over the host blocks of its period instead of coming in one burst.
    The sums are taken in the same order however the input is split, so a
    level's output is the same for any split into calls.

    configure chooses the levels for the response length and the block size
    from a cost model of one partition's spectral products against one
    level's transforms (measured on the FFT back end); configureLevels takes
    them from the caller. The result equals the linear convolution of the
    input with the (trimmed) response within float rounding.

    configure allocates and must not run on the audio thread; process
    allocates nothing.
*/
template <typename T, int C>
class NonUniformConvolver
{
public:
    static constexpr int32_t kMaxLevels = 3;
    /** The cost of one level's forward and inverse transforms per sample, in
        units of one partition's spectral products per sample: about 110
        instructions against 5.5-6.5 on the FFTW back end, at every partition
        length from 64 to 2048 (counted with callgrind). */
    static constexpr double kTransformCostInPartitions = 20.0;

    /** The built-in unit impulse, block size 64. */
    NonUniformConvolver();

    NonUniformConvolver(const NonUniformConvolver&) = delete;
    NonUniformConvolver& operator=(const NonUniformConvolver&) = delete;
    ~NonUniformConvolver();

    /** As FFTConvolver::configure: response and block size (rounded up to a
        power of two); trailing samples quieter than |trimThreshold| dropped,
        never below 64; unusable arguments or a failed allocation install the
        unit impulse and return false. The levels after the head are those
        of choosePartitions. The signal state starts afresh. */
    bool configure(const float* ir, int32_t length, int32_t blockSize, float trimThreshold);

    /** As configure, with the partition lengths of the levels after the
        head given (at most kMaxLevels, each a power of two at least twice
        the one before it, the first at least twice the block size); levels
        that would start past the response's end are left out. Returns false
        (and installs the unit impulse) for partition lengths outside these
        rules. */
    bool configureLevels(const float* ir, int32_t length, int32_t blockSize, float trimThreshold,
                         const std::vector<int32_t>& partitionLengths);

    /** The partition lengths of the levels after the head that the cost
        model finds cheapest for a response of length samples and blocks of
        blockSize (a power of two): empty for the head alone. */
    static std::vector<int32_t> choosePartitions(int32_t length, int32_t blockSize);

    /** The cost model's estimate of the work per sample, in units of one
        partition's spectral products per sample. */
    static double estimatedCost(int32_t length, int32_t blockSize, const std::vector<int32_t>& partitionLengths);

    /** Convolves n samples; in and out may be the same buffer. */
    void process(const T* in, T* out, int32_t n);

    /** Forgets all signal state, keeping the response. */
    void reset();

    const float* getImpulseResponse() const { return response.data(); }
    int32_t getLength() const { return static_cast<int32_t>(response.size()); }
    int32_t getBlockSize() const { return head.getBlockSize(); }
    /** The first level's partition length, 0 for the head alone. */
    int32_t getTailBlockSize() const { return levelCount > 0 ? levels[0]->size : 0; }
    /** The number of levels after the head. */
    int32_t getLevelCount() const { return levelCount; }
    /** The partition length of level i (0 <= i < getLevelCount()). */
    int32_t getLevelBlockSize(int32_t i) const { return levels[static_cast<size_t>(i)]->size; }

private:
    /** One uniformly partitioned level of partitions of size samples. */
    struct Level
    {
        bool configure(const float* taps, int32_t count, int32_t partitionSize);
        void reset();
        /** Takes n input samples (not crossing the end of the level's
            block). */
        void take(const T* in, int32_t n);
        /** Adds the level's output for the n samples taken last to out,
            sums the products due by now and completes a full block. */
        void emit(T* out, int32_t n);
        void accumulateUpTo(int32_t partitions);
        void completeBlock();

        float* spectrumRe(std::vector<float>& records, int32_t index)
        {
            return records.data() + static_cast<size_t>(index) * 2 * static_cast<size_t>(stride);
        }
        float* spectrumIm(std::vector<float>& records, int32_t index) { return spectrumRe(records, index) + stride; }

        int32_t size = 0;       // partition length N
        int32_t partitions = 0; // P
        int32_t bins = 0;       // N + 1
        int32_t stride = 0;     // bins rounded up to 4
        FftwFloatTransform fft;
        std::vector<float> responseSpectra; // P records: re then im, stride each
        std::vector<float> inputSpectra;    // P records, a ring: newest at index newest
        int32_t newest = 0;
        std::vector<float> accumulatorRe, accumulatorIm;
        int32_t accumulated = 0;    // partitions 1 .. accumulated summed for the coming block
        std::vector<float> input;   // 2 N: the block being filled, then N zeros
        std::vector<float> work;    // 2 N
        std::vector<float> output;  // the block being played
        std::vector<float> overlap; // the second half of the last block's result
        int32_t fill = 0;
    };

    bool build(const std::vector<int32_t>& partitionLengths);
    static bool validPartitions(int32_t blockSize, const std::vector<int32_t>& partitionLengths);

    FFTConvolver<T, C> head;
    std::vector<float> response; // the trimmed response
    std::array<std::unique_ptr<Level>, kMaxLevels> levels;
    int32_t levelCount = 0;
};

extern template class NonUniformConvolver<float, 1>;
} // namespace Pyrix
