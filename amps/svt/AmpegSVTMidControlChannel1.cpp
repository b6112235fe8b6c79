/*
 * Computes the fourth-order coefficients of the mid control from a pot position and a selected
 * capacitor and inductor. Each table row yields one coefficient by combining that pair with the
 * pot position. The row index is the power of s, so the C L terms repeat the constants two rows
 * further down.
 */
#include "amps/svt/AmpegSVTMidControlChannel1.h"

#include "amps/svt/AmpegSVTControlDecoding.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
namespace
{
// One coefficient: constant + C (c + cx x + cx2 x^2) + C L cl.
struct Row
{
    double constant;
    double c;
    double cx;
    double cx2;
    double cl;
};

constexpr Row kDenominator[5] = {
    {4.561617609e+31, 0.0, 0.0, 0.0, 0.0},
    {1.541781011e+31, 1.003555920e+37, 2.280808805e+36, 0.0, 0.0},
    {3.043199180e+29, 3.892789308e+35, 8.847248025e+34, -7.754749935e+34, 4.561617609e+31},
    {0.0, 1.536924075e+33, 1.054037426e+34, -1.194706213e+34, 1.541781011e+31},
    {0.0, 0.0, 0.0, 0.0, 3.043199180e+29},
};

constexpr Row kNumerator[5] = {
    {4.504225556e+31, 0.0, 0.0, 0.0, 0.0},
    {1.525738412e+31, 9.909296673e+36, 2.252112778e+36, 0.0, 0.0},
    {2.943835160e+29, 3.917629597e+35, 8.903703224e+34, -7.657183444e+34, 4.504225556e+31},
    {0.0, 1.634085276e+32, 1.307298670e+34, -1.148743016e+34, 1.525738412e+31},
    {0.0, 0.0, 0.0, 0.0, 2.943835160e+29},
};

double evaluate(const Row& row, double x, double c, double l)
{
    return row.constant + c * (row.c + x * (row.cx + x * row.cx2)) + c * l * row.cl;
}
} // namespace

double AmpegSVTMidControlChannel1::potPosition(float value)
{
    return static_cast<double>(linearPotLaw(value));
}

AmpegSVTMidControlChannel1::Resonator AmpegSVTMidControlChannel1::resonator(float value)
{
    // 0.5 scales to 1.5 and truncates to 1, which selects 150 nF and 0.3 H; 1.0 reaches 3 and
    // shares the last pair with 2.
    switch (truncatedPosition(value, 3))
    {
        case 0:
            return {1e-6, 0.8};
        case 1:
            return {150e-9, 0.3};
        case 2:
        case 3:
            return {33e-9, 0.1};
        default:
            // Positions below 0 or above 3, such as -1 from a value of -0.5, get C = L = 0. Only
            // the constants then remain, so coefficients 3 and 4 become zero.
            return {0.0, 0.0};
    }
}

void AmpegSVTMidControlChannel1::computeAnalogCoefficients()
{
    const double x = potPosition(parameters[kMidsControl]);
    const Resonator r = resonator(parameters[kMidRangeControl]);
    for (int k = 0; k < 5; ++k)
    {
        analogDenominator[k] = evaluate(kDenominator[k], x, r.capacitance, r.inductance);
        analogNumerator[k] = evaluate(kNumerator[k], x, r.capacitance, r.inductance);
    }
    updateDigitalCoefficients();
}
} // namespace PyrixLib
