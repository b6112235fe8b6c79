/*
 * Takes the same path as the clean power amp but with the lead table; the analog arrays must be
 * filled before the digital update.
 */
#include "amps/uberschall/UberschallLinearizedPowerAmpLead.h"

#include "amps/uberschall/UberschallPowerAmpNetwork.h"

namespace PyrixLib
{
void UberschallLinearizedPowerAmpLead::computeAnalogCoefficients()
{
    kUberschallPowerAmpLead.computeCoefficients(getParameter(kPresenceControl), getParameter(kFixedPotControl),
                                                sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
