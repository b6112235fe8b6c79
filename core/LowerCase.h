#pragma once

#include <cstdint>

namespace Pyrix
{
// The library's only case mapping: the lower-case form of one code point from
// a fixed table (no locale, no upper-case mapping). Code points outside the
// table map to themselves; 0 maps to 0.
uint32_t toLowerCaseCodePoint(uint32_t codePoint) noexcept;
}
