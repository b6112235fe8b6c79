#pragma once

#include "framework/AudioProcessor.h"

#include <cstdint>

namespace Pyrix
{
// Processor layer of one sample type T: per-channel conversion buffers,
// sized from the block size. Every buffer is zero-filled and 16-byte
// aligned; capacities are powers of two and never shrink.
template <typename T>
class BaseSpecializedAudioProcessor : public AudioProcessor
{
public:
    BaseSpecializedAudioProcessor(std::int32_t numInputs, std::int32_t numOutputs, float sampleRate);
    ~BaseSpecializedAudioProcessor() override;

    // n of 0 or less: nothing. Otherwise grows the buffers to the smallest
    // power of two of at least n (dropping their contents) when they are
    // smaller, then sets the block size. Call it from the preparation path,
    // never while a processing call of this processor runs.
    void setBlockSize(std::int32_t n) override;

    // Grow a table to count buffers of the current capacity.
    void ensureInputBuffers(std::int32_t count) override;
    void ensureOutputBuffers(std::int32_t count) override;

    std::int32_t getBufferCapacity() const { return bufferCapacity; }
    std::int32_t getNumInputBuffers() const { return numInputBuffers; }
    std::int32_t getNumOutputBuffers() const { return numOutputBuffers; }
    T* getInputBuffer(std::int32_t index) const { return inputBuffers[index]; }
    T* getOutputBuffer(std::int32_t index) const { return outputBuffers[index]; }

protected:
    T** inputBuffers = nullptr;
    T** outputBuffers = nullptr;
    std::int32_t bufferCapacity = 0;
    std::int32_t numInputBuffers;
    std::int32_t numOutputBuffers;

private:
    static void growTable(T**& table, std::int32_t& count, std::int32_t newCount, std::int32_t capacity);
};

extern template class BaseSpecializedAudioProcessor<float>;
extern template class BaseSpecializedAudioProcessor<double>;
}
