#pragma once

#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/SharedCathodePairComponents.h"
#include "circuit/stages/TriodeComponents.h"
#include "support/ShippedComponentValues.h"

#include <cmath>
#include <functional>

namespace CircuitTest
{

// Central difference of f at x with step h.
inline double centralDifference(const std::function<double(double)>& f, double x, double h)
{
    return (f(x + h) - f(x - h)) / (2.0 * h);
}

// Whether an analytic derivative agrees with a central difference: relative to
// the larger magnitude, or absolutely below a floor for values near zero.
inline bool derivativeMatches(double analytic, double numeric, double relative, double floor)
{
    const double scale = std::fmax(std::fabs(analytic), std::fabs(numeric));
    return std::fabs(analytic - numeric) <= relative * scale + floor;
}

// Runs process over a sine of the given amplitude and frequency for the given
// number of samples and returns the ratio of the output tone (measured over
// the second half) to the input amplitude.
double measureGain(const std::function<double(double)>& process, double amplitude, double f, double fs, int samples);

// The shipped component values of the Bassman's first tube as a single
// triode stage and of its cathode-follower stage (the input pair and the
// JCM800's second stage are in ShippedComponentValues.h).
PyrixLib::TriodeComponents bassmanInputTriode();
PyrixLib::CoupledTriodeComponents bassmanCathodeFollower();

} // namespace CircuitTest
