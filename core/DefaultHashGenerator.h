#pragma once

#include <cstdint>
#include <limits>

#include "core/String.h"

namespace Pyrix
{
// Hashes of the key types of HashMap. Stored output (metadata, bindings) is
// written in bucket order, so these values must stay exactly as they are.
struct DefaultHashGenerator
{
    // The absolute value; the most negative value hashes to itself.
    static int64_t generate(int32_t key) noexcept
    {
        if (key == std::numeric_limits<int32_t>::min())
            return key;
        return key < 0 ? -key : key;
    }

    static int64_t generate(uint8_t key) noexcept { return key; }

    // The address, taken as a signed 64-bit integer.
    static int64_t generate(const void* key) noexcept
    {
        return static_cast<int64_t>(reinterpret_cast<std::intptr_t>(key));
    }

    static int64_t generate(const String& key) noexcept { return key.hashCode(); }
};
}
