/*
 * Evaluates a fourth-order transfer function that depends on two pots and the driving stage's
 * resistance. The raw control values pass through their pot laws first, and the polynomials below
 * use the resulting v and p. Both pots also appear in the denominator, so moving either one shifts
 * the poles as well as the zeros or the level.
 */
#include "amps/superreverb/SuperReverbLinearizedPowerAmpWithPresence.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{

SuperReverbLinearizedPowerAmpWithPresence::SuperReverbLinearizedPowerAmpWithPresence(float rate, double resistance)
    : ParametricIIRFilter<double, 4, 2, TDFII, 0>(rate), sourceResistance(resistance)
{
    // Both controls need a value before the computation reads them. The 0.5 is the raw knob
    // position, before the log or linear law is applied.
    for (int i = 0; i < kParameterCount; ++i)
        onParameterChanged(i, 0.5f);
    computeAnalogCoefficients();
}

void SuperReverbLinearizedPowerAmpWithPresence::computeAnalogCoefficients()
{
    const double v = logPotLaw(parameters[kVolumeControl]);
    const double p = linearPotLaw(parameters[kPresenceControl]);
    const double rs = sourceResistance;
    const double v2 = v * v;
    const double p2 = p * p;
    const double p2v = p2 * v;
    const double pv = p * v;
    const double p2v2 = p2 * v2;
    const double pv2 = p * v2;
    double* a = analogDenominator;
    double* b = analogNumerator;

    a[0] = -7.657039457952233e21 * rs - 1.684548680749491e27;
    // Apart from the rs terms, v enters the denominator only through v2 - v, here 3.706e23 * (v2 -
    // v), which is -9.265e22 at v = 0.5. These terms vanish at both ends of the pot; keep the
    // paired coefficients matched when editing.
    a[1] = 2.168457074511708e18 * rs * p2 - 3.828519728976118e18 * rs * p - 1.684548680749491e18 * rs * v -
           4.846401131523364e19 * rs + 4.770605563925757e23 * p2 + 3.706007097648881e23 * v2 -
           8.422743403747456e23 * p - 3.706007097648884e23 * v - 1.06620824893514e25;
    a[2] = 477060556392575.7 * rs * p2v - 842274340374745.9 * rs * pv + 2.07909602046782e16 * rs * p2 -
           2.423200565761682e16 * rs * p - 211009720826760.3 * rs * v - 8468677021468.337 * rs -
           1.049533224063666e20 * p2v2 + 1.853003548824441e20 * pv2 + 1.049533224063672e20 * p2v -
           1.85300354882444e20 * pv + 4.574011245029203e21 * p2 + 4.642213858188726e19 * v2 - 5.3310412446757e21 * p -
           4.642213858188726e19 * v - 1.863108944723034e18;
    a[3] = 61726292665.80736 * rs * p2v - 105504860413.3802 * rs * pv + 3463466695.81163 * rs * p2 -
           4234338510.734169 * rs * p - 28496876.66847695 * rs * v - 214291.588304454 * rs -
           1.357978438647762e16 * p2v2 + 2.321106929094364e16 * pv2 + 1.357978438647762e16 * p2v -
           2.321106929094364e16 * pv + 761962673078558.6 * p2 + 6269312867064.929 * v2 - 931554472361517.1 * p -
           6269312867064.929 * v - 47144149426.97987;
    // Each term carries p or p2, as in b[4], so both would be 0 at p = 0 and the order would fall
    // to three.
    a[4] = 7313.980399486978 * rs * p2v - 14248.43833423848 * rs * pv + 69.73937943373893 * rs * p2 -
           107.145794152227 * rs * p - 1609075687.887135 * p2v2 + 3134656433.532464 * pv2 + 1609075687.887135 * p2v -
           3134656433.532465 * pv + 15342663.47542256 * p2 - 23572074.71348994 * p;
    b[0] = 0.0;
    b[1] = 7.732154232200818e25 * v;
    // Each numerator term has v as a factor, so v = 0 would silence the output. At p = 0.5 this is
    // (-5.292e21 + 1.9330e22 + 1.003e19) * v = 1.4048e22 * v.
    b[2] = -2.116825492577966e22 * p2v + 3.866077116100409e22 * pv + 1.003185899587893e19 * v;
    b[3] = -2291002220924834.0 * p2v + 5015929497939466.0 * pv - 47144149426.97987 * v;
    b[4] = 15342663.47542256 * p2v - 23572074.71348994 * pv;
    updateDigitalCoefficients();
}

} // namespace PyrixLib
