#include "simulators/cabinet/RadialIR4DGridBlend.h"

#include <algorithm>
#include <cmath>

namespace Pyrix
{
namespace
{
/** p limited to 0..1, a NaN as 0: a position outside the grid is at its edge. */
float unitCoordinate(float p)
{
    if (!(p >= 0.0f))
        return 0.0f;
    return p > 1.0f ? 1.0f : p;
}

/** Cells and fraction of a bounded axis of n points at p = index / (n - 1).
    Both cells lie in 0..n-1 whatever p is. */
float boundedCells(float p, int32_t n, int32_t& low, int32_t& high)
{
    if (n < 2)
    {
        low = high = 0;
        return 0.0f;
    }
    p = unitCoordinate(p);
    const auto k = static_cast<int32_t>(p * static_cast<float>(n - 1));
    low = std::clamp<int32_t>(k, 0, n - 2);
    high = low + 1;
    const float step = 1.0f / static_cast<float>(n - 1);
    return std::clamp((p - static_cast<float>(low) * step) / step, 0.0f, 1.0f);
}

/** Cells and fraction of the wrapping azimuth axis of n points at index / n.
    Both cells lie in 0..n-1 whatever p is. */
float wrappingCells(float p, int32_t n, int32_t& low, int32_t& high)
{
    if (n < 1)
    {
        low = high = 0;
        return 0.0f;
    }
    p = unitCoordinate(p);
    const auto k = static_cast<int32_t>(p * static_cast<float>(n));
    low = std::clamp<int32_t>(k, 0, n - 1);
    high = low == n - 1 ? 0 : low + 1;
    const float step = 1.0f / static_cast<float>(n);
    return std::clamp((p - static_cast<float>(low) * step) / step, 0.0f, 1.0f);
}
} // namespace

void RadialIR4DGridBlend::setPosition(const RadialIR4DCabinetProcessor::IRHandler& grid, float x, float y, float z,
                                      float w)
{
    constexpr float twoPi = 6.2831855f;
    // A coordinate that is no number counts as 0 (the face's centre line;
    // z and w are limited by the cell search). Any other value gives a
    // radius of at most 1 and an angle.
    if (std::isnan(x))
        x = 0.0f;
    if (std::isnan(y))
        y = 0.0f;
    radius = std::min(1.0f, std::sqrt(y * y + x * x));
    float turn = std::atan2(y, x);
    if (turn < 0.0f)
        turn += twoPi;
    azimuth = turn / twoPi;

    const float fr = boundedCells(radius, grid.radialCount, radialLow, radialHigh);
    const float fa = wrappingCells(azimuth, grid.azimuthCount, azimuthLow, azimuthHigh);
    const float fd = boundedCells(z, grid.distanceCount, distanceLow, distanceHigh);
    const float fw = boundedCells(w, grid.angleCount, angleLow, angleHigh);

    for (int j = 0; j < 16; ++j)
        weights[j] = ((j & 1) != 0 ? fr : 1.0f - fr) * ((j & 2) != 0 ? fa : 1.0f - fa) *
                     ((j & 4) != 0 ? fd : 1.0f - fd) * ((j & 8) != 0 ? fw : 1.0f - fw);
}

void RadialIR4DGridBlend::mix(const RadialIR4DCabinetProcessor::IRHandler& grid, float* out) const
{
    std::fill(out, out + grid.length, 0.0f);
    for (int j = 0; j < 16; ++j)
    {
        if (weights[j] == 0.0f)
            continue;
        const int32_t entry =
            grid.indexOf((j & 1) != 0 ? radialHigh : radialLow, (j & 2) != 0 ? azimuthHigh : azimuthLow,
                         (j & 4) != 0 ? distanceHigh : distanceLow, (j & 8) != 0 ? angleHigh : angleLow);
        // The cells are within the axes (see above); an entry outside the
        // table or unset is skipped rather than read.
        if (entry < 0 || entry >= grid.entryCount() || grid.responses == nullptr)
            continue;
        const float* corner = grid.responses[entry];
        if (corner == nullptr)
            continue;
        for (int32_t i = 0; i < grid.length; ++i)
            out[i] += weights[j] * corner[i];
    }
}
} // namespace Pyrix
