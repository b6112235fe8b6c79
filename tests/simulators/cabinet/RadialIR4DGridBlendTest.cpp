#include "simulators/cabinet/RadialIR4DGridBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace
{
/** A 7 x 2 x 3 x 3 grid whose response of entry e is the constant e. */
struct NumberedGrid
{
    NumberedGrid() : grid(7, 2, 3, 3, 4, 44100.0f), values(126)
    {
        for (int e = 0; e < 126; ++e)
        {
            values[static_cast<size_t>(e)] = std::vector<float>(4, static_cast<float>(e));
            grid.responses[e] = values[static_cast<size_t>(e)].data();
        }
    }
    Pyrix::RadialIR4DCabinetProcessor::IRHandler grid;
    std::vector<std::vector<float>> values;
};
} // namespace

TEST(RadialIR4DGridBlend, DefaultPositionBlendsTwoLeftRadii)
{
    NumberedGrid g;
    Pyrix::RadialIR4DGridBlend blend;
    blend.setPosition(g.grid, -0.4f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(blend.radius, 0.4f);
    EXPECT_FLOAT_EQ(blend.azimuth, 0.5f);
    EXPECT_EQ(blend.radialLow, 2);
    EXPECT_EQ(blend.azimuthLow, 1);
    std::vector<float> out(4);
    blend.mix(g.grid, out.data());
    const float l2 = static_cast<float>(g.grid.indexOf(2, 1, 0, 0)),
                l3 = static_cast<float>(g.grid.indexOf(3, 1, 0, 0));
    EXPECT_NEAR(out[0], 0.6f * l2 + 0.4f * l3, 1e-4f);
}

TEST(RadialIR4DGridBlend, EdgesOfTheAxes)
{
    NumberedGrid g;
    Pyrix::RadialIR4DGridBlend blend;
    std::vector<float> out(4);
    const auto at = [&](float x, float y, float z, float w) {
        blend.setPosition(g.grid, x, y, z, w);
        EXPECT_NEAR(std::accumulate(blend.weights, blend.weights + 16, 0.0f), 1.0f, 1e-6f);
        blend.mix(g.grid, out.data());
        return out[0];
    };
    EXPECT_NEAR(at(0.0f, 0.0f, 0.0f, 0.0f), static_cast<float>(g.grid.indexOf(0, 0, 0, 0)), 1e-4f);
    // Radius clamped to the edge; an eighth of a turn blends the two sides.
    EXPECT_NEAR(at(1.0f, 1.0f, 1.0f, 1.0f),
                0.75f * static_cast<float>(g.grid.indexOf(6, 0, 2, 2)) +
                    0.25f * static_cast<float>(g.grid.indexOf(6, 1, 2, 2)),
                1e-3f);
    EXPECT_NEAR(at(-1.0f, 0.0f, 0.5f, 0.0f), static_cast<float>(g.grid.indexOf(6, 1, 1, 0)), 1e-3f);
    // Just below the positive x axis the blend runs back to azimuth 0.
    blend.setPosition(g.grid, 0.5f, -1e-4f, 0.0f, 0.0f);
    EXPECT_EQ(blend.azimuthLow, 1);
    EXPECT_EQ(blend.azimuthHigh, 0);
    EXPECT_GT(blend.weights[2] + blend.weights[3], 0.99f);
}

// Coordinates outside their ranges or no numbers at all land on the grid's
// edge cells: every cell index stays inside its axis and the mix reads only
// table entries.
TEST(RadialIR4DGridBlend, CoordinatesOutsideTheirRangesStayInsideTheGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    NumberedGrid g;
    struct Case
    {
        float x, y, z, w;
        float expected; // the mixed value (entry numbers blended)
    };
    const Case cases[] = {
        // z below 0 and w far above 1: the first distance cell, the last angle cell.
        {0.0f, 0.0f, -1.0f, 1e6f, static_cast<float>(g.grid.indexOf(0, 0, 0, 2))},
        {0.0f, 0.0f, 1e6f, -1e6f, static_cast<float>(g.grid.indexOf(0, 0, 2, 0))},
        {0.0f, 0.0f, nan, nan, static_cast<float>(g.grid.indexOf(0, 0, 0, 0))},
        {0.0f, 0.0f, inf, -inf, static_cast<float>(g.grid.indexOf(0, 0, 2, 0))},
        // x or y NaN counts as 0.
        {nan, nan, 0.0f, 0.0f, static_cast<float>(g.grid.indexOf(0, 0, 0, 0))},
        {-1.0f, nan, 0.5f, 0.0f, static_cast<float>(g.grid.indexOf(6, 1, 1, 0))},
        // Far outside the face: the outer radius.
        {-1e30f, 0.0f, 0.0f, 0.0f, static_cast<float>(g.grid.indexOf(6, 1, 0, 0))},
        {-inf, 0.0f, 0.0f, 0.0f, static_cast<float>(g.grid.indexOf(6, 1, 0, 0))},
    };
    Pyrix::RadialIR4DGridBlend blend;
    std::vector<float> out(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z << ", " << c.w);
        blend.setPosition(g.grid, c.x, c.y, c.z, c.w);
        for (const auto& [low, high, n] : {std::tuple{blend.radialLow, blend.radialHigh, g.grid.radialCount},
                                           std::tuple{blend.azimuthLow, blend.azimuthHigh, g.grid.azimuthCount},
                                           std::tuple{blend.distanceLow, blend.distanceHigh, g.grid.distanceCount},
                                           std::tuple{blend.angleLow, blend.angleHigh, g.grid.angleCount}})
        {
            EXPECT_GE(low, 0);
            EXPECT_LT(low, n);
            EXPECT_GE(high, 0);
            EXPECT_LT(high, n);
        }
        for (float weight : blend.weights)
            ASSERT_TRUE(std::isfinite(weight));
        EXPECT_NEAR(std::accumulate(blend.weights, blend.weights + 16, 0.0f), 1.0f, 1e-5f);
        blend.mix(g.grid, out.data());
        EXPECT_NEAR(out[0], c.expected, 1e-3f);
    }
}
