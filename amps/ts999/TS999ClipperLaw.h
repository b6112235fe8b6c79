#pragma once

#include "circuit/devices/AntiparallelDiodesCurrentModel.h"

#include <utility>

namespace PyrixLib
{

// The node equation of the pedal's clipper in its diode voltage d: the diode
// pair's current I(d) plus what the feedback resistor and capacitor's
// companion carry, conductance d, equals the sample's histories and
// ground-leg current c.
struct TS999ClipperLaw
{
    const AntiparallelDiodesCurrentModel* diodes;
    bool asymmetric;
    double conductance; // Gf + 1/R1

    // I(d) + conductance d and its slope.
    std::pair<double, double> operator()(double d) const
    {
        double current = 0.0, byVa = 0.0, byVb = 0.0;
        if (asymmetric)
            diodes->evaluateAsymmetric(0.0, d, &current, &byVa, &byVb);
        else
            diodes->evaluateSymmetric(0.0, d, &current, &byVa, &byVb);
        return {current + conductance * d, byVb + conductance};
    }

    // The diode current has the sign of d, so conductance d lies between 0
    // and c.
    std::pair<double, double> bracket(double c) const
    {
        const double bound = c / conductance;
        return bound < 0.0 ? std::pair{bound, 0.0} : std::pair{0.0, bound};
    }
};

} // namespace PyrixLib
