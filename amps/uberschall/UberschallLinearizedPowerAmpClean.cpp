#include "amps/uberschall/UberschallLinearizedPowerAmpClean.h"

#include "amps/uberschall/UberschallPowerAmpNetwork.h"

namespace PyrixLib
{
void UberschallLinearizedPowerAmpClean::computeAnalogCoefficients()
{
    kUberschallPowerAmpClean.computeCoefficients(getParameter(0), getParameter(1), sourceResistance, analogDenominator,
                                                 analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
