#pragma once

#include <cmath>
#include <cstdint>

#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// What the compact amp models share: their parameter names, the decoding of
// their switch and power-stage controls, and the loop that settles a model
// at construction.

inline constexpr int kCompactAmpParameterCount = 12;
inline constexpr const char* kCompactAmpParameterNames[kCompactAmpParameterCount] = {
    "Status", "Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume",
    "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"};

// A two-position switch ("Mode", "Channel"): trunc(2x) with 2 folded onto 1.
// Positions outside the control range take the nearest position, and NaN the
// upper one (as every control law of the library treats NaN as the top).
inline int32_t decodeTwoPositionSwitch(float x)
{
    return (x < 0.5f) ? 0 : 1;
}

// The power-stage controls of a model: which 0, 1, 2 are "Bias Main", "Bias
// Push", "Bias Pull" (a NaN keeps the bias the stage had, which would
// otherwise become NaN volts); which 3 is "Pentodes Type", trunc(3x) with 3
// folded onto 2, where a position that decodes to no type (out of range,
// NaN) changes nothing.
inline void applyPowerStageControl(ParametricPushPullPentodeCoupledStages& stage, int which, float x)
{
    if (which >= 0 && which <= 2)
    {
        if (x == x)
            stage.setParameter(which, x);
        return;
    }
    if (which == 3)
    {
        float c = std::trunc(3.0f * x);
        if (c >= 3.0f)
            c -= 1.0f;
        if (c == 0.0f || c == 1.0f || c == 2.0f)
            stage.setPentodeType(static_cast<int>(c));
    }
}

struct SettlingOutcome
{
    bool settled = false;   // every output stayed at rest for the hold time
    bool finite = true;     // false when an output stopped being a number
    int64_t iterations = 0; // calls of the step
};

// Runs step() (one silent sample through every path of a model, returning
// their outputs as an iterable of doubles) until every output has stayed
// within level of 0 for holdIterations steps in a row, an output is not
// finite, or maximumIterations steps have run. A decaying transient passes
// through 0 on its way to rest, so a single quiet sample does not count.
template <class Step>
SettlingOutcome settleToRest(Step&& step, int64_t maximumIterations, int64_t holdIterations, double level)
{
    SettlingOutcome outcome;
    int64_t quiet = 0;
    while (outcome.iterations < maximumIterations)
    {
        ++outcome.iterations;
        bool atRest = true;
        for (const double y : step())
        {
            if (!std::isfinite(y))
            {
                outcome.finite = false;
                return outcome;
            }
            if (!(std::fabs(y) <= level))
                atRest = false;
        }
        if (!atRest)
        {
            quiet = 0;
            continue;
        }
        if (++quiet >= holdIterations)
        {
            outcome.settled = true;
            return outcome;
        }
    }
    return outcome;
}
} // namespace PyrixLib
