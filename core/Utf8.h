#pragma once

#include <cstdint>

namespace Pyrix
{
// Number of bytes that follow each byte value when it leads a UTF-8 sequence:
// 0 for 0x00-0xBF, 1 for 0xC0-0xDF, 2 for 0xE0-0xEF, 3 for 0xF0-0xF7,
// 4 for 0xF8-0xFB and 5 for 0xFC-0xFF. Every length and index of the string
// code counts code points by stepping over 1 + this many bytes (a stray
// continuation byte counts as one code point).
extern const uint8_t utf8TrailingBytes[256];

// Code points of NUL-terminated UTF-8 text, counted as described above. A
// sequence cut short by the NUL ends at the NUL.
int64_t countCodePoints(const char* text) noexcept;

// The start of the code point after the one at text (never past the NUL).
const char* nextCodePoint(const char* text) noexcept;

// Decodes the code point that starts at text (0 for a lead byte 0xF8-0xFF).
uint32_t decodeCodePoint(const char* text) noexcept;

// The conversions below return a NUL-terminated array from the C heap
// (malloc); the caller releases it with free().

// One 32-bit entry per counted code point.
uint32_t* utf8ToUtf32(const char* text);
// UTF-8 of the code points before the first 0.
char* utf32ToUtf8(const uint32_t* codePoints);
// Standard UTF-16; a surrogate pair becomes one code point.
uint32_t* utf16ToUtf32(const char16_t* text);
// Code points above 0xFFFF become surrogate pairs.
char16_t* utf32ToUtf16(const uint32_t* codePoints);

// The one to four UTF-8 bytes of codePoint, followed by a NUL when
// addTerminator is true; a null pointer when codePoint is above 0x10FFFF.
char* encodeUtf8(uint32_t codePoint, bool addTerminator);

// Writes the UTF-8 bytes of codePoint (at most 4) to destination without a
// terminator and returns their number; 0 when codePoint is above 0x10FFFF.
int encodeUtf8Into(uint32_t codePoint, char* destination) noexcept;

// Checks that at most size bytes form valid UTF-8; a NUL byte ends the check.
// With requireFullSize, the text must also use up all size bytes, or end with
// a NUL that is the last of them.
bool isValidUtf8(const char* bytes, int32_t size, bool requireFullSize);
bool isValidUtf8(const uint8_t* bytes, int32_t size, bool requireFullSize);
}
