#pragma once

#include <cstdint>

#include "core/ReferenceCountedObject.h"

namespace Pyrix
{
template <int Encoding>
class CharPointer;

// The shared text buffer behind Pyrix::String: NUL-terminated UTF-8 bytes from
// the C heap. All indices count code points (see utf8TrailingBytes).
//
// The destructor does not free the bytes; only the release protocol does
// (onLastRelease). That lets a buffer object on the stack serve as a
// short-lived view of another string's bytes. Every factory returns a new
// buffer whose reference count is 0.
template <>
class CharPointer<0> : public ReferenceCountedObject<CharPointer<0>>
{
public:
    // Adopts bytes (C heap, NUL-terminated), or views them when the object is
    // never released.
    explicit CharPointer(char* bytes) noexcept : bytes(bytes) {}
    ~CharPointer() override = default;

    void onLastRelease() override;

    // Address of the first byte of code point index (index 0: the start).
    virtual const char* pointerAt(int32_t index) const noexcept;
    virtual const char* pointerAt(int64_t index) const noexcept;
    virtual bool sharesBytes(const CharPointer& other) const noexcept;
    // Last occurrence of other's text, or -1.
    virtual int64_t lastIndexOf(const CharPointer& other) const noexcept;
    // Code-point count minus 1 (-1 for empty text).
    virtual int64_t lastIndex() const noexcept;
    virtual uint32_t codePointAt(int64_t index) const noexcept;
    virtual int64_t sizeInBytes(bool includeTerminator) const noexcept;
    virtual void freeBytes() noexcept;
    // Same bytes, terminator included.
    virtual bool equals(const CharPointer& other) const noexcept;

    // Decodes text and encodes the code points from index firstCodePoint on
    // into new bytes (malformed sequences are normalised).
    static CharPointer* fromUtf8(const char* text, int64_t firstCodePoint = 0);
    // The one-character text of the byte value c taken as a code point.
    static CharPointer* fromCodePoint(uint8_t c);
    // printf of value with format; a value equal to zero always gives "0".
    static CharPointer* fromDouble(double value, const char* format);
    // printf of value with format (an integer conversion such as "%i").
    static CharPointer* fromInteger(int64_t value, const char* format);

    // Code points [start, end), copied without re-encoding.
    CharPointer* createSubrange(int64_t start, int64_t end) const;
    // Code points from index to the end, copied without re-encoding.
    CharPointer* createFrom(int64_t index) const;

    // First index >= fromIndex where other's text occurs, else -1. Empty
    // text never matches.
    int64_t indexOf(const CharPointer& other, int64_t fromIndex) const noexcept;
    // Last occurrence lying wholly within code points 0 .. lastStart, else -1.
    int64_t lastIndexOf(const CharPointer& other, int64_t lastStart) const noexcept;

    // Number of code points (the counting walk).
    int64_t codePointCount() const noexcept;

    const char* getBytes() const noexcept { return bytes; }

private:
    char* bytes;
};
}
