/*
 * Collects text in one growing, zero-terminated block and copies it out as a String on request;
 * lengths here count bytes, not code points.
 */
#include "core/StringBuilder.h"

#include <cstring>

namespace Pyrix
{
namespace
{
constexpr int64_t initialCapacity = 128;
}

StringBuilder::StringBuilder() : block(initialCapacity)
{}

StringBuilder& StringBuilder::append(const char* text, int32_t byteOffset)
{
    if (text != nullptr)
    {
        const char* start = text + byteOffset;
        appendBytes(start, static_cast<int64_t>(std::strlen(start)));
    }
    return *this;
}

StringBuilder& StringBuilder::append(const String& text, int32_t byteOffset)
{
    return append(text.cString(), byteOffset);
}

void StringBuilder::ensureCapacity(int64_t end)
{
    const int64_t current = block.size;
    if (current - 1 >= end)
        return;
    // Doubles the usable size, which excludes the terminator's byte: a block of 128 grows to 254 +
    // 1 = 255, or to 508 + 1 = 509 when end is 300.
    int64_t grown = current > 1 ? 2 * current - 2 : 2;
    while (grown < end)
        grown *= 2;
    grown += 1;
    // The block zero-fills the new bytes, which keeps the text terminated.
    block.setSize(grown);
}

void StringBuilder::appendBytes(const char* bytes, int64_t count)
{
    if (count <= 0)
        return;
    ensureCapacity(textLength + count);
    if (block.size - 1 < textLength + count)
        return; // out of memory: the text stays as it was
    // No terminator is copied, as the zero-filled byte behind the text serves.
    std::memcpy(block.data + textLength, bytes, static_cast<size_t>(count));
    textLength += count;
}

String StringBuilder::toString() const
{
    return String(block.data != nullptr ? block.data : "");
}
}
