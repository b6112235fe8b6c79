#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/Aes128.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
using uint8 = std::uint8_t;

// Allocation policy of heap blocks: zero-filled allocation, reallocation and
// release of raw element storage on the C heap. No element constructor or
// destructor runs in here.
struct StandardAllocator
{
    static void* allocateZeroed(std::size_t bytes) noexcept { return bytes == 0 ? nullptr : std::calloc(1, bytes); }
    static void* reallocate(void* memory, std::size_t bytes) noexcept { return std::realloc(memory, bytes); }
    static void release(void* memory) noexcept { std::free(memory); }
};

// Raw, zero-initialised element storage. On its own it is the byte buffer of
// the library (HeapBlock<uint8>: file contents, memory images, stream
// targets); inside an array it is the element storage, whose elements the
// array constructs and destroys itself. The block never runs element
// constructors or destructors.
template <typename T, typename Allocator = StandardAllocator>
class HeapBlock : public Uncopyable
{
public:
    HeapBlock() noexcept = default;

    // Allocates count zero-filled elements; nothing when count < 1.
    explicit HeapBlock(int64_t count) noexcept
    {
        if (count > 0)
        {
            data = static_cast<T*>(Allocator::allocateZeroed(static_cast<std::size_t>(count) * sizeof(T)));
            size = data != nullptr ? count : 0;
        }
    }

    HeapBlock(HeapBlock&& other) noexcept { swapWith(other); }

    HeapBlock& operator=(HeapBlock&& other) noexcept
    {
        if (this != &other)
        {
            freeStorage();
            swapWith(other);
        }
        return *this;
    }

    virtual ~HeapBlock() { freeStorage(); }

    T* getData() const noexcept { return data; }
    int64_t getSize() const noexcept { return size; }
    T& operator[](int64_t index) const noexcept { return data[index]; }

    // Reallocates the storage to newSize elements, keeping the bytes of the
    // common part and zero-filling the rest; a size below 1 frees the
    // storage. When the allocator fails, the block keeps its old storage and
    // false is returned. Only for element types that may be moved as bytes.
    bool setSize(int64_t newSize) noexcept
    {
        static_assert(std::is_trivially_copyable_v<T>, "HeapBlock::setSize moves elements as bytes");
        if (newSize <= 0)
        {
            freeStorage();
            return true;
        }
        if (newSize == size)
            return true;
        auto* grown = static_cast<T*>(Allocator::reallocate(data, static_cast<std::size_t>(newSize) * sizeof(T)));
        if (grown == nullptr)
            return false;
        if (newSize > size)
            std::memset(static_cast<void*>(grown + size), 0, static_cast<std::size_t>(newSize - size) * sizeof(T));
        data = grown;
        size = newSize;
        return true;
    }

    // Releases the storage: data null, size 0.
    void freeStorage() noexcept
    {
        if (data != nullptr)
            Allocator::release(data);
        data = nullptr;
        size = 0;
    }

    void swapWith(HeapBlock& other) noexcept
    {
        T* d = data;
        data = other.data;
        other.data = d;
        const int64_t s = size;
        size = other.size;
        other.size = s;
    }

    // AES-128 (ECB, PKCS#7 padding) of this block into out under the first
    // 16 bytes of key (a shorter key is filled up with zero bytes). The
    // result is built aside first, so out may be this block or the key.
    void encryptAes128(HeapBlock& out, const HeapBlock& key) const noexcept requires std::is_same_v<T, uint8>
    {
        HeapBlock result(aes128PaddedSize(size));
        aes128EncryptPadded(data, size, key.data, key.size, result.data);
        out.swapWith(result);
    }

    // The inverse of encryptAes128: out receives the plaintext without its
    // padding, or nothing when the last byte is not smaller than the size or
    // the size is not a positive multiple of 16.
    void decryptAes128(HeapBlock& out, const HeapBlock& key) const noexcept requires std::is_same_v<T, uint8>
    {
        HeapBlock result(size);
        const int64_t plainSize = size > 0 ? aes128DecryptPadded(data, size, key.data, key.size, result.data) : 0;
        result.setSize(plainSize);
        out.swapWith(result);
    }

    // Owned storage (null when nothing is allocated) and its size in
    // elements. Owners that grow the block use setSize or set both.
    T* data = nullptr;
    int64_t size = 0;
};
}
