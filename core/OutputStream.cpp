/*
 * Turns text and numbers into bytes and hands them to the subclass's writeBytes. Binary values
 * share one little-endian helper, while the << operators first build text and send it through
 * putText, which converts line ends. A write stops at the first failing writeBytes and answers
 * false. The << operators drop that answer so they can chain, leaving the status as the place to
 * look for an error.
 */
#include "core/OutputStream.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/CharPointer.h"
#include "core/Utf8.h"

namespace Pyrix
{
namespace
{
template <typename T>
bool writeLittleEndian(OutputStream& stream, T value)
{
    unsigned char bytes[sizeof(T)];
    // Copying the object's bytes serves integers and floating-point values alike, without reading
    // a double through an integer pointer.
    std::memcpy(bytes, &value, sizeof(T));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // Big-endian hosts only: 0x0102 lies in memory as 01 02 and is swapped to 02 01.
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
#endif
    return stream.writeBytes(bytes, static_cast<int64_t>(sizeof(T)));
}

// Integers print the same in every locale; snprintf is enough for them.
template <typename... Args>
String printed(const char* format, Args... args)
{
    // The longest 64-bit decimal, such as -9223372036854775808, takes 20 characters plus the NUL.
    char text[32];
    std::snprintf(text, sizeof text, format, args...);
    return String(text);
}
}

OutputStream::OutputStream() : status(true, "OK", 0)
{}

bool OutputStream::writeCString(const char* text)
{
    // A null pointer counts as success; strlen must not see it.
    if (text == nullptr)
        return true;
    return writeBytes(text, static_cast<int64_t>(std::strlen(text)));
}

bool OutputStream::writeValue(char16_t value)
{
    return writeLittleEndian(*this, static_cast<uint16_t>(value));
}
bool OutputStream::writeValue(char value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(unsigned char value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(double value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(float value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(uint64_t value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(int64_t value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(uint32_t value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(int32_t value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(uint16_t value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(int16_t value)
{
    return writeLittleEndian(*this, value);
}
bool OutputStream::writeValue(bool value)
{
    // The explicit byte keeps the written width at one, whatever sizeof(bool) is.
    return writeLittleEndian(*this, static_cast<uint8_t>(value ? 1 : 0));
}

bool OutputStream::putText(const String& text)
{
    return putText(text, false, false);
}

bool OutputStream::putText(const String& text, bool asUtf16, bool writeByteOrderMark)
{
    if (text.isNull())
        return true;
    const char* bytes = text.cString();

    if (!asUtf16)
    {
        // Runs of bytes up to each line feed that needs a carriage return.
        const char* runStart = bytes;
        const char* p = bytes;
        for (; *p != '\0'; ++p)
        {
            // The p == bytes test keeps p[-1] from reading before the text. "a\nb" goes out as
            // "a", "\r\n", "b", while an existing "\r\n" stays inside its run.
            if (*p == '\n' && (p == bytes || p[-1] != '\r'))
            {
                if (p > runStart && !writeBytes(runStart, p - runStart))
                    return false;
                if (!writeBytes("\r\n", 2))
                    return false;
                runStart = p + 1;
            }
        }
        // The last run is empty for an empty text or one ending in a converted line feed; that is
        // success without a call.
        return p == runStart || writeBytes(runStart, p - runStart);
    }

    if (writeByteOrderMark)
    {
        const unsigned char mark[2] = {0xFF, 0xFE};
        if (!writeBytes(mark, 2))
            return false;
    }
    // Starting at 0 lets a line feed at the very beginning get its carriage return too.
    uint32_t previous = 0;
    for (const char* p = bytes; *p != '\0'; p = nextCodePoint(p))
    {
        const uint32_t c = decodeCodePoint(p);
        if (c == '\n' && previous != '\r' && !writeValue(static_cast<int16_t>(13)))
            return false;
        if (c > 0xFFFF)
        {
            // Outside the basic plane: a surrogate pair.
            const uint32_t v = c - 0x10000;
            // U+1F600 gives v = 0xF600, hence the units D83D and DE00. The cast to int16_t keeps
            // the 16 bits, so D83D is written as 3D D8.
            if (!writeValue(static_cast<int16_t>(0xD800 + (v >> 10))) ||
                !writeValue(static_cast<int16_t>(0xDC00 + (v & 0x3FF))))
                return false;
        }
        else if (!writeValue(static_cast<int16_t>(c)))
            return false;
        previous = c;
    }
    return true;
}

void OutputStream::close()
{
    // Only flushes and ignores the answer; a subclass that holds a handle has to release it in its
    // own override.
    flush();
}

OutputStream& OutputStream::operator<<(const String& text)
{
    putText(text);
    return *this;
}

OutputStream& OutputStream::operator<<(const char* text)
{
    if (text != nullptr)
        putText(String(text));
    return *this;
}

OutputStream& OutputStream::operator<<(char16_t value)
{
    // Prints the unit as a signed number, not as a character: u'A' gives "65" and 0xFFFF gives
    // "-1".
    putText(printed("%i", static_cast<int>(static_cast<int16_t>(value))));
    return *this;
}

OutputStream& OutputStream::operator<<(char value)
{
    // Going through uint8_t keeps a negative char from being sign-extended: byte E9 becomes code
    // point 233.
    putText(String(CharPointer<0>::fromCodePoint(static_cast<uint8_t>(value))));
    return *this;
}

OutputStream& OutputStream::operator<<(unsigned char value)
{
    putText(String(CharPointer<0>::fromCodePoint(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(double value)
{
    // Not done with printed: its snprintf would take the decimal point from the locale, and 1e300
    // in "%f" needs over 300 characters.
    putText(String(value, "%f"));
    return *this;
}

OutputStream& OutputStream::operator<<(float value)
{
    putText(String(value, "%f"));
    return *this;
}

OutputStream& OutputStream::operator<<(uint64_t value)
{
    // The cast makes the argument match "%llu" whichever type uint64_t names on the platform.
    putText(printed("%llu", static_cast<unsigned long long>(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(int64_t value)
{
    putText(printed("%lld", static_cast<long long>(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(uint32_t value)
{
    putText(printed("%u", static_cast<unsigned>(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(int32_t value)
{
    putText(printed("%i", static_cast<int>(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(uint16_t value)
{
    putText(printed("%u", static_cast<unsigned>(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(int16_t value)
{
    putText(printed("%i", static_cast<int>(value)));
    return *this;
}

OutputStream& OutputStream::operator<<(bool value)
{
    putText(String(value ? "true" : "false"));
    return *this;
}
}
