/*
 * Maps three knob positions and the source resistance to a third-order filter through the
 * generated coefficient function, at construction and on each recomputation.
 */
#include "amps/jcm800/Jcm800Tonestack.h"

#include "amps/jcm800/generated/Jcm800TonestackCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
Jcm800Tonestack::Jcm800Tonestack(float sampleRate, double resistance)
    : ParametricIIRFilter<double, 3, 3, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    for (int i = 0; i < kParameterCount; ++i)
        onParameterChanged(i, 0.5f);
    computeAnalogCoefficients();
}

Jcm800Tonestack::~Jcm800Tonestack() = default;

void Jcm800Tonestack::computeAnalogCoefficients()
{
    const double bass = logPotLaw(parameters[kBassControl]);
    const double mids = linearPotLaw(parameters[kMidsControl]);
    const double treble = logPotLaw(parameters[kTrebleControl]);
    // The four scalar arguments are all doubles, so a swapped order would compile unnoticed. With
    // all three positions at 0, num[1] is still 494.34, so some signal passes.
    jcm800TonestackCoefficients(bass, mids, treble, sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
