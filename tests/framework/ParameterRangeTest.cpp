/*
 * Checks how ParameterRange maps a normalised value in 0..1 to a plain value between start and end
 * and back. fromNormalised bends the value with the curve of the range's type and then scales it
 * onto the span; toNormalised undoes both and can clamp; fromNormalisedMirrored bends with the
 * inverse curve. The shape comes from skew and pivot, which the constructor fills in by type and
 * which some tests overwrite before mapping. Round trips over several spans then check that the
 * two directions agree.
 */
#include "framework/ParameterRange.h"

#include <gtest/gtest.h>

#include <cmath>

using Pyrix::ParameterRange;

namespace
{
// Over 0..1 the plain value equals the curve's own output, so expected values need no scaling.
ParameterRange unitRange(std::int32_t type)
{
    return ParameterRange(0.0f, 1.0f, type, true, true);
}
}

TEST(ParameterRangeTest, ConstructorGivesEachCurveItsDefaultShape)
{
    struct Case
    {
        std::int32_t type;
        float skew, pivot;
    };
    // Types 1 to 4 start with a skew of 9, types 5 and 6 with a pivot point at (0.5, 0.1). Type 7
    // starts with a skew of 0, which is why the stepped tests set a step count themselves, and the
    // unknown type 12 gets zeros as well.
    const Case cases[] = {{0, 0.0f, 0.0f}, {1, 9.0f, 0.0f}, {2, 9.0f, 0.0f}, {3, 9.0f, 0.0f}, {4, 9.0f, 0.0f},
                          {5, 0.5f, 0.1f}, {6, 0.5f, 0.1f}, {7, 0.0f, 0.0f}, {12, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        const ParameterRange r(-3.0f, 5.0f, c.type, false, true);
        EXPECT_EQ(r.skew, c.skew) << c.type;
        EXPECT_EQ(r.pivot, c.pivot) << c.type;
        EXPECT_FALSE(r.includesStart);
        EXPECT_TRUE(r.includesEnd);
    }
}

TEST(ParameterRangeTest, CurveValues)
{
    struct Case
    {
        std::int32_t type;
        float skew;
        float x;
        float expected;
    };
    // Rational agrees with x / (x + 9(1 - x)): 0.5 / (0.5 + 4.5) = 0.1. The S-curve applies it to
    // each half, so 0.25 gives 0.1 / 2 = 0.05 and 0.75 gives 0.5 + 0.9 / 2 = 0.95. Pivot is two
    // straight lines through (skew, 0.1): 0.75 gives 0.1 + 0.9 * 0.5 = 0.55. Stepped answers the
    // centre of the step: 0.3 of 4 steps is step 1, so 1.5 / 4 = 0.375. The unknown type 99 leaves
    // x as it is.
    const Case cases[] = {
        {ParameterRange::Rational, 9.0f, 0.5f, 0.1f},
        {ParameterRange::InverseRational, 9.0f, 0.5f, 0.9f},
        {ParameterRange::InverseRational, 9.0f, 0.25f, 0.75f},
        {ParameterRange::SCurve, 9.0f, 0.25f, 0.05f},
        {ParameterRange::SCurve, 9.0f, 0.5f, 0.5f},
        {ParameterRange::SCurve, 9.0f, 0.75f, 0.95f},
        {ParameterRange::InverseSCurve, 9.0f, 0.25f, 0.45f},
        {ParameterRange::InverseSCurve, 9.0f, 0.75f, 0.55f},
        {ParameterRange::Pivot, 0.5f, 0.25f, 0.05f},
        {ParameterRange::Pivot, 0.5f, 0.75f, 0.55f},
        {ParameterRange::InversePivot, 0.5f, 0.05f, 0.25f},
        {ParameterRange::InversePivot, 0.5f, 0.55f, 0.75f},
        {ParameterRange::Pivot, 2.0f, 0.25f, 0.05f}, // a skew of 1 or more pivots at 0.5
        {ParameterRange::Pivot, 0.3f, 0.3f, 0.1f},   // pivot at a = 0.3
        {ParameterRange::Pivot, 0.3f, 0.15f, 0.05f},
        {ParameterRange::Stepped, 4.0f, 0.0f, 0.125f},
        {ParameterRange::Stepped, 4.0f, 0.3f, 0.375f},
        {ParameterRange::Stepped, 4.0f, 1.0f, 0.875f},
        {ParameterRange::Stepped, 3.6f, 0.99f, 0.875f}, // 3.6 rounds to 4 steps
        {ParameterRange::Linear, 0.0f, 0.3f, 0.3f},
        {99, 9.0f, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
    {
        ParameterRange r = unitRange(c.type);
        r.skew = c.skew;
        EXPECT_NEAR(r.fromNormalised(c.x), c.expected, 1e-6f) << "type " << c.type << " x " << c.x;
        // The free function must agree with the member when it is given the same type, skew and
        // pivot.
        EXPECT_NEAR(Pyrix::applyRangeCurve(c.x, c.type, c.skew, r.pivot), c.expected, 1e-6f);
    }
}

TEST(ParameterRangeTest, PivotCurvesPassThroughAtDegeneratePivots)
{
    // With a at 0 or 1 one of the two straight lines has no width, so its slope would divide by
    // zero; x comes back unchanged instead.
    for (float a : {0.0f, 1.0f})
        EXPECT_EQ(Pyrix::pivotCurve(0.3f, a, 0.1f), 0.3f);
    // In the inverse the roles swap and b is the width that can vanish.
    for (float b : {0.0f, 1.0f})
        EXPECT_EQ(Pyrix::inversePivotCurve(0.3f, 0.5f, b), 0.3f);
}

TEST(ParameterRangeTest, RationalRoundTripOfThePartsExample)
{
    const ParameterRange r = unitRange(ParameterRange::Rational);
    EXPECT_EQ(r.skew, 9.0f);
    EXPECT_NEAR(r.fromNormalised(0.5f), 0.1f, 1e-7f);
    EXPECT_NEAR(r.toNormalised(0.1f, false), 0.5f, 1e-6f);
}

TEST(ParameterRangeTest, NormalisedPlainNormalisedRoundTripForEveryInvertibleCurve)
{
    // Every curve type except the stepped one is invertible; ranges both
    // rising and falling, over different spans.
    const float spans[][2] = {{0.0f, 1.0f}, {-12.0f, 12.0f}, {20.0f, 20000.0f}, {10.0f, 0.0f}, {5.0f, -5.0f}};
    for (std::int32_t type = 0; type <= 6; ++type)
    {
        for (const auto& span : spans)
        {
            const ParameterRange r(span[0], span[1], type, true, true);
            for (int i = 0; i <= 100; ++i)
            {
                const float x = static_cast<float>(i) / 100.0f;
                const float plain = r.fromNormalised(x);
                const float back = r.toNormalised(plain, false);
                // The tolerance is wider than for single curve values, because inverting a curve
                // where it is nearly flat multiplies the rounding error: the inverse of Rational
                // has a slope of 9 at 0.
                ASSERT_NEAR(back, x, 2e-4f) << "type " << type << " span " << span[0] << ".." << span[1] << " x " << x;
                // With clamping the round trip also holds inside the range.
                ASSERT_NEAR(r.toNormalised(plain, true), x, 2e-4f) << "clamped, type " << type;
            }
        }
    }
}

TEST(ParameterRangeTest, SteppedRangeRoundTripLandsOnStepCentres)
{
    ParameterRange r(0.0f, 8.0f, ParameterRange::Stepped, true, true);
    // Without this the skew would still be the 0 that the constructor gives a stepped range. Four
    // steps over 0..8 have their centres at 1, 3, 5 and 7.
    r.skew = 4.0f;
    for (int i = 0; i <= 100; ++i)
    {
        const float x = static_cast<float>(i) / 100.0f;
        const float plain = r.fromNormalised(x);
        const float back = r.toNormalised(plain, false);
        // The normalised value of the step's centre, in the same step as x.
        const int step = std::min(3, static_cast<int>(x * 4.0f));
        // For x = 0.3 the step is 1 and the centre 1.5 / 4 = 0.375. The limit of 3 puts x = 1 into
        // the last step, since 1 * 4 would name a fifth one.
        ASSERT_NEAR(back, (step + 0.5f) / 4.0f, 1e-6f) << x;
        ASSERT_NEAR(r.fromNormalised(back), plain, 1e-5f);
    }
}

TEST(ParameterRangeTest, MirroredMappingUsesTheInverseCurve)
{
    for (std::int32_t type = 0; type <= 7; ++type)
    {
        ParameterRange r(2.0f, 6.0f, type, true, true);
        if (type == ParameterRange::Stepped)
            r.skew = 4.0f;
        for (float x : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
        {
            // Linear is its own inverse, and a stepped range has none, so both map mirrored values
            // straight onto the span: 0.5 gives 4.
            if (type == 0 || type == 7)
            {
                EXPECT_NEAR(r.fromNormalisedMirrored(x), 2.0f + 4.0f * x, 1e-6f);
            }
            // Mirrored then forward-normalised gives the curve applied to the
            // inverse, i.e. the identity.
            const float mirrored = r.fromNormalisedMirrored(x);
            // Subtracting 2 and dividing by 4 undoes the span 2..6. Type 7 is checked as linear,
            // because the step curve would move 0.1 to the centre 0.125.
            EXPECT_NEAR(Pyrix::applyRangeCurve((mirrored - 2.0f) / 4.0f, type == 7 ? 0 : type, r.skew, r.pivot), x,
                        2e-5f)
                << "type " << type << " x " << x;
        }
    }
    // Rational mirrored at 0.5 over 0..1 is the inverse rational value 0.9.
    EXPECT_NEAR(unitRange(ParameterRange::Rational).fromNormalisedMirrored(0.5f), 0.9f, 1e-6f);
}

TEST(ParameterRangeTest, ClampingOnRisingAndFallingRanges)
{
    struct Case
    {
        float start, end, value;
        bool clamp;
        float expected;
    };
    // Unclamped results are (value - start) / (end - start): 11 on 0..10 gives 1.1, and -1 on
    // 10..0 gives -11 / -10 = 1.1 too. In the empty range 4..4, clamping gives 1 from 4 upwards
    // and 0 below.
    const Case cases[] = {
        {0.0f, 10.0f, 11.0f, true, 1.0f},
        {0.0f, 10.0f, -1.0f, true, 0.0f},
        {0.0f, 10.0f, 10.0f, true, 1.0f},
        {0.0f, 10.0f, 0.0f, true, 0.0f},
        {0.0f, 10.0f, 2.5f, true, 0.25f},
        {0.0f, 10.0f, 11.0f, false, 1.1f},
        {0.0f, 10.0f, -1.0f, false, -0.1f},
        // A falling range: values past the end give 1, before the start 0.
        {10.0f, 0.0f, -1.0f, true, 1.0f},
        {10.0f, 0.0f, 11.0f, true, 0.0f},
        {10.0f, 0.0f, 0.0f, true, 1.0f},
        {10.0f, 0.0f, 10.0f, true, 0.0f},
        {10.0f, 0.0f, 7.5f, true, 0.25f},
        {10.0f, 0.0f, 2.5f, true, 0.75f},
        {10.0f, 0.0f, -1.0f, false, 1.1f},
        // An empty range: with clamping every value lands on one side.
        {4.0f, 4.0f, 4.0f, true, 1.0f},
        {4.0f, 4.0f, 5.0f, true, 1.0f},
        {4.0f, 4.0f, 3.0f, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        const ParameterRange r(c.start, c.end, ParameterRange::Linear, true, true);
        EXPECT_NEAR(r.toNormalised(c.value, c.clamp), c.expected, 1e-6f)
            << c.start << ".." << c.end << " value " << c.value << (c.clamp ? " clamped" : "");
    }
    EXPECT_FLOAT_EQ(ParameterRange(10.0f, 0.0f, 0, true, true).fromNormalised(0.25f), 7.5f);

    // Without clamping an empty range divides by zero.
    EXPECT_FALSE(std::isfinite(ParameterRange(4.0f, 4.0f, 0, true, true).toNormalised(3.0f, false)));
}

TEST(ParameterRangeTest, CurvesAreMonotonicAndKeepTheirEnds)
{
    // Type 7 stays out because it does not reach the ends: with 4 steps it runs from 0.125 to
    // 0.875.
    for (std::int32_t type = 0; type <= 6; ++type)
    {
        const ParameterRange r = unitRange(type);
        EXPECT_NEAR(r.fromNormalised(0.0f), 0.0f, 1e-7f) << type;
        EXPECT_NEAR(r.fromNormalised(1.0f), 1.0f, 1e-6f) << type;
        // Starts below the whole range so that the first sample passes. The comparison allows
        // equal neighbours, so it checks that the curve never falls, not that it strictly rises.
        float previous = -1.0f;
        for (int i = 0; i <= 200; ++i)
        {
            const float y = r.fromNormalised(static_cast<float>(i) / 200.0f);
            ASSERT_GE(y, previous) << "type " << type << " step " << i;
            previous = y;
        }
    }
}
