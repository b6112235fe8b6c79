/*
 * Turns one pot setting and the driver's resistance into a fifth-order analog transfer function,
 * where index k holds the coefficient of s to the power k. The constructor stores both inputs and
 * computes once, so the filter starts with coefficients in place. A later change to
 * sourceResistance has no effect until computeAnalogCoefficients runs again.
 */
#include "amps/plexi1987/Plexi1987Interstage12Bright.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
Plexi1987Interstage12Bright::Plexi1987Interstage12Bright(float sampleRate, double sourceOhms)
    : ParametricIIRFilter<double, 5, 1, TDFII, 0>(sampleRate), sourceResistance(sourceOhms)
{
    onParameterChanged(kGainControl, 0.5f);
    Plexi1987Interstage12Bright::computeAnalogCoefficients();
}

// Quadratics in the tapered pot position t; the denominator is affine in the
// source resistance.
void Plexi1987Interstage12Bright::computeAnalogCoefficients()
{
    const double t = static_cast<double>(potTaper(getParameter(kGainControl), 5.5f, 0.005f, 0.995f));
    const double t2 = t * t;
    const double Rs = sourceResistance;

    double* b = analogNumerator;
    double* a = analogDenominator;
    b[0] = 0.0;
    b[1] = 1.042800017426e9 * t;
    b[2] = 5.784202954901e6 * t - 5.214000087129e6 * t2;
    b[3] = 2919.51904578 * t - 2851.014338863 * t2;
    b[4] = 0.3425298282055 * t - 0.3425235345853 * t2;
    // Equal to 3.1468e-8 * t * (1 - t), the same as the first group of a[5], so with Rs = 0 the
    // gain tends to 1 at the highest frequencies.
    b[5] = 3.146810079208e-8 * t - 3.146810079208e-8 * t2;

    a[0] = 4.740000079208e11 + 2.443299009901e11 * t;
    a[1] = (3.671983178745e9 - 4.160781635453e8 * t - 1.759175287129e9 * t2) +
           Rs * (1.042800017426e3 + 537.5257821782 * t);
    a[2] = (1.897256979491e6 + 5.375975325829e6 * t - 6.616175527424e6 * t2) +
           Rs * (5.784202954901 - 2.097928680592 * t - 2.687628910891 * t2);
    a[3] = (224.2000833741 + 3101.126542988 * t - 3252.165269111 * t2) +
           Rs * (2.91951904578e-3 - 5.862279652809e-4 * t - 2.142212478229e-3 * t2);
    a[4] = (2.059730233663e-5 + 0.376016516003 * t - 0.3760308196852 * t2) +
           Rs * (3.425298282055e-7 + 2.805842792961e-7 * t - 6.128694767675e-7 * t2);
    // Both groups cancel to 0 at t = 1, which would drop the order to four; the 0.995 limit given
    // to potTaper stops short of that.
    a[5] = (3.146810079208e-8 * t - 3.146810079208e-8 * t2) +
           Rs * (3.146810079208e-14 + 5.11602174685e-11 * t - 5.119168556929e-11 * t2);

    updateDigitalCoefficients();
}
} // namespace PyrixLib
