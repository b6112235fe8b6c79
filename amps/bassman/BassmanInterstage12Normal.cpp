/*
 * Computes the second-order analog coefficients of the normal volume path from the "Gain" position
 * and the source resistance, then has the base class derive the digital ones.
 */
#include "amps/bassman/BassmanInterstage12Normal.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
BassmanInterstage12Normal::BassmanInterstage12Normal(float sampleRate, double resistance)
    : ParametricIIRFilter<double, 2, 1, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    onParameterChanged(kGainControl, 0.5f);
    computeAnalogCoefficients();
}

BassmanInterstage12Normal::~BassmanInterstage12Normal() = default;

void BassmanInterstage12Normal::computeAnalogCoefficients()
{
    const double t = logPotLaw(parameters[kGainControl]);
    const double rs = sourceResistance;
    double* a = analogDenominator;
    double* b = analogNumerator;
    a[0] = 2.44329900990099e11 * t + 3.762680475247524e11;
    a[1] = 5375.257821782178 * rs * t - 5.375257821782178e9 * t * t + 8277.897045544554 * rs + 5.406215288627327e9 * t +
           8.286299416578882e9;
    // Without the rs terms this is 681064.27 * t * (1 - t) + 184852.16, the same at both pot ends
    // and about 355118 at t = 0.5.
    a[2] = 0.6810642705932675 * rs * t - 681064.2705932675 * t * t + 0.1848521627552317 * rs + 681064.2705932674 * t +
           184852.1627552317;
    // A zero constant term blocks DC; b[1] and b[2] are proportional to t, so t = 0 gives silence.
    b[0] = 0.0;
    b[1] = 6.826577433663366e9 * t;
    b[2] = 964.8096950495049 * t;
    updateDigitalCoefficients();
}
} // namespace PyrixLib
