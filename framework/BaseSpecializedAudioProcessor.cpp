#include "framework/BaseSpecializedAudioProcessor.h"

#include "framework/BufferUtilities.h"

namespace Pyrix
{
namespace
{
template <typename T>
T** makeTable(std::int32_t count)
{
    if (count <= 0)
        return nullptr;
    T** table = new T*[static_cast<std::size_t>(count)];
    for (std::int32_t i = 0; i < count; ++i)
        table[i] = nullptr;
    return table;
}

template <typename T>
void freeTable(T** table, std::int32_t count)
{
    if (table == nullptr)
        return;
    for (std::int32_t i = 0; i < count; ++i)
        freeAlignedBuffer(table[i]);
    delete[] table;
}

std::int32_t nextPowerOfTwo(std::int32_t n)
{
    std::int64_t p = 1;
    while (p < n)
        p <<= 1;
    // Beyond the int32 range the exact size is used instead.
    return p > INT32_MAX ? n : static_cast<std::int32_t>(p);
}
}

template <typename T>
BaseSpecializedAudioProcessor<T>::BaseSpecializedAudioProcessor(std::int32_t numIn, std::int32_t numOut, float rate)
    : AudioProcessor(numIn, numOut, rate), inputBuffers(makeTable<T>(numIn)), outputBuffers(makeTable<T>(numOut)),
      numInputBuffers(numIn > 0 ? numIn : 0), numOutputBuffers(numOut > 0 ? numOut : 0)
{}

template <typename T>
BaseSpecializedAudioProcessor<T>::~BaseSpecializedAudioProcessor()
{
    freeTable(inputBuffers, numInputBuffers);
    freeTable(outputBuffers, numOutputBuffers);
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::setBlockSize(std::int32_t n)
{
    if (n <= 0)
        return;
    const std::int32_t capacity = nextPowerOfTwo(n);
    if (bufferCapacity < capacity)
    {
        for (std::int32_t i = 0; i < numInputBuffers; ++i)
        {
            freeAlignedBuffer(inputBuffers[i]);
            inputBuffers[i] = allocateAlignedBuffer<T>(capacity);
        }
        for (std::int32_t i = 0; i < numOutputBuffers; ++i)
        {
            freeAlignedBuffer(outputBuffers[i]);
            outputBuffers[i] = allocateAlignedBuffer<T>(capacity);
        }
        bufferCapacity = capacity;
    }
    AudioProcessor::setBlockSize(n);
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::growTable(T**& table, std::int32_t& count, std::int32_t newCount,
                                                 std::int32_t capacity)
{
    if (count >= newCount)
        return;
    T** grown = new T*[static_cast<std::size_t>(newCount)];
    for (std::int32_t i = 0; i < count; ++i)
        grown[i] = table[i];
    for (std::int32_t i = count; i < newCount; ++i)
        grown[i] = allocateAlignedBuffer<T>(capacity);
    delete[] table;
    table = grown;
    count = newCount;
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::ensureInputBuffers(std::int32_t count)
{
    growTable(inputBuffers, numInputBuffers, count, bufferCapacity);
}

template <typename T>
void BaseSpecializedAudioProcessor<T>::ensureOutputBuffers(std::int32_t count)
{
    growTable(outputBuffers, numOutputBuffers, count, bufferCapacity);
}

template class BaseSpecializedAudioProcessor<float>;
template class BaseSpecializedAudioProcessor<double>;
}
