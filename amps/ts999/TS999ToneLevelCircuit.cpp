/*
 * Turns the tone and level settings into fourth-order analog coefficients and then refreshes the
 * digital filter from them, starting with both controls at mid-travel.
 */
#include "amps/ts999/TS999ToneLevelCircuit.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{

TS999ToneLevelCircuit::TS999ToneLevelCircuit(float rate) : ParametricIIRFilter<double, 4, 2, TDFII, 0>(rate)
{
    for (int i = 0; i < kParameterCount; ++i)
        onParameterChanged(i, 0.5f);
    computeAnalogCoefficients();
}

float TS999ToneLevelCircuit::toneLaw(float x)
{
    // The halves mirror each other: x = 0.25 gives g = 0.5 and 0.25 / 3.5 = 0.071, while x = 0.75
    // gives g = 1.5 and 0.929.
    const float g = 2.0f * x;
    float t;
    if (x < 0.5f)
        t = 0.5f * g / (6.0f - 5.0f * g);
    else
        t = 0.5f * ((g - 1.0f) * 6.0f / ((g - 1.0f) * 5.0f + 1.0f) + 1.0f);
    // Before this limit the ends reach exactly 0 and 1.
    return clampToRange(t, 0.005f, 0.995f);
}

void TS999ToneLevelCircuit::computeAnalogCoefficients()
{
    const double t = toneLaw(parameters[kToneControl]);
    const double l = linearPotLaw(parameters[kLevelControl]);
    const double t2 = t * t;
    const double l2 = l * l;
    double* a = analogDenominator;
    double* b = analogNumerator;

    a[0] = 220000000.0;
    a[1] = -968000.0 * t2 + 924000.0 * t + 2200000.0 * l + 33318648.0;
    a[2] =
        -9680.0 * l * t2 + 9240.0 * l * t - 220000.0 * l2 + 220986.48 * l - 146361.6 * t2 + 139717.6 * t + 1136897.9776;
    a[3] = 968.0 * l2 * t2 - 969.936 * l * t2 - 924.0 * l2 * t + 925.936 * l * t - 98.648 * l2 + 98.669296 * l -
           4966.0336 * t2 + 4741.6336 * t + 503.4263696;
    a[4] = 0.1936 * l * t * (1.0 - l) * (1.0 - t) - 0.0021296 * l2 + 0.0021296 * l - 0.98736 * t2 + 0.98736 * t +
           0.01086096;
    b[0] = 0.0;
    b[1] = 0.0;
    // The nonzero numerator terms all carry l, so l = 0 silences the output whatever the tone
    // setting.
    b[2] = 1020000.0 * l;
    b[3] = -4488.0 * l * t2 + 4712.4 * l * t + 49.368 * l;
    b[4] = 0.0;
    updateDigitalCoefficients();
}

} // namespace PyrixLib
