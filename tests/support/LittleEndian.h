#pragma once

// Appends little-endian fields to a byte string: for the test fixtures that
// build zip archives and WAV files by hand.

#include <cstdint>
#include <string>

namespace PyrixTest
{
inline void put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
} // namespace PyrixTest
