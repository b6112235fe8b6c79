/*
 * Evaluates a second-order analogue response whose coefficients are straight lines in the pot
 * resistance. The stored balance value is tapered and held at a floor before it becomes that
 * resistance, and the variant picks the numerator's lines. The constructor sets the control first
 * and then computes, so a new object already has its coefficients.
 */
#include "amps/svt/AmpegSVTLinearizedPowerAmp.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
namespace
{
// Coefficient = constant + R * slope, R the pot resistance in ohms.
struct Line
{
    double constant;
    double slope;
};

constexpr Line kA0{-1.05888870062197e34, -4.45932974890504e30};
constexpr Line kA1{6.71747450460721e28, -7.06105537219928e25};
constexpr Line kA2{-3.27994624911587e21, -1.73035007510899e18};
constexpr Line kB0[2] = {{4.98851946081489e37, -1.1179933931857e32}, {-1.72494138393882e36, -1.72821439857822e33}};
constexpr Line kB1[2] = {{1.32692061979214e30, -2.97380514972904e24}, {-4.58825571045747e28, -4.5969617617178e25}};

double at(const Line& line, double r)
{
    return line.constant + r * line.slope;
}
} // namespace

AmpegSVTLinearizedPowerAmp::AmpegSVTLinearizedPowerAmp(int filterVariant, float sampleRate)
    : ParametricIIRFilter(sampleRate), variant(filterVariant == 1 ? 1 : 0)
{
    onParameterChanged(kBalanceControl, 0.5f);
    computeAnalogCoefficients();
}

double AmpegSVTLinearizedPowerAmp::potResistance(float value)
{
    float x = logPotLaw(value);
    if (x < kMinimumPosition)
        x = kMinimumPosition;
    // At the floor R is 15000 / 15 = 1000 ohms, where kA1 gives 6.72e28 - 7.06e28 = -3.4e27,
    // negative like the other two denominator coefficients.
    return 15000.0 * static_cast<double>(x);
}

void AmpegSVTLinearizedPowerAmp::computeAnalogCoefficients()
{
    const double r = potResistance(parameters[kBalanceControl]);
    analogDenominator[0] = at(kA0, r);
    analogDenominator[1] = at(kA1, r);
    analogDenominator[2] = at(kA2, r);
    analogNumerator[0] = at(kB0[variant], r);
    analogNumerator[1] = at(kB1[variant], r);
    analogNumerator[2] = 0.0;
    updateDigitalCoefficients();
}
} // namespace PyrixLib
