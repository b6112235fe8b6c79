#pragma once

#include "framework/BufferUtilities.h"

#include <cstdint>
#include <cstring>

namespace Pyrix
{
/**
    A sliding window of the last `size` values: the newest value is always at
    data[size - 1], the oldest at data[0]. Zero-filled at construction.
*/
template <typename T>
class CircularBuffer
{
public:
    explicit CircularBuffer(int32_t sizeToUse)
        : data(allocateAlignedBuffer<T>(sizeToUse)), size(data != nullptr ? sizeToUse : 0)
    {}

    virtual ~CircularBuffer() { freeAlignedBuffer(data); }

    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    /** Shifts the window by k and appends the k values of src. When k is
        larger than the window only the last `size` values of src are kept. */
    virtual void push(const T* src, int32_t k)
    {
        if (k <= 0 || size <= 0)
            return;

        if (k >= size)
        {
            std::memcpy(data, src + (k - size), static_cast<size_t>(size) * sizeof(T));
            return;
        }

        std::memmove(data, data + k, static_cast<size_t>(size - k) * sizeof(T));
        std::memcpy(data + (size - k), src, static_cast<size_t>(k) * sizeof(T));
    }

    virtual void push(T x) { push(&x, 1); }

    void clear()
    {
        if (data != nullptr)
            std::memset(data, 0, static_cast<size_t>(size) * sizeof(T));
    }

    T* data;
    int32_t size;
};
} // namespace Pyrix
