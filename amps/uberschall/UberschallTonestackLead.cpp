/*
 * Maps five controls to resistances and one capacitance, has the generated function build the
 * polynomials and digitises them. The constructor runs this once, so the filter has coefficients
 * before its first parameter change.
 */
#include "amps/uberschall/UberschallTonestackLead.h"

#include "amps/uberschall/generated/UberschallTonestackLeadCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
UberschallTonestackLead::UberschallTonestackLead(float sampleRate, double source)
    : ParametricIIRFilter(sampleRate), sourceResistance(source)
{
    for (int i = 0; i < kParameterCount; ++i)
        onParameterChanged(i, getParameter(i));
    // During construction this virtual call resolves to this class, even for a derived object.
    computeAnalogCoefficients();
}

void UberschallTonestackLead::computeAnalogCoefficients()
{
    const double bass = logPotLaw(getParameter(kBassControl));
    const double mids = linearPotLaw(getParameter(kMidsControl));
    const double treble = logPotLaw(getParameter(kTrebleControl));
    const double volume = logPotLaw(getParameter(kVolumeControl));
    const float shape = linearPotLaw(getParameter(kShapeControl));

    const double rt1 = parallelResistance(500000.0 * treble, 270000.0);
    const double rt2 = 500000.0 * (1.0 - treble);
    const double rm = 25000.0 * mids;
    // The rest of the mids track lies in series with the bass pot: both decoded to 0.5 give 500000
    // + 12500 = 512500 ohms.
    const double rb = 1000000.0 * bass + 25000.0 * (1.0 - mids);
    const double rv1 = parallelResistance(500000.0 * volume, 1000000.0);
    const double rv2 = 500000.0 * (1.0 - volume);
    // In farads: a shape of 0.5 gives 135 pF + 270 pF = 405 pF.
    const double cs = static_cast<double>(shape * 270.0f) * 1e-12 + 2.7e-10;

    uberschallTonestackLeadCoefficients(rt1, rt2, rm, rb, rv1, rv2, cs, sourceResistance, analogDenominator,
                                        analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
