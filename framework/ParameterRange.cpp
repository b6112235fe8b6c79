/*
 * Converts between normalised and plain values by bending a 0 to 1 position through a response
 * curve and stretching the result over start to end. fromNormalised bends first and scales second;
 * toNormalised undoes the scaling and then takes the inverse curve. The bending curves come as
 * pairs of formulas that undo each other, so a change to one needs the matching change in its
 * partner.
 */
#include "framework/ParameterRange.h"

#include <cmath>

namespace Pyrix
{
// Two rational bends meet at (0.5, 0.5). With s = 9, x = 0.25 gives d = 0.5 and 0.25 / 5 = 0.05,
// while x = 0.75 gives 0.95; s = 1 leaves x unchanged.
float sCurve(float x, float s)
{
    if (x < 0.5f)
    {
        const float d = 2.0f * x;
        return 0.5f * d / (s - (s - 1.0f) * d);
    }
    const float d = 2.0f * x - 1.0f;
    return 0.5f * (1.0f + s * d / ((s - 1.0f) * d + 1.0f));
}

float inverseSCurve(float x, float s)
{
    if (x < 0.5f)
    {
        const float d = 2.0f * x;
        return 0.5f * s * d / ((s - 1.0f) * d + 1.0f);
    }
    const float d = 2.0f * x - 1.0f;
    return 0.5f * (1.0f + d / (s - (s - 1.0f) * d));
}

float pivotCurve(float x, float a, float b)
{
    // A pivot on an edge would cause a division by zero here or in the inverse, so both functions
    // fall back to the identity on the same test.
    if (a == 0.0f || a == 1.0f || b == 0.0f || b == 1.0f)
        return x;
    if (x <= a)
        return x / a * b;
    return (b - 1.0f) / (a - 1.0f) * (x - a) + b;
}

float inversePivotCurve(float x, float a, float b)
{
    if (a == 0.0f || a == 1.0f || b == 0.0f || b == 1.0f)
        return x;
    if (x <= b)
        return x * a / b;
    return ((a - 1.0f) * x + b - a) / (b - 1.0f);
}

namespace
{
float pivotInputPosition(float skew)
{
    return skew < 1.0f ? skew : 0.5f;
}

float steppedCurve(float x, float skew)
{
    // n must be at least 1. The result is the centre of a step: n = 4 and x = 0.3 give k = 1 and
    // 1.5 / 4 = 0.375, and x = 1 gives 0.875.
    const float n = std::round(skew);
    // k = (int)(n x), one step lower at the top; computed in float so that no
    // position can overflow an integer conversion.
    float k = std::trunc(n * x);
    if (k >= n)
        k -= 1.0f;
    return (k + 0.5f) / n;
}

float inverseCurve(float u, std::int32_t curveType, float s, float pivot)
{
    switch (curveType)
    {
        case ParameterRange::Rational:
            return s * u / ((s - 1.0f) * u + 1.0f);
        case ParameterRange::InverseRational:
            return u / (s - (s - 1.0f) * u);
        case ParameterRange::SCurve:
            return inverseSCurve(u, s);
        case ParameterRange::InverseSCurve:
            return sCurve(u, s);
        case ParameterRange::Pivot:
            return inversePivotCurve(u, pivotInputPosition(s), pivot);
        case ParameterRange::InversePivot:
            return pivotCurve(u, pivotInputPosition(s), pivot);
        // Stepped lands here too: a step's centre, read back unbent, falls in the same step again.
        default:
            return u;
    }
}
}

float applyRangeCurve(float x, std::int32_t curveType, float skew, float pivot)
{
    const float s = skew;
    switch (curveType)
    {
        case ParameterRange::Linear:
            return x;
        case ParameterRange::Rational:
            return x / (s - (s - 1.0f) * x);
        case ParameterRange::InverseRational:
            return s * x / ((s - 1.0f) * x + 1.0f);
        case ParameterRange::SCurve:
            return sCurve(x, s);
        case ParameterRange::InverseSCurve:
            return inverseSCurve(x, s);
        case ParameterRange::Pivot:
            return pivotCurve(x, pivotInputPosition(s), pivot);
        case ParameterRange::InversePivot:
            return inversePivotCurve(x, pivotInputPosition(s), pivot);
        case ParameterRange::Stepped:
            return steppedCurve(x, s);
        default:
            return x;
    }
}

ParameterRange::ParameterRange(float start_, float end_, std::int32_t curveType_, bool includesStart_,
                               bool includesEnd_)
    : start(start_), end(end_), curveType(curveType_), skew(0.0f), pivot(0.0f), includesStart(includesStart_),
      includesEnd(includesEnd_)
{
    // The test relies on these four types having consecutive numbers. Skew 9 puts Rational's
    // midpoint at 0.5 / 5 = 0.1, the same level Pivot reaches there with its defaults.
    if (curveType >= Rational && curveType <= InverseSCurve)
    {
        skew = 9.0f;
    }
    else if (curveType == Pivot || curveType == InversePivot)
    {
        skew = 0.5f;
        pivot = 0.1f;
    }
}

float ParameterRange::fromNormalised(float x) const
{
    return start + (end - start) * applyRangeCurve(x, curveType, skew, pivot);
}

float ParameterRange::toNormalised(float value, bool clamp) const
{
    if (clamp)
    {
        // The range may run downwards: compare against its real top and
        // bottom, so a value past either end lands on the matching side.
        if (start <= end)
        {
            if (value >= end)
                return 1.0f;
            if (value <= start)
                return 0.0f;
        }
        else
        {
            if (value <= end)
                return 1.0f;
            if (value >= start)
                return 0.0f;
        }
    }
    // Without clamp, start and end must differ; with it, equal bounds have already returned above.
    const float u = (value - start) / (end - start);
    return inverseCurve(u, curveType, skew, pivot);
}

float ParameterRange::fromNormalisedMirrored(float x) const
{
    // For Rational with skew 9 over 0 to 100, x = 0.5 gives 90 here but 10 in fromNormalised.
    return start + (end - start) * applyInverseCurve(x);
}

float ParameterRange::applyInverseCurve(float u) const
{
    return inverseCurve(u, curveType, skew, pivot);
}

float ParameterRange::pivotPosition() const
{
    return pivotInputPosition(skew);
}
}
