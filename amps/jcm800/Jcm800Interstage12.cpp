/*
 * Turns the pot position and the source resistance into a fourth-order analog transfer function,
 * then refreshes the digital filter from it. The constructor does this once with the control at
 * mid position.
 */
#include "amps/jcm800/Jcm800Interstage12.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
// Resistance comes before rate, the reverse of Jcm800Interstage23. Float and double convert
// implicitly, so swapped arguments still compile.
Jcm800Interstage12::Jcm800Interstage12(double resistance, float sampleRate)
    : ParametricIIRFilter<double, 4, 1, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    onParameterChanged(kGainControl, 0.5f);
    computeAnalogCoefficients();
}

Jcm800Interstage12::~Jcm800Interstage12() = default;

void Jcm800Interstage12::computeAnalogCoefficients()
{
    const double t = logPotLaw(parameters[kGainControl]);
    const double t2 = t * t;
    const double rs = sourceResistance;
    double* a = analogDenominator;
    double* b = analogNumerator;
    a[0] = 1162884.6153846155;
    a[1] = 0.02558346153846154 * rs - 1138.401384615383 * t + 39027.68693846154;
    a[2] = -2.504483046153847e-5 * rs * t + 3.12399664923077e-5 * rs - 26.14657584615385 * t2 + 14.12380001336923 * t +
           17.94030273184654;
    a[3] = -5.38631076923077e-10 * rs * t2 - 4.998890272030771e-9 * rs * t + 5.657635586316156e-9 * rs -
           0.006034053510569234 * t2 + 0.006031596517184234 * t + 3.587625855e-6;
    a[4] = -1.189836048923077e-13 * rs * t2 + 1.178529724223077e-13 * rs * t + 1.13063247e-15 * rs +
           1.13063247e-9 * t * (1.0 - t);
    // The index is the power of s, so a zero here blocks DC. The other numerator terms all carry
    // t, so t = 0 mutes the output.
    b[0] = 0.0;
    b[1] = 25583.46153846154 * t;
    b[2] = -25.58346153846155 * t2 + 31.2399664923077 * t;
    b[3] = -0.005656504953846156 * t2 + 0.005657635586316156 * t;
    // Vanishes at t = 0 and t = 1; t = 0.5 gives about 2.83e-10.
    b[4] = 1.13063247e-9 * t * (1.0 - t);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
