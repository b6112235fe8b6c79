#pragma once

#include <cstdint>

namespace Pyrix
{
// What the tuner views read from the tuner.
struct TunerReading
{
    double position = 0.0;       // 0 to 1 inside the note's band, 0.5 in tune
    double frequency = 0.0;      // detected frequency, Hz
    std::int32_t keyIndex = 0;   // piano key - 1, 0 (A0) to 87 (C8)
    std::int32_t pitchClass = 0; // 0 A, 1 A#, 2 B, 3 C, ... 11 G#
    double clarity = 0.0;        // how periodic the analysed window was: 0 silence or noise, near 1 a steady tone
};
}
