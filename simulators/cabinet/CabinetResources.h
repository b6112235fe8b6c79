#pragma once

#include <cstdint>

namespace Pyrix::CabinetResources
{
/** The built-in response pack: a zip archive of "Config.json" and the
    microphone-position responses (generated into the build from
    resources/cabinets/CabinetPack.zip). */
extern const char* const builtInPack;
extern const uint64_t builtInPackSize;

/** The built-in cabinets' impulse responses, "Cab 1" to "Cab 64" in order,
    44100 Hz (from resources/cabinets/builtin/). */
constexpr int builtInCabinetCount = 64;
extern const float* const builtInCabinetSamples[builtInCabinetCount];
extern const int32_t builtInCabinetLengths[builtInCabinetCount];
} // namespace Pyrix::CabinetResources
