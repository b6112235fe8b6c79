#include "online/service/Md5Digest.h"

#include <cstring>

#include <juce_cryptography/juce_cryptography.h>

namespace Pyrix::online
{
std::array<uint8_t, 16> md5OfBytes(const juce::String& text)
{
    const juce::MD5 md5(text.toUTF8());
    std::array<uint8_t, 16> digest{};
    const juce::MemoryBlock raw = md5.getRawChecksumData();
    std::memcpy(digest.data(), raw.getData(), digest.size());
    return digest;
}

juce::String hexOfDigest(const std::array<uint8_t, 16>& digest)
{
    return juce::String::toHexString(digest.data(), static_cast<int>(digest.size()), 0);
}
}
