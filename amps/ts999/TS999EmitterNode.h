#pragma once

#include <cmath>

namespace PyrixLib
{
// The emitter node of one of the pedal's emitter followers, by Newton's
// method: the base-emitter junction current
// junctionScale * (exp((base - u) * inverseThermalVoltage) - 1) balances
// emitterConductance * u - constant. Starts from guess and stops once a step
// is at most 1 uV, or after maxIterations steps; a step that is not finite is
// not taken.
inline double solveEmitterNode(double base, double guess, double junctionScale, double emitterConductance,
                               double constant, double inverseThermalVoltage, int maxIterations)
{
    double u = guess;
    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        const double v = std::exp((base - u) * inverseThermalVoltage);
        const double f = junctionScale * (v - 1.0) - emitterConductance * u + constant;
        const double df = -junctionScale * inverseThermalVoltage * v - emitterConductance;
        const double delta = f / df;
        if (!std::isfinite(delta))
            break;
        u -= delta;
        if (!(std::fabs(delta) > 1e-6))
            break;
    }
    return u;
}
} // namespace PyrixLib
