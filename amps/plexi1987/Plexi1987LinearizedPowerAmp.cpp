/*
 * Derives a fourth-order transfer function from the presence position and the source resistance,
 * and recomputes it whole on each call. Unlike a network behind a coupling capacitor it has a
 * non-zero b[0], so it responds at DC. Presence is absent from b[0] and a[0] and acts only from
 * the first power of s upward.
 */
#include "amps/plexi1987/Plexi1987LinearizedPowerAmp.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
Plexi1987LinearizedPowerAmp::Plexi1987LinearizedPowerAmp(float sampleRate, double sourceOhms)
    : ParametricIIRFilter<double, 4, 1, TDFII, 0>(sampleRate), sourceResistance(sourceOhms)
{
    onParameterChanged(kPresenceControl, 0.5f);
    Plexi1987LinearizedPowerAmp::computeAnalogCoefficients();
}

// Each coefficient is a quadratic in the presence position x; the denominator
// is affine in the source resistance R, the numerator does not depend on it.
void Plexi1987LinearizedPowerAmp::computeAnalogCoefficients()
{
    const double x = static_cast<double>(clampToRange(getParameter(kPresenceControl), 0.005f, 0.995f));
    const double x2 = x * x;
    const double R = sourceResistance;

    double* b = analogNumerator;
    double* a = analogDenominator;
    b[0] = 4.89118827613e30;
    b[1] = 1.585007342799e24 + 2.445594138065e27 * x - 2.416101344491e26 * x2;
    b[2] = -6.326770742177e16 + 7.925036713994e20 * x - 8.587035579942e19 * x2;
    b[3] = -4.69412771234e8 - 3.163385371088e13 * x + 1.107623766571e13 * x2;
    b[4] = -2.34706385617e5 * x + 2.34706385617e5 * x2;

    // The opposite sign to b[0] makes the low end inverting. With R = 50000 this is -3.1798e29, so
    // the DC gain is 4.8912e30 / -3.1798e29 = -15.38, or 23.7 dB.
    a[0] = -3.126648041833e29 + R * -1.063886242508e23;
    a[1] = (-8.089111741393e23 - 1.563324020916e26 * x + 6.814602188739e25 * x2) +
           R * (-1.283833886141e19 - 5.319431212541e19 * x + 5.755886358256e18 * x2);
    a[2] = (-1.120100694362e17 - 4.044555870696e20 * x + 1.219925655902e20 * x2) +
           R * (-5.795658299693e12 - 6.419169430706e15 * x + 7.617803182786e14 * x2);
    a[3] = (-4.69412771234e8 - 5.60050347181e13 * x + 1.588855320484e13 * x2) +
           R * (-1.169816688347e5 - 2.897829149846e9 * x + 5.024914814233e8 * x2);
    // Zero at x = 0, as is b[4], which would leave a third-order filter; the clamp's lower limit
    // of 0.005 prevents that.
    a[4] = (-2.34706385617e5 * x + 2.34706385617e5 * x2) + R * (-58.49083441733 * x + 11.54955729392 * x2);

    updateDigitalCoefficients();
}
} // namespace PyrixLib
