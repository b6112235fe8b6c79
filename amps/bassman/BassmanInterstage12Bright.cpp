/*
 * Turns the "Gain" knob and the driving stage's resistance into third-order analog coefficients,
 * in ascending powers of s, and has the base class digitise them.
 */
#include "amps/bassman/BassmanInterstage12Bright.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
BassmanInterstage12Bright::BassmanInterstage12Bright(float sampleRate, double resistance)
    : ParametricIIRFilter<double, 3, 1, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    onParameterChanged(kGainControl, 0.5f);
    // The calculation reads the knob position and sourceResistance, so both have to be set before
    // this call.
    computeAnalogCoefficients();
}

BassmanInterstage12Bright::~BassmanInterstage12Bright() = default;

void BassmanInterstage12Bright::computeAnalogCoefficients()
{
    const double t = logPotLaw(parameters[kGainControl]);
    const double t2 = t * t;
    const double rs = sourceResistance;
    double* a = analogDenominator;
    double* b = analogNumerator;
    a[0] = 2.44329900990099e11 * t + 3.762680475247524e11;
    a[1] = 5375.257821782178 * rs * t - 5.399690811881189e9 * t2 + 8277.897045544554 * rs + 5.393021473973862e9 * t +
           8.32392622133136e9;
    a[2] = -0.5375257821782179 * rs * t2 + 0.3908003482170299 * rs * t + 1.012641867309687 * rs -
           1.511949721832237e6 * t2 + 1.511109484728805e6 * t + 185692.3998586646;
    // At t = 1 the rs terms cancel up to rounding and so do the other two, as in b[3]. What
    // remains equals the second-order coefficients of the normal network at t = 1.
    a[3] = -6.810642705932676e-5 * rs * t2 + 4.962121078380356e-5 * rs * t + 1.848521627552318e-5 * rs -
           18.48521627552317 * t2 + 18.48521627552317 * t;
    b[0] = 0.0;
    b[1] = 6.826577433663366e9 * t;
    b[2] = -682657.7433663368 * t2 + 683622.5530613863 * t;
    b[3] = 0.09648096950495051 * t * (1.0 - t);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
