/*
 * Picks one of two input dividers by the mode switch, fills the analogue coefficients for the
 * present source resistance, then updates the digital ones.
 */
#include "amps/svt/AmpegSVTInputFilter.h"

#include "amps/svt/AmpegSVTControlDecoding.h"
#include "amps/svt/generated/AmpegSVTInputFilterCoefficients.h"

namespace PyrixLib
{
void AmpegSVTInputFilter::computeAnalogCoefficients()
{
    if (isSwitchOn(parameters[kModeControl]))
        ampegSvtInputFilterPosition1(sourceResistance, analogDenominator, analogNumerator);
    else
        ampegSvtInputFilterPosition0(sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
