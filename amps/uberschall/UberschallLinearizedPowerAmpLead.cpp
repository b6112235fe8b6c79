#include "amps/uberschall/UberschallLinearizedPowerAmpLead.h"

#include "amps/uberschall/UberschallPowerAmpNetwork.h"

namespace PyrixLib
{
void UberschallLinearizedPowerAmpLead::computeAnalogCoefficients()
{
    kUberschallPowerAmpLead.computeCoefficients(getParameter(0), getParameter(1), sourceResistance, analogDenominator,
                                                analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
