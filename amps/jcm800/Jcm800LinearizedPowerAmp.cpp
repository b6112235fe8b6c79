/*
 * Models the power amp as one fourth-order transfer function of the two pot positions. Each
 * recomputation rewrites both analog arrays in full, then refreshes the digital filter.
 */
#include "amps/jcm800/Jcm800LinearizedPowerAmp.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
Jcm800LinearizedPowerAmp::Jcm800LinearizedPowerAmp(float sampleRate)
    : ParametricIIRFilter<double, 4, 2, TDFII, 0>(sampleRate)
{
    onParameterChanged(kVolumeControl, 0.5f);
    onParameterChanged(kPresenceControl, 0.5f);
    computeAnalogCoefficients();
}

Jcm800LinearizedPowerAmp::~Jcm800LinearizedPowerAmp() = default;

void Jcm800LinearizedPowerAmp::computeAnalogCoefficients()
{
    const double v = logPotLaw(parameters[kVolumeControl]);
    const double p = linearPotLaw(parameters[kPresenceControl]);
    const double v2 = v * v;
    const double pv = p * v;
    const double pv2 = p * v2;
    double* a = analogDenominator;
    double* b = analogNumerator;
    // Free of p, so Presence leaves the DC gain b[0] / a[0] alone. At v = 1 it is 1.388e37 /
    // -6.887e35, about -20.2. The large common scale cancels in the ratio, so a and b must be
    // rescaled together.
    a[0] = -2.594798588536579e35 * v * (1.0 - v) - 6.887206988204261e35;
    // Up to rounding, v enters the denominator only as v * (1 - v), so the poles match at v = 0
    // and v = 1.
    a[1] = -5.708556894780475e32 * pv2 + 5.708556894780473e32 * pv + 7.220880010436683e32 * v2 -
           7.220880010436683e32 * v + 1.515185537404938e33 * p - 1.733697079096804e33;
    a[2] = -7.91735160404853e28 * pv2 + 7.91735160404853e28 * pv + 9.507562867782817e28 * v2 -
           9.507562867782817e28 * v + 5.170572117309697e27 * p - 5.988010671117634e27;
    a[3] = -4.651829504343372e22 * pv2 + 4.651829504343371e22 * pv + 5.535580238181277e22 * v2 -
           5.535580238181277e22 * v + 9.764705330183458e20 * p - 1.136668067540388e21;
    a[4] = -1003688989771820.0 * pv2 + 1003688989771820.0 * pv + 1191137853379375.0 * v2 - 1191137853379375.0 * v +
           4123874999366.196 * p - 4123874999366.196;
    // Every numerator term carries v, so v = 0 silences the output.
    b[0] = 1.38792314394806e37 * v;
    b[1] = -3.053430916685732e34 * pv + 3.675177206625872e34 * v;
    b[2] = -1.402913308482464e28 * pv + 1.685820552699759e28 * v;
    b[3] = 5.582667872800872e20 * pv - 6.403606286323154e20 * v;
    b[4] = 4123874999366.196 * pv - 4123874999366.196 * v;
    updateDigitalCoefficients();
}
} // namespace PyrixLib
