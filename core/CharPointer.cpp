#include "core/CharPointer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/NumberText.h"
#include "core/Utf8.h"

namespace Pyrix
{
namespace
{
// The one printf conversion of a caller's number format, found so that the
// value can be passed with the type that conversion reads.
struct FormatConversion
{
    enum class Kind
    {
        none,     // no conversion at all: the format is plain text
        integer,  // d i o u x X c
        floating, // f F e E g G a A
        other     // several conversions, '*', or one that reads no number
    };
    Kind kind = Kind::none;
    char type = 0;
    size_t modifierStart = 0; // length modifier: format[modifierStart, modifierEnd)
    size_t modifierEnd = 0;
};

FormatConversion analyseFormat(const char* format)
{
    FormatConversion result;
    int conversions = 0;
    for (size_t i = 0; format[i] != 0; ++i)
    {
        if (format[i] != '%')
            continue;
        ++i;
        if (format[i] == '%')
            continue;
        while (format[i] != 0 && std::strchr("-+ #0'", format[i]) != nullptr)
            ++i;
        bool starred = false;
        while (format[i] == '*' || (format[i] >= '0' && format[i] <= '9'))
            starred |= format[i++] == '*';
        if (format[i] == '.')
        {
            ++i;
            while (format[i] == '*' || (format[i] >= '0' && format[i] <= '9'))
                starred |= format[i++] == '*';
        }
        const size_t modifierStart = i;
        while (format[i] != 0 && std::strchr("hlLqjzt", format[i]) != nullptr)
            ++i;
        const char type = format[i];
        ++conversions;
        if (starred || conversions > 1 || type == 0)
        {
            result.kind = FormatConversion::Kind::other;
            return result;
        }
        result.type = type;
        result.modifierStart = modifierStart;
        result.modifierEnd = i;
        if (std::strchr("diouxXc", type) != nullptr)
            result.kind = FormatConversion::Kind::integer;
        else if (std::strchr("fFeEgGaA", type) != nullptr)
            result.kind = FormatConversion::Kind::floating;
        else
            result.kind = FormatConversion::Kind::other;
    }
    return result;
}

std::string modifier(const char* format, const FormatConversion& conversion)
{
    return std::string(format + conversion.modifierStart, conversion.modifierEnd - conversion.modifierStart);
}

// Formats into a zeroed C-heap buffer sized by a counting pass first.
template <typename... Values>
char* formatToNewBytes(const char* format, Values... values)
{
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
    const int32_t length = formattedLength(format, values...);
    if (length < 0)
        return static_cast<char*>(std::calloc(1, 1));
    auto* bytes = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
    if (bytes != nullptr && formatInto(bytes, format, values...) < 0)
        bytes[0] = 0;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return bytes;
}

char* copyBytes(const char* start, size_t size)
{
    auto* bytes = static_cast<char*>(std::malloc(size + 1));
    if (bytes == nullptr)
        return nullptr;
    std::memcpy(bytes, start, size);
    bytes[size] = 0;
    return bytes;
}
}

void CharPointer<0>::onLastRelease()
{
    freeBytes();
}

const char* CharPointer<0>::pointerAt(int32_t index) const noexcept
{
    return pointerAt(static_cast<int64_t>(index));
}

const char* CharPointer<0>::pointerAt(int64_t index) const noexcept
{
    const char* p = bytes;
    for (int64_t i = 0; i < index && *p != 0; ++i)
        p = nextCodePoint(p);
    return p;
}

bool CharPointer<0>::sharesBytes(const CharPointer& other) const noexcept
{
    return bytes == other.bytes;
}

int64_t CharPointer<0>::lastIndexOf(const CharPointer& other) const noexcept
{
    const int64_t last = lastIndex();
    return last < 0 ? -1 : lastIndexOf(other, last);
}

int64_t CharPointer<0>::lastIndex() const noexcept
{
    return codePointCount() - 1;
}

uint32_t CharPointer<0>::codePointAt(int64_t index) const noexcept
{
    return decodeCodePoint(pointerAt(index));
}

int64_t CharPointer<0>::sizeInBytes(bool includeTerminator) const noexcept
{
    return static_cast<int64_t>(std::strlen(bytes)) + (includeTerminator ? 1 : 0);
}

void CharPointer<0>::freeBytes() noexcept
{
    if (bytes != nullptr)
    {
        std::free(bytes);
        bytes = nullptr;
    }
}

bool CharPointer<0>::equals(const CharPointer& other) const noexcept
{
    return std::strcmp(bytes, other.bytes) == 0;
}

CharPointer<0>* CharPointer<0>::fromUtf8(const char* text, int64_t firstCodePoint)
{
    uint32_t* codePoints = utf8ToUtf32(text);
    if (codePoints == nullptr)
        return nullptr;
    // Entries after a 0 (left by a lead byte 0xF8-0xFF) are never encoded.
    int64_t first = 0;
    while (first < firstCodePoint && codePoints[first] != 0)
        ++first;
    char* bytes = utf32ToUtf8(codePoints + first);
    std::free(codePoints);
    return bytes != nullptr ? new CharPointer(bytes) : nullptr;
}

CharPointer<0>* CharPointer<0>::fromCodePoint(uint8_t c)
{
    char* bytes = encodeUtf8(c, true);
    return bytes != nullptr ? new CharPointer(bytes) : nullptr;
}

CharPointer<0>* CharPointer<0>::fromInteger(int64_t value, const char* format)
{
    // The value is handed to printf with exactly the type its conversion
    // reads. A value that fits 32 bits goes as int (or unsigned int), which
    // is what a format without length modifier expects; a wider value gets
    // the conversion rewritten to "ll" so no bits are lost. A format whose
    // conversion would read something else than an integer (a text, a
    // pointer, a double, a '*' width) is never used: the value is written as
    // plain decimal instead.
    const FormatConversion conversion = analyseFormat(format);
    char* bytes = nullptr;
    if (conversion.kind == FormatConversion::Kind::none)
    {
        // Plain text (perhaps with "%%"): printf reads no argument.
        bytes = formatToNewBytes(format, 0);
    }
    else if (conversion.kind == FormatConversion::Kind::integer)
    {
        const std::string lengthModifier = modifier(format, conversion);
        const bool signedConversion = conversion.type == 'd' || conversion.type == 'i' || conversion.type == 'c';
        const bool narrowModifier = lengthModifier.empty() || lengthModifier == "h" || lengthModifier == "hh";
        if (narrowModifier && value >= INT32_MIN && value <= INT32_MAX)
        {
            bytes = formatToNewBytes(format, static_cast<int>(value));
        }
        else if (narrowModifier && value > INT32_MAX && value <= static_cast<int64_t>(UINT32_MAX))
        {
            // An unsigned 32-bit value: the conversion sees its 32 bits.
            if (signedConversion)
                bytes = formatToNewBytes(format, static_cast<int>(static_cast<uint32_t>(value)));
            else
                bytes = formatToNewBytes(format, static_cast<unsigned int>(value));
        }
        else
        {
            std::string wide(format, conversion.modifierStart);
            wide += "ll";
            wide += (format + conversion.modifierEnd);
            if (conversion.type == 'c')
                bytes = formatToNewBytes("%lld", static_cast<long long>(value));
            else if (signedConversion)
                bytes = formatToNewBytes(wide.c_str(), static_cast<long long>(value));
            else
                bytes = formatToNewBytes(wide.c_str(), static_cast<unsigned long long>(value));
        }
    }
    else
    {
        bytes = formatToNewBytes("%lld", static_cast<long long>(value));
    }
    return bytes != nullptr ? new CharPointer(bytes) : nullptr;
}

CharPointer<0>* CharPointer<0>::fromDouble(double value, const char* format)
{
    // Zero (also -0.0) is always "0", whatever the format: stored documents
    // rely on it.
    if (value == 0.0)
        return new CharPointer(formatToNewBytes("%i", 0));

    const FormatConversion conversion = analyseFormat(format);
    char* bytes = nullptr;
    if (conversion.kind == FormatConversion::Kind::none)
    {
        bytes = formatToNewBytes(format, 0);
    }
    else if (conversion.kind == FormatConversion::Kind::floating)
    {
        const std::string lengthModifier = modifier(format, conversion);
        if (lengthModifier.empty() || lengthModifier == "l")
            bytes = formatToNewBytes(format, value);
        else if (lengthModifier == "L")
            bytes = formatToNewBytes(format, static_cast<long double>(value));
        else
            bytes = formatToNewBytes("%f", value);
    }
    else
    {
        // A conversion that does not read a double would read garbage.
        bytes = formatToNewBytes("%f", value);
    }
    return bytes != nullptr ? new CharPointer(bytes) : nullptr;
}

CharPointer<0>* CharPointer<0>::createSubrange(int64_t start, int64_t end) const
{
    const char* first = pointerAt(start);
    const char* last = first;
    for (int64_t i = start; i < end && *last != 0; ++i)
        last = nextCodePoint(last);
    char* copy = copyBytes(first, static_cast<size_t>(last - first));
    return copy != nullptr ? new CharPointer(copy) : nullptr;
}

CharPointer<0>* CharPointer<0>::createFrom(int64_t index) const
{
    const char* first = pointerAt(index);
    char* copy = copyBytes(first, std::strlen(first));
    return copy != nullptr ? new CharPointer(copy) : nullptr;
}

int64_t CharPointer<0>::indexOf(const CharPointer& other, int64_t fromIndex) const noexcept
{
    if (fromIndex < 0)
        fromIndex = 0;
    const int64_t n = codePointCount();
    if (fromIndex >= n)
        return -1;
    const int64_t m = other.codePointCount();
    if (m > n || m == 0)
        return -1;
    const char* wanted = other.bytes;
    const size_t wantedSize = std::strlen(wanted);
    const char* p = pointerAt(fromIndex);
    for (int64_t i = fromIndex; *p != 0; ++i, p = nextCodePoint(p))
    {
        if (*p != wanted[0])
            continue;
        if (n - i < m)
            return -1;
        // strncmp stops at the receiver's NUL, so it never reads past it.
        if (wantedSize < 2 || std::strncmp(p + 1, wanted + 1, wantedSize - 1) == 0)
            return i;
    }
    return -1;
}

int64_t CharPointer<0>::lastIndexOf(const CharPointer& other, int64_t lastStart) const noexcept
{
    const int64_t n = codePointCount();
    const int64_t m = other.codePointCount();
    if (m == 0 || n < m)
        return -1;
    const int64_t limit = lastStart < n - 1 ? lastStart : n - 1;
    const char* wanted = other.bytes;
    const size_t wantedSize = std::strlen(wanted);
    const uint32_t first = decodeCodePoint(wanted);
    int64_t found = -1;
    const char* p = bytes;
    for (int64_t j = 0; j <= limit && *p != 0; ++j, p = nextCodePoint(p))
    {
        if (decodeCodePoint(p) != first)
            continue;
        if (limit - j + 1 < m)
            break;
        if (std::strncmp(p, wanted, wantedSize) == 0)
            found = j;
    }
    return found;
}

int64_t CharPointer<0>::codePointCount() const noexcept
{
    return countCodePoints(bytes);
}
}
