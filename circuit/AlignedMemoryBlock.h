#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace PyrixLib
{
// A block of plain elements whose storage is aligned to 16 bytes.
template <class T>
class AlignedMemoryBlock
{
    static_assert(std::is_trivially_copyable_v<T>, "AlignedMemoryBlock holds plain elements");

public:
    static constexpr std::size_t kAlignment = 16;

    AlignedMemoryBlock() noexcept = default;
    explicit AlignedMemoryBlock(int n) { resize(n); }
    ~AlignedMemoryBlock() { std::free(data); }

    AlignedMemoryBlock(const AlignedMemoryBlock&) = delete;
    AlignedMemoryBlock& operator=(const AlignedMemoryBlock&) = delete;

    // New aligned storage for n elements: the first min(old, n) are copied,
    // the ones beyond the old count are zero. Resizing to the current count
    // does nothing. A failed allocation throws std::bad_alloc and leaves the
    // block as it was.
    void resize(int n)
    {
        if (n < 0)
            n = 0;
        if (n == count)
            return;

        T* fresh = nullptr;
        if (n > 0)
        {
            std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
            bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
            fresh = static_cast<T*>(std::aligned_alloc(kAlignment, bytes));
            if (fresh == nullptr)
                throw std::bad_alloc();
            const int kept = (count < n) ? count : n;
            if (kept > 0)
                std::memcpy(fresh, data, static_cast<std::size_t>(kept) * sizeof(T));
            if (n > kept)
                std::memset(static_cast<void*>(fresh + kept), 0, static_cast<std::size_t>(n - kept) * sizeof(T));
        }
        std::free(data);
        data = fresh;
        count = n;
    }

    T& operator[](int i) noexcept { return data[i]; }
    const T& operator[](int i) const noexcept { return data[i]; }
    int size() const noexcept { return count; }

    T* data = nullptr;
    int32_t count = 0;
};
} // namespace PyrixLib
