#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/CharPointer.h"

namespace Pyrix
{
// Immutable, reference-counted UTF-8 text. Copying shares the buffer (one
// atomic increment); every operation that makes other text builds a new
// buffer. Lengths and indices count code points. A default-constructed string
// is null (no buffer), which is distinct from the empty string "".
class String
{
public:
    String() noexcept = default;
    // NUL-terminated UTF-8 (never null); decoded and encoded again.
    String(const char* text);
    // The bytes [start, end) of bytes, copied as they are.
    String(const char* bytes, int64_t start, int64_t end);
    // NUL-terminated UTF-16.
    explicit String(const char16_t* text);
    String(const std::string& text);
    // Numbers formatted with a printf format, in the classic "C" locale.
    String(int value, const char* format);
    String(long value, const char* format);
    String(unsigned int value, const char* format);
    // A value equal to zero (also -0.0) always gives "0".
    String(double value, const char* format);
    String(float value, const char* format);
    // "true"/"false" when asWord, else "1"/"0".
    String(bool value, bool asWord);
    // Shares an existing buffer (never null).
    explicit String(CharPointer<0>* buffer) noexcept;

    String(const String& other) noexcept;
    String(String&& other) noexcept;
    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    ~String();

    // Adopts NUL-terminated UTF-8 bytes from the C heap without copying.
    static String fromOwnedBuffer(char* bytes);

    int64_t length() const noexcept { return textLength; }
    bool isNull() const noexcept { return buffer == nullptr; }
    bool isEmpty() const noexcept { return textLength <= 0; }
    bool isNullOrEmpty() const noexcept { return buffer == nullptr || textLength <= 0; }
    // The UTF-8 bytes, or nullptr for the null string.
    const char* cString() const noexcept { return buffer != nullptr ? buffer->getBytes() : nullptr; }
    int64_t sizeInBytes(bool includeTerminator) const noexcept;
    uint32_t codePointAt(int64_t index) const noexcept;
    // h = 31 * h + byte over the bytes taken as signed 8-bit values, wrapping
    // in 32 bits. Hash tables and stored data depend on these exact values.
    int32_t hashCode() const noexcept;

    // Equal bytes; false when either side is null (a null string equals
    // nothing, not even another null string).
    bool operator==(const String& other) const noexcept;
    bool equalsCaseInsensitive(const String& other) const;
    // Byte order (unsigned) of the text from code point fromIndex against all
    // of other: -1, 0 or 1.
    int compare(const String& other, int64_t fromIndex = 0) const noexcept;
    int compareCaseInsensitive(const String& other) const;

    int64_t indexOf(const String& other, int64_t fromIndex = 0) const noexcept;
    int64_t indexOf(uint32_t codePoint, int64_t fromIndex = 0) const noexcept;
    int64_t lastIndexOf(uint32_t codePoint) const noexcept;
    bool contains(const String& other, int64_t fromIndex = 0) const noexcept;
    bool contains(uint32_t codePoint, int64_t fromIndex = 0) const noexcept;
    bool matchesAt(const String& other, int64_t index) const noexcept;
    bool startsWith(uint32_t codePoint) const noexcept;
    bool endsWith(const String& suffix) const noexcept;
    bool endsWith(uint32_t codePoint) const noexcept;

    String substring(int64_t start) const;
    String substring(int64_t start, int64_t end) const;
    // The text before the first occurrence of marker (with it when
    // inclusive); the receiver itself when marker does not occur.
    String substringBefore(const String& marker, bool inclusive) const;
    String trimCharacter(uint32_t codePoint) const;
    String trimText(const String& piece) const;
    // Every non-overlapping occurrence of what, left to right; inserted text
    // is not searched again.
    String replace(const String& what, const String& with) const;
    // Both bytes below 0x80.
    String replaceByte(char from, char to) const;
    // A null or empty other gives the receiver itself.
    String concat(const String& other) const;
    String concat(const char* other) const;
    // A null right-hand side is written as "<null>".
    String operator+(const String& other) const;
    String operator+(const char* other) const;
    String toLowerCase() const;

    std::string toStdString() const;
    int32_t toInt() const;
    double toDouble() const;

    // The buffer (nullptr for the null string); for code that hands text on
    // without copying.
    CharPointer<0>* getBuffer() const noexcept { return buffer; }

private:
    void adopt(CharPointer<0>* newBuffer) noexcept;
    static String fromNewBuffer(CharPointer<0>* newBuffer);

    CharPointer<0>* buffer = nullptr;
    int64_t textLength = 0;
};

// Writes the bytes, or "<null>" for the null string.
std::ostream& operator<<(std::ostream& stream, const String& text);
}
