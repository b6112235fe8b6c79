/*
 * Maps the stored bass and treble values through the log taper, then derives analog and digital
 * filter coefficients from them.
 */
#include "amps/svt/AmpegSVTTonestackChannel1.h"

#include "amps/svt/generated/AmpegSVTTonestackCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
double AmpegSVTTonestackChannel1::potPosition(float value)
{
    return static_cast<double>(logPotLaw(value));
}

void AmpegSVTTonestackChannel1::computeAnalogCoefficients()
{
    ampegSvtTonestack(potPosition(getParameter(kBassControl)), potPosition(getParameter(kTrebleControl)),
                      sourceResistance, analogDenominator, analogNumerator);
    // Comes last because the digital coefficients derive from the analog arrays just filled.
    updateDigitalCoefficients();
}
} // namespace PyrixLib
