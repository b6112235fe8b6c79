/*
 * Decodes the four pots into resistances in ohms, lets the generated function turn these and the
 * source resistance into order-6 polynomials, then digitises them.
 */
#include "amps/uberschall/UberschallTonestackClean.h"

#include "amps/uberschall/generated/UberschallTonestackCleanCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
void UberschallTonestackClean::computeAnalogCoefficients()
{
    const double presence = logPotLaw(getParameter(kPresenceControl));
    const double mids = linearPotLaw(getParameter(kMidsControl));
    const double treble = logPotLaw(getParameter(kTrebleControl));
    const double volume = logPotLaw(getParameter(kVolumeControl));

    const double tA = 220000.0 * treble;
    const double tB = 220000.0 * (1.0 - treble);
    const double m = 25000.0 * mids;
    // The 22 k in series keeps this resistance from reaching 0.
    const double p = 220000.0 * presence + 22000.0;
    // With volume decoded to 0.5, 500 k beside 1 M gives about 333 k below and 500 k above.
    const double vL = parallelResistance(1000000.0 * volume, 1000000.0);
    const double vH = 1000000.0 * (1.0 - volume);

    uberschallTonestackCleanCoefficients(tA, tB, m, p, vL, vH, sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
