#pragma once

#include <cmath>
#include <cstdint>

namespace PyrixLib
{
// The emitter node of one of the pedal's emitter followers, by Newton's
// method: the base-emitter junction current
// junctionScale * (exp((base - u) * inverseThermalVoltage) - 1) balances
// emitterConductance * u - constant. Starts from guess and stops once a step
// is at most 1 uV, or after maxIterations steps. An iterate that is not a
// number (exp overflows for a base far above the guess, or the base itself is
// not finite) ends the solve: it returns fallback (the caller's last finite
// emitter voltage) and counts the failure in failures.
inline double solveEmitterNode(double base, double guess, double junctionScale, double emitterConductance,
                               double constant, double inverseThermalVoltage, int maxIterations, double fallback,
                               int64_t& failures)
{
    double u = guess;
    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        const double v = std::exp((base - u) * inverseThermalVoltage);
        const double f = junctionScale * (v - 1.0) - emitterConductance * u + constant;
        const double df = -junctionScale * inverseThermalVoltage * v - emitterConductance;
        const double delta = f / df;
        const double next = u - delta;
        if (!std::isfinite(next))
        {
            ++failures;
            return fallback;
        }
        u = next;
        if (std::fabs(delta) <= 1e-6)
            break;
    }
    return u;
}
} // namespace PyrixLib
