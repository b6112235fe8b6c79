#pragma once

#include "core/HeapBlock.h"
#include "core/Uncopyable.h"
#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Pyrix
{
// N owned scratch buffers of T that only grow. A processor sizes them when a
// block size is prepared (grow) and then uses up to getSize() samples of each
// while processing; processing never reallocates them. The buffers are
// 16-byte aligned so that vector code may read them (they come from the
// aligned allocation of BufferUtilities rather than from A, whose plain heap
// memory carries no alignment promise).
template <typename T, int N, typename A = StandardAllocator>
class TemporaryBufferHolder : public Uncopyable
{
public:
    explicit TemporaryBufferHolder(std::int32_t initialSize = 0)
    {
        for (int i = 0; i < N; ++i)
            buffers[i] = nullptr;
        grow(initialSize);
    }

    virtual ~TemporaryBufferHolder()
    {
        for (int i = 0; i < N; ++i)
            freeAlignedBuffer(buffers[i]);
    }

    // Makes every buffer hold at least n samples, keeping their contents; the
    // buffers never shrink. The size last asked for is kept in any case.
    void grow(std::int32_t n)
    {
        if (capacity < n)
        {
            for (int i = 0; i < N; ++i)
            {
                T* replacement = allocateAlignedBuffer<T>(n);
                if (buffers[i] != nullptr && replacement != nullptr && capacity > 0)
                    std::memcpy(replacement, buffers[i], static_cast<std::size_t>(capacity) * sizeof(T));
                freeAlignedBuffer(buffers[i]);
                buffers[i] = replacement;
            }
            capacity = n;
        }
        size = n;
    }

    T* getBuffer(int index) const { return buffers[index]; }
    T* operator[](int index) const { return buffers[index]; }

    std::int32_t getSize() const { return size; }
    std::int32_t getCapacity() const { return capacity; }
    static constexpr int getNumBuffers() { return N; }

private:
    std::int32_t size = 0;
    std::int32_t capacity = 0;
    T* buffers[N];
};
}
