/*
 * Turns the stored source resistance into a third-order filter; set sourceResistance first, then
 * call the method, because the constructor computes nothing.
 */
#include "amps/uberschall/UberschallInterstage34Lead.h"

namespace PyrixLib
{
void UberschallInterstage34Lead::computeAnalogCoefficients()
{
    const double rs = sourceResistance;
    analogDenominator[0] = 244329.900990099;
    analogDenominator[1] = 2549.293549642772 + 0.0056195877227722775 * rs;
    analogDenominator[2] = 0.11868719828283565 + 3.05358576455604e-6 * rs;
    // With rs at 0 this term vanishes and the denominator drops to degree 2.
    analogDenominator[3] = 1.1868719828283567e-10 * rs;
    analogNumerator[0] = 0.0;
    analogNumerator[1] = 2526.371176237624;
    analogNumerator[2] = 0.00035705555643564355;
    analogNumerator[3] = 0.0;
    updateDigitalCoefficients();
}
} // namespace PyrixLib
