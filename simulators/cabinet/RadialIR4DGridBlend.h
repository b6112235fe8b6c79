#pragma once

#include "simulators/cabinet/RadialIR4DCabinetProcessor.h"

#include <cstdint>

namespace Pyrix
{
/**
    Where a microphone position falls in a response grid: the two cells
    around it on each of the four axes and the 16 quadrilinear weights of the
    corner responses. x and y are the position on the speaker face (-1..1,
    y upwards), z and w the normalised distance and angle (0..1).

    Corner j is radial bit + 2 x azimuth bit + 4 x distance bit + 8 x angle
    bit, bit 1 meaning the high cell. The azimuth wraps: between its last
    index and index 0 the blend runs back to the first.

    The grid must satisfy the invariants of IRHandler.
*/
struct RadialIR4DGridBlend
{
    void setPosition(const RadialIR4DCabinetProcessor::IRHandler& grid, float x, float y, float z, float w);

    /** out[i] = sum of weights[j] x corner j's response[i], for the grid's
        length samples. */
    void mix(const RadialIR4DCabinetProcessor::IRHandler& grid, float* out) const;

    float radius = 0.0f;  // 0..1
    float azimuth = 0.0f; // fraction of a turn, 0..1
    int32_t radialLow = 0, radialHigh = 1;
    int32_t azimuthLow = 0, azimuthHigh = 0;
    int32_t distanceLow = 0, distanceHigh = 1;
    int32_t angleLow = 0, angleHigh = 1;
    float weights[16] = {};
};
} // namespace Pyrix
