/*
 * Fills in the coefficients of a fixed network whose driving resistance enters two denominator
 * terms and leaves the numerator alone.
 */
#include "amps/uberschall/UberschallInputFilter.h"

namespace PyrixLib
{
void UberschallInputFilter::computeAnalogCoefficients()
{
    const double rs = sourceResistance;
    analogDenominator[0] = 378536205882.3529;
    // An rs of 5000 adds about 1.002e7 here.
    analogDenominator[1] = 1671829770.207059 + 2003.9612784423532 * rs;
    analogDenominator[2] = 190224.26947058825 + 2.9625289459411768 * rs;
    analogDenominator[3] = 0.0;
    analogNumerator[0] = 376652941176.4706;
    analogNumerator[1] = 1649244827.647059;
    analogNumerator[2] = 1707.5514705882356;
    analogNumerator[3] = 0.0;
    updateDigitalCoefficients();
}
} // namespace PyrixLib
