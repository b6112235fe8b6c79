/*
 * Maps the bass and gain positions to resistances, from which a generated function fills the
 * coefficients.
 */
#include "amps/uberschall/UberschallInterstage12Clean.h"

#include "amps/uberschall/generated/UberschallInterstage12CleanCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
void UberschallInterstage12Clean::computeAnalogCoefficients()
{
    const double bass = logPotLaw(getParameter(kBassControl));
    const double gain = logPotLaw(getParameter(kGainControl));

    const double rv = 200000.0 * bass;
    // The two pot sections add up to 1 M: a taper value of 0.1 gives 100 k and 900 k.
    const double ra = 1000000.0 * gain;
    const double rb = 1000000.0 * (1.0 - gain);

    uberschallInterstage12CleanCoefficients(sourceResistance, rv, ra, rb, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
