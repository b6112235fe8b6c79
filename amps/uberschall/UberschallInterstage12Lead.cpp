/*
 * Splits the gain pot into two resistances and computes the lead network's coefficients from them.
 */
#include "amps/uberschall/UberschallInterstage12Lead.h"

#include "amps/uberschall/generated/UberschallInterstage12LeadCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
void UberschallInterstage12Lead::computeAnalogCoefficients()
{
    const double gain = logPotLaw(getParameter(kGainControl));
    // A taper value of 0.1 gives 50 k and 450 k.
    const double ra = 500000.0 * gain;
    const double rb = 500000.0 * (1.0 - gain);

    uberschallInterstage12LeadCoefficients(sourceResistance, ra, rb, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
