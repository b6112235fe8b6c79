#pragma once

#include <cstdint>

namespace Pyrix
{
// Reading and printing numbers in NUL-terminated UTF-8 text. All of them use
// the classic "C" conventions ('.' as decimal point, no digit grouping)
// whatever locale the process or the calling thread has set.

// The leading number of the text: blanks are skipped, an optional sign and
// the number's characters are read, and whatever follows is ignored. A text
// without a readable number gives 0. parseInt clamps values outside the
// 32-bit range to its limits.
int32_t parseInt(const char* text);
float parseFloat(const char* text);
double parseDouble(const char* text);

// True when the whole text (up to the NUL, or the given number of bytes) is
// one number: leading blanks are allowed, nothing may follow it.
bool isDoubleText(const char* text);
bool isDoubleText(const char* text, int32_t byteLength);

// printf into destination, which must be large enough for the result and its
// NUL. Returns the number of bytes written without the NUL, or -1 when the
// formatting fails.
int32_t formatInto(char* destination, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The number of bytes formatInto would write for the same arguments (without
// the NUL), or -1 when the formatting fails. Used to size the destination.
int32_t formattedLength(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
}
