#include "core/Utf8.h"

#include <cstdlib>
#include <cstring>

namespace Pyrix
{
namespace
{
constexpr uint32_t maximumCodePoint = 0x10FFFF;
constexpr uint32_t replacementCharacter = 0xFFFD;

inline bool isContinuation(unsigned char byte) noexcept
{
    return byte >= 0x80 && byte <= 0xBF;
}

int encodedSize(uint32_t c) noexcept
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}
}

const uint8_t utf8TrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0xA0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0xB0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0xC0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0xD0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, // 0xE0
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, // 0xF0
};

const char* nextCodePoint(const char* text) noexcept
{
    // Step over the lead byte and its trailing bytes, but never over the NUL:
    // a sequence cut short by the end of the text ends there.
    int trailingBytes = utf8TrailingBytes[static_cast<unsigned char>(*text)];
    ++text;
    while (trailingBytes-- > 0 && *text != 0)
        ++text;
    return text;
}

int64_t countCodePoints(const char* text) noexcept
{
    int64_t count = 0;
    while (*text != 0)
    {
        text = nextCodePoint(text);
        ++count;
    }
    return count;
}

uint32_t decodeCodePoint(const char* text) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = *p;
    const int trailingBytes = utf8TrailingBytes[lead];
    if (trailingBytes == 0)
        return lead;
    if (trailingBytes > 3)
        return 0;
    static constexpr unsigned char masks[4] = {0, 0x1F, 0x0F, 0x07};
    uint32_t value = lead & masks[trailingBytes];
    for (int i = 1; i <= trailingBytes && isContinuation(p[i]); ++i)
        value = (value << 6) | (p[i] & 0x3Fu);
    return value;
}

uint32_t* utf8ToUtf32(const char* text)
{
    const int64_t count = countCodePoints(text);
    auto* result = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(uint32_t)));
    if (result == nullptr)
        return nullptr;
    const char* p = text;
    for (int64_t i = 0; i < count && *p != 0; ++i)
    {
        const int trailingBytes = utf8TrailingBytes[static_cast<unsigned char>(*p)];
        if (trailingBytes > 3)
        {
            // Lead bytes 0xF8-0xFF are no code point: the entry stays 0, which
            // ends the text for every consumer.
            ++p;
            continue;
        }
        result[i] = decodeCodePoint(p);
        p = nextCodePoint(p);
    }
    return result;
}

int encodeUtf8Into(uint32_t c, char* destination) noexcept
{
    auto* d = reinterpret_cast<unsigned char*>(destination);
    if (c < 0x80)
    {
        d[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800)
    {
        d[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        d[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000)
    {
        d[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        d[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        d[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c <= maximumCodePoint)
    {
        d[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        d[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        d[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        d[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

char* utf32ToUtf8(const uint32_t* codePoints)
{
    // Values above U+10FFFF (only possible from malformed input) become
    // U+FFFD, so the result is always well-formed UTF-8.
    size_t size = 0;
    for (const uint32_t* c = codePoints; *c != 0; ++c)
        size += static_cast<size_t>(*c > maximumCodePoint ? encodedSize(replacementCharacter) : encodedSize(*c));
    auto* result = static_cast<char*>(std::calloc(size + 2, 1));
    if (result == nullptr)
        return nullptr;
    char* d = result;
    for (const uint32_t* c = codePoints; *c != 0; ++c)
        d += encodeUtf8Into(*c > maximumCodePoint ? replacementCharacter : *c, d);
    return result;
}

uint32_t* utf16ToUtf32(const char16_t* text)
{
    // A high surrogate is joined with a following low surrogate; a lone
    // surrogate stays one code point (and never swallows the terminator).
    auto joins = [](const char16_t* p) { return p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF; };
    size_t count = 0;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        if (joins(p))
            ++p;
        ++count;
    }
    auto* result = static_cast<uint32_t*>(std::calloc(count + 1, sizeof(uint32_t)));
    if (result == nullptr)
        return nullptr;
    size_t i = 0;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        if (joins(p))
        {
            result[i++] =
                0x10000u + (static_cast<uint32_t>(p[0]) - 0xD800u) * 1024u + (static_cast<uint32_t>(p[1]) - 0xDC00u);
            ++p;
        }
        else
        {
            result[i++] = p[0];
        }
    }
    return result;
}

char16_t* utf32ToUtf16(const uint32_t* codePoints)
{
    size_t count = 0;
    for (const uint32_t* c = codePoints; *c != 0; ++c)
        count += (*c > 0xFFFF && *c <= maximumCodePoint) ? 2 : 1;
    auto* result = static_cast<char16_t*>(std::calloc(count + 1, sizeof(char16_t)));
    if (result == nullptr)
        return nullptr;
    size_t i = 0;
    for (const uint32_t* c = codePoints; *c != 0; ++c)
    {
        if (*c > maximumCodePoint)
        {
            result[i++] = static_cast<char16_t>(replacementCharacter);
        }
        else if (*c > 0xFFFF)
        {
            result[i++] = static_cast<char16_t>(0xD7C0 + (*c >> 10));
            result[i++] = static_cast<char16_t>(0xDC00 | (*c & 0x3FF));
        }
        else
        {
            result[i++] = static_cast<char16_t>(*c);
        }
    }
    return result;
}

char* encodeUtf8(uint32_t codePoint, bool addTerminator)
{
    if (codePoint > maximumCodePoint)
        return nullptr;
    char bytes[4];
    const int size = encodeUtf8Into(codePoint, bytes);
    auto* result = static_cast<char*>(std::malloc(static_cast<size_t>(size) + (addTerminator ? 1 : 0)));
    if (result == nullptr)
        return nullptr;
    std::memcpy(result, bytes, static_cast<size_t>(size));
    if (addTerminator)
        result[size] = 0;
    return result;
}

bool isValidUtf8(const uint8_t* bytes, int32_t size, bool requireFullSize)
{
    int32_t i = 0;
    while (i < size)
    {
        const uint8_t lead = bytes[i];
        if (lead == 0)
            // Stopped at a NUL: with requireFullSize it must be the last byte.
            return !requireFullSize || i == size - 1;
        if (lead < 0xC0)
        {
            ++i;
            continue;
        }
        if (lead >= 0xFC)
            return false;
        const int length = 1 + utf8TrailingBytes[lead];
        if (length > size - i)
            return false;
        for (int k = 1; k < length; ++k)
            if (!isContinuation(bytes[i + k]))
                return false;
        if (length == 4)
        {
            const uint32_t value =
                (static_cast<uint32_t>(lead & 0x07) << 18) | (static_cast<uint32_t>(bytes[i + 1] & 0x3F) << 12) |
                (static_cast<uint32_t>(bytes[i + 2] & 0x3F) << 6) | static_cast<uint32_t>(bytes[i + 3] & 0x3F);
            if (value > maximumCodePoint)
                return false;
        }
        i += length;
    }
    return true;
}

bool isValidUtf8(const char* bytes, int32_t size, bool requireFullSize)
{
    return isValidUtf8(reinterpret_cast<const uint8_t*>(bytes), size, requireFullSize);
}
}
