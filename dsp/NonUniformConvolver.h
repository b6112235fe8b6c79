#pragma once

#include "dsp/FFTConvolver.h"

#include <cstdint>
#include <vector>

namespace Pyrix
{
/**
    Convolves one channel with an impulse response without latency, with a
    cost that hardly grows for short host blocks: a head of short partitions
    (the block size B) covers the response's first 2T samples, and a tail of
    long partitions (T = 8 B) the rest. The tail's output for a sample is due
    2T samples after its input, so the tail convolves each complete block of
    T input samples at once, when the block completes, and plays the result
    out a block later: per sample it streams its partitions once per T
    samples instead of once per B. The result equals the linear convolution
    of the input with the (trimmed) response within float rounding, the same
    for any split of the input into calls.

    A response too short for a tail (or a block size of 512 and more, where
    the head alone is cheap) is convolved by the head alone.

    configure allocates and must not run on the audio thread; process
    allocates nothing.
*/
template <typename T, int C>
class NonUniformConvolver
{
public:
    static constexpr int32_t kTailBlocksPerHeadBlock = 8;
    static constexpr int32_t kLargestBlockWithTail = 256;

    /** The built-in unit impulse, block size 64. */
    NonUniformConvolver();

    NonUniformConvolver (const NonUniformConvolver&) = delete;
    NonUniformConvolver& operator= (const NonUniformConvolver&) = delete;

    /** As FFTConvolver::configure: response and block size (rounded up to a
        power of two); trailing samples quieter than |trimThreshold| dropped,
        never below 64; unusable arguments or a failed allocation install the
        unit impulse and return false. The signal state starts afresh. */
    bool configure (const float* ir, int32_t length, int32_t blockSize, float trimThreshold);

    /** Convolves n samples; in and out may be the same buffer. */
    void process (const T* in, T* out, int32_t n);

    /** Forgets all signal state, keeping the response. */
    void reset();

    const float* getImpulseResponse() const { return response.data(); }
    int32_t getLength() const { return static_cast<int32_t> (response.size()); }
    int32_t getBlockSize() const { return head.getBlockSize(); }
    /** The tail's partition length, 0 without a tail. */
    int32_t getTailBlockSize() const { return tailBlock; }

private:
    FFTConvolver<T, C> head;
    FFTConvolver<T, C> tail;
    std::vector<float> response;   // the trimmed response
    int32_t tailBlock = 0;         // T
    int32_t tailFill = 0;          // input samples of the tail's block so far
    std::vector<T> tailInput;      // the tail's current input block
    std::vector<T> playing;        // the tail's output for the current block
    std::vector<T> ready;          // the tail's output for the next block
    std::vector<T> headOutput;     // scratch for one head chunk
};

extern template class NonUniformConvolver<float, 1>;
} // namespace Pyrix
