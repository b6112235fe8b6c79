/*
 * Builds a fourth-order analog transfer function from a pot setting and a source resistance, then
 * hands it to the digital update. The pot does more than scale the output: t also enters the
 * denominator, so turning it moves the poles.
 */
#include "amps/plexi1987/Plexi1987Interstage12Normal.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
Plexi1987Interstage12Normal::Plexi1987Interstage12Normal(float sampleRate, double sourceOhms)
    : ParametricIIRFilter<double, 4, 1, TDFII, 0>(sampleRate), sourceResistance(sourceOhms)
{
    onParameterChanged(kGainControl, 0.5f);
    Plexi1987Interstage12Normal::computeAnalogCoefficients();
}

// Quadratics in the tapered pot position t; the denominator is affine in the
// source resistance, the numerator is t times a fixed polynomial.
void Plexi1987Interstage12Normal::computeAnalogCoefficients()
{
    const double t = static_cast<double>(potTaper(getParameter(kGainControl), 5.5f, 0.005f, 0.995f));
    const double t2 = t * t;
    const double Rs = sourceResistance;

    double* b = analogNumerator;
    double* a = analogDenominator;
    b[0] = 0.0;
    b[1] = 7.90162899802e9 * t;
    b[2] = 4.176775494764e6 * t;
    b[3] = 466.045791897 * t;
    b[4] = 4.281374257426e-5 * t;

    // Free of Rs, so the source resistance leaves the constant term alone. At t = 0.5 it is
    // 4.74e11 + 1.2216e11 = 5.9617e11.
    a[0] = 4.740000079208e11 + 2.443299009901e11 * t;
    a[1] = (1.070400585978e10 + 5.558560489752e9 * t - 5.375257821782e9 * t2) +
           Rs * (1.042800017426e4 + 5.375257821782e3 * t);
    a[2] =
        (6.115256593179e6 + 4.079355742091e6 * t - 4.032658695338e6 * t2) + Rs * (6.072125081573 + 4.032658695338 * t);
    a[3] =
        (950.3834401802 + 1030.501494051 * t - 1027.335028572 * t2) + Rs * (9.488932553258e-4 + 1.027335028572e-3 * t);
    // The first group varies with t - t2: 0.03278 at either end of the pot and 0.03278 + 0.01742 =
    // 0.0502 at t = 0.5, so the order stays four.
    a[4] = (3.278406679758e-2 + 6.966224054257e-2 * t - 6.966224054257e-2 * t2) +
           Rs * (3.278406679758e-8 + 6.966224054257e-8 * t);

    updateDigitalCoefficients();
}
} // namespace PyrixLib
