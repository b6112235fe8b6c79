#pragma once

#include <cstdint>

#include "core/HeapBlock.h"
#include "core/String.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// Assembles a long text by appending pieces into one growing byte buffer.
// The bytes past the appended ones are always zero, so the buffer is always a
// NUL-terminated text. The buffer only grows.
class StringBuilder : public Uncopyable
{
public:
    // Starts with a zero-filled buffer of 128 bytes.
    StringBuilder();
    virtual ~StringBuilder() = default;

    // Appends the bytes of text from byte byteOffset up to its NUL.
    StringBuilder& append(const char* text, int32_t byteOffset = 0);
    // The same for a string; a null string appends nothing.
    StringBuilder& append(const String& text, int32_t byteOffset = 0);

    // Makes room for end bytes plus a terminator. The capacity grows from c
    // to 2c - 1 (doubling further when that is not enough), so it runs 128,
    // 255, 509, 1017, ...
    void ensureCapacity(int64_t end);

    // The text appended so far (decoded and encoded again as UTF-8). The
    // builder stays usable.
    String toString() const;

    int64_t length() const noexcept { return textLength; }
    int64_t capacity() const noexcept { return block.size; }
    // The NUL-terminated bytes appended so far.
    const char* bytes() const noexcept { return block.data; }

private:
    void appendBytes(const char* bytes, int64_t count);

    HeapBlock<char> block;
    int64_t textLength = 0;
};
}
