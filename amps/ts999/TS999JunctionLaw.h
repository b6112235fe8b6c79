#pragma once

#include <cmath>
#include <utility>

namespace PyrixLib
{

// The node equation of one of the pedal's emitter followers in its
// base-emitter voltage z: the junction current scale (exp(k z) - 1) plus
// what the emitter's conductance carries, conductance z, equals a
// combination q of the base voltage and the companion histories.
struct TS999JunctionLaw
{
    double scale;
    double conductance;
    double inverseThermalVoltage;

    std::pair<double, double> operator()(double z) const
    {
        const double e = std::exp(inverseThermalVoltage * z);
        return {scale * (e - 1.0) + conductance * z, scale * inverseThermalVoltage * e + conductance};
    }

    // The junction term has the sign of z, so conductance z lies between 0
    // and q.
    std::pair<double, double> bracket(double q) const
    {
        const double bound = q / conductance;
        return bound < 0.0 ? std::pair{bound, 0.0} : std::pair{0.0, bound};
    }
};

} // namespace PyrixLib
