/*
 * Builds a filter without controls: the constructor computes its coefficients once from the source
 * resistance.
 */
#include "amps/jcm800/Jcm800Interstage23.h"

#include "amps/jcm800/generated/Jcm800Interstage23Coefficients.h"

namespace PyrixLib
{
Jcm800Interstage23::Jcm800Interstage23(float sampleRate, double resistance)
    : IIRFilter<double, 3, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    // Writing sourceResistance later does not by itself change these coefficients.
    jcm800Interstage23Coefficients(sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

Jcm800Interstage23::~Jcm800Interstage23() = default;
} // namespace PyrixLib
