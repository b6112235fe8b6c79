/*
 * Builds a fixed fourth-order filter in one pass: the constructor folds the source resistance into
 * the analog polynomials and digitises them, so a later write to sourceResistance changes nothing
 * by itself.
 */
#include "amps/uberschall/UberschallInterstage23Lead.h"

namespace PyrixLib
{
UberschallInterstage23Lead::UberschallInterstage23Lead(double source, float sampleRate)
    : IIRFilter(sampleRate), sourceResistance(source)
{
    const double rs = sourceResistance;
    analogDenominator[0] = 2.8852855e17;
    analogDenominator[1] = 2569483404748000.0 + 6982390910.0 * rs;
    analogDenominator[2] = 4377853363947.651 + 15795930.803021604 * rs;
    analogDenominator[3] = 297597010.40859246 + 1156.4607494985603 * rs;
    analogDenominator[4] = 98.66836155369603 + 0.0005089277191680002 * rs;
    // Zero first and last coefficients block DC and let the analog response fall off at the top.
    analogNumerator[0] = 0.0;
    analogNumerator[1] = 958379495700000.0;
    analogNumerator[2] = 2157667481251.1284;
    analogNumerator[3] = 124880259.62301122;
    analogNumerator[4] = 0.0;
    updateDigitalCoefficients();
}
} // namespace PyrixLib
