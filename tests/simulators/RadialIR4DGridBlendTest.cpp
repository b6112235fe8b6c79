/*
 * Checks how a position becomes neighbouring grid entries with weights, and how mix adds up their
 * responses. Each response is a constant equal to its own entry number, so one output sample shows
 * which entries were mixed and in what share. Every check calls setPosition first, because mix
 * works from the position set before it.
 */
#include "simulators/RadialIR4DGridBlend.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
/** A 7 x 2 x 3 x 3 grid whose response of entry e is the constant e. */
struct NumberedGrid
{
    NumberedGrid() : grid (7, 2, 3, 3, 4, 44100.0f), values (126)
    {
        for (int e = 0; e < 126; ++e)
        {
            values[static_cast<size_t> (e)] = std::vector<float> (4, static_cast<float> (e));
            // The grid gets a bare pointer into values, so values must keep its size and live as
            // long as the grid is used.
            grid.responses[e] = values[static_cast<size_t> (e)].data();
        }
    }
    Pyrix::RadialIR4DCabinetProcessor::IRHandler grid;
    std::vector<std::vector<float>> values;
};
} // namespace

TEST (RadialIR4DGridBlend, DefaultPositionBlendsTwoLeftRadii)
{
    NumberedGrid g;
    Pyrix::RadialIR4DGridBlend blend;
    // Radius 0.4 on seven steps is 0.4 * 6 = 2.4: entry 2 with weight 0.6, entry 3 with 0.4. Half
    // a turn lands exactly on azimuth 1 of two.
    blend.setPosition (g.grid, -0.4f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (blend.radius, 0.4f);
    EXPECT_FLOAT_EQ (blend.azimuth, 0.5f);
    EXPECT_EQ (blend.radialLow, 2);
    EXPECT_EQ (blend.azimuthLow, 1);
    std::vector<float> out (4);
    blend.mix (g.grid, out.data());
    const float l2 = static_cast<float> (g.grid.indexOf (2, 1, 0, 0)), l3 = static_cast<float> (g.grid.indexOf (3, 1, 0, 0));
    EXPECT_NEAR (out[0], 0.6f * l2 + 0.4f * l3, 1e-4f);
}

TEST (RadialIR4DGridBlend, EdgesOfTheAxes)
{
    NumberedGrid g;
    Pyrix::RadialIR4DGridBlend blend;
    std::vector<float> out (4);
    const auto at = [&] (float x, float y, float z, float w)
    {
        blend.setPosition (g.grid, x, y, z, w);
        EXPECT_NEAR (std::accumulate (blend.weights, blend.weights + 16, 0.0f), 1.0f, 1e-6f);
        blend.mix (g.grid, out.data());
        return out[0];
    };
    EXPECT_NEAR (at (0.0f, 0.0f, 0.0f, 0.0f), static_cast<float> (g.grid.indexOf (0, 0, 0, 0)), 1e-4f);
    // Radius clamped to the edge; an eighth of a turn blends the two sides.
    EXPECT_NEAR (at (1.0f, 1.0f, 1.0f, 1.0f),
                 0.75f * static_cast<float> (g.grid.indexOf (6, 0, 2, 2)) + 0.25f * static_cast<float> (g.grid.indexOf (6, 1, 2, 2)),
                 1e-3f);
    EXPECT_NEAR (at (-1.0f, 0.0f, 0.5f, 0.0f), static_cast<float> (g.grid.indexOf (6, 1, 1, 0)), 1e-3f);
    // Just below the positive x axis the blend runs back to azimuth 0.
    blend.setPosition (g.grid, 0.5f, -1e-4f, 0.0f, 0.0f);
    EXPECT_EQ (blend.azimuthLow, 1);
    EXPECT_EQ (blend.azimuthHigh, 0);
    // The angle is about 1.9999 azimuth steps, so nearly all the weight belongs to the upper
    // neighbour, azimuth 0.
    EXPECT_GT (blend.weights[2] + blend.weights[3], 0.99f);
}
