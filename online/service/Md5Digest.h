#pragma once

#include <array>
#include <cstdint>

#include <juce_core/juce_core.h>

namespace Pyrix::online
{
// MD5 (RFC 1321) through JUCE's implementation.

// The digest of the text's UTF-8 bytes up to its terminator.
std::array<uint8_t, 16> md5OfBytes(const juce::String& text);
// 32 lowercase hexadecimal characters, two per byte, high half first.
juce::String hexOfDigest(const std::array<uint8_t, 16>& digest);
}
