/*
 * Turns the three stored control values into a pot position, a network choice and a capacitor
 * factor, and computes the interstage coefficients from them. The ultra-low position picks one of
 * three coefficient functions. The other two values and the source resistance are passed to
 * whichever one is picked.
 */
#include "amps/svt/AmpegSVTInterstage23Channel1.h"

#include "amps/svt/AmpegSVTControlDecoding.h"
#include "amps/svt/generated/AmpegSVTInterstageCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
double AmpegSVTInterstage23Channel1::gainPosition(float value)
{
    return static_cast<double>(linearPotLaw(value));
}

int AmpegSVTInterstage23Channel1::ultraLowPosition(float value)
{
    // Positions 0 to 2; values beyond the range keep to the nearest end.
    const int p = choicePosition(value, 3);
    // A value of 1.5 scales to 4, is lowered to 3 and ends at 2; -0.5 truncates to -1 and ends at
    // 0.
    return p > 2 ? 2 : (p < 0 ? 0 : p);
}

double AmpegSVTInterstage23Channel1::ultraHighPosition(float value)
{
    const float j = isSwitchOn(value) ? 1.0f : 0.0f;
    // Off becomes 0.005 and on 0.995, so the factor never reaches 0 or 1.
    return static_cast<double>(clampToRange(j, 0.005f, 0.995f));
}

void AmpegSVTInterstage23Channel1::computeAnalogCoefficients()
{
    const double x = gainPosition(parameters[kGainControl]);
    const double u = ultraHighPosition(parameters[kUltraHighControl]);
    const double rs = sourceResistance;
    switch (ultraLowPosition(parameters[kUltraLowControl]))
    {
        case 1:
            ampegSvtInterstagePosition1(x, u, rs, analogDenominator, analogNumerator);
            break;
        case 2:
            ampegSvtInterstagePosition2(x, u, rs, analogDenominator, analogNumerator);
            break;
        default:
            ampegSvtInterstagePosition0(x, u, rs, analogDenominator, analogNumerator);
            break;
    }
    updateDigitalCoefficients();
}
} // namespace PyrixLib
