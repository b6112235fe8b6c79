#pragma once

#include <cstdint>

namespace Pyrix
{
// Response curves over [0, 1]. s is the curve's strength; a and b are the
// pivot's input position and output level.
float sCurve(float x, float s);
float inverseSCurve(float x, float s);
float pivotCurve(float x, float a, float b);
float inversePivotCurve(float x, float a, float b);

// The curve of a range's curve type (see ParameterRange::CurveType); an
// unknown type returns x.
float applyRangeCurve(float x, std::int32_t curveType, float skew, float pivot);

// Maps a parameter's normalised value (0 to 1) to the plain value a
// processor uses and back, through one of eight response curves.
struct ParameterRange
{
    enum CurveType : std::int32_t
    {
        Linear = 0,
        Rational = 1,
        InverseRational = 2,
        SCurve = 3,
        InverseSCurve = 4,
        Pivot = 5,
        InversePivot = 6,
        Stepped = 7
    };

    float start = 0.0f; // plain value at normalised 0
    float end = 1.0f;   // plain value at normalised 1 (may be below start)
    std::int32_t curveType = Linear;
    float skew = 0.0f;  // strength (1-4), pivot position (5, 6), step count (7)
    float pivot = 0.0f; // pivot output level (5, 6)
    bool includesStart = true;
    bool includesEnd = true;

    ParameterRange() = default;
    ParameterRange(float start, float end, std::int32_t curveType, bool includesStart, bool includesEnd);

    // The plain value of normalised x.
    float fromNormalised(float x) const;

    // The normalised value of a plain value. With clamp, values at or beyond
    // the end give 1 and values at or before the start give 0, whichever way
    // the range runs.
    float toNormalised(float value, bool clamp) const;

    // The plain value of x mapped through the inverse curve.
    float fromNormalisedMirrored(float x) const;

    // The inverse of this range's curve (u in [0, 1] to x in [0, 1]);
    // stepped and linear ranges map linearly.
    float applyInverseCurve(float u) const;

    // The pivot's input position for curve types 5 and 6.
    float pivotPosition() const;
};
}
