/*
 * Feeds the two control positions and the source resistance through the shared network with the
 * clean table, then digitises the result.
 */
#include "amps/uberschall/UberschallLinearizedPowerAmpClean.h"

#include "amps/uberschall/UberschallPowerAmpNetwork.h"

namespace PyrixLib
{
void UberschallLinearizedPowerAmpClean::computeAnalogCoefficients()
{
    kUberschallPowerAmpClean.computeCoefficients(getParameter(kPresenceControl), getParameter(kFixedPotControl),
                                                 sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
