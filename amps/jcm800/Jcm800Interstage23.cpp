#include "amps/jcm800/Jcm800Interstage23.h"

namespace PyrixLib
{
Jcm800Interstage23::Jcm800Interstage23(float sampleRate, double resistance)
    : IIRFilter<double, 3, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    const double r = sourceResistance;
    double* a = analogDenominator;
    double* b = analogNumerator;
    a[0] = 82981509.9009901;
    a[1] = 1.8255932178217822 * r + 1734512.7066010893;
    a[2] = 0.00040601180066950505 * r + 191.05668568723084;
    a[3] = 6.048813805555248e-10 * r + 4.4985128446336646e-5;
    b[0] = 0.0;
    b[1] = 858028.8123762379;
    b[2] = 189.74220941826735;
    b[3] = 4.4985128446336646e-5;
    updateDigitalCoefficients();
}

Jcm800Interstage23::~Jcm800Interstage23() = default;
} // namespace PyrixLib
