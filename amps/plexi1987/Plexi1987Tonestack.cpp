#include "amps/plexi1987/Plexi1987Tonestack.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
Plexi1987Tonestack::Plexi1987Tonestack(float sampleRate, double sourceOhms)
    : ParametricIIRFilter<double, 4, 4, TDFII, 0>(sampleRate), sourceResistance(sourceOhms)
{
    for (int i = 0; i < 4; ++i)
        onParameterChanged(i, 0.5f);
    Plexi1987Tonestack::computeAnalogCoefficients();
}

// Source Rs into the stack: C1 500 pF from the input to the treble pot's top,
// R1 33 kOhm from the input to the node feeding C2 and C3 (22 nF each); the
// treble pot (250 kOhm) runs from C1 to the bass end, its wiper is the stack's
// output; the bass pot (1 MOhm as a variable resistor) with the upper part of
// the mid pot (25 kOhm) joins C2 to the mid wiper, whose lower part goes to
// ground. The treble wiper drives C4 (22 nF) into the Volume pot (1 MOhm); the
// output is the volume wiper, unloaded.
void Plexi1987Tonestack::computeAnalogCoefficients()
{
    const float lo = 0.005f;
    const float hi = 0.995f;
    const double xB = static_cast<double>(potTaper(getParameter(kBassControl), 5.5f, lo, hi));
    const double xM = static_cast<double>(clampToRange(getParameter(kMidsControl), lo, hi));
    const double xT = static_cast<double>(clampToRange(getParameter(kTrebleControl), lo, hi));
    const double xV = static_cast<double>(potTaper(getParameter(kVolumeControl), 5.5f, lo, hi));

    const double R1 = 33000.0;
    const double C1 = 500e-12;
    const double C2 = 22e-9;
    const double C3 = 22e-9;
    const double C4 = 22e-9;

    const double e = 250000.0 * (1.0 - xT);
    const double f = 250000.0 * xT;
    const double h = 1000000.0 * xB + 25000.0 * (1.0 - xM);
    const double l = 25000.0 * xM;
    const double r = 1000000.0 * (1.0 - xV);
    const double t = 1000000.0 * xV;
    const double Rs = sourceResistance;

    const double rt = r + t;
    const double fhlrt = f + h + l + rt;

    double* a = analogDenominator;
    double* b = analogNumerator;
    a[0] = 1.0;
    a[1] = C1 * (Rs + e + f + h + l) + C2 * (R1 + Rs + h + l) + C3 * (R1 + Rs + l) + C4 * fhlrt;
    a[2] = C1 * C2 * (R1 * (Rs + e + f + h + l) + (e + f) * (Rs + h + l)) +
           C1 * C3 * (R1 * (Rs + e + f + h + l) + (Rs + l) * (e + f + h)) +
           C1 * C4 * ((Rs + e) * fhlrt + (f + h + l) * rt) + C2 * C3 * h * (R1 + Rs + l) +
           C2 * C4 * ((R1 + Rs) * fhlrt + (h + l) * (f + rt)) + C3 * C4 * ((R1 + Rs) * fhlrt + l * (f + h + rt));
    a[3] = C1 * C2 * C3 * h * (R1 * (Rs + e + f + l) + (e + f) * (Rs + l)) +
           C1 * C2 * C4 *
               (R1 * ((Rs + e) * fhlrt + (f + h + l) * rt) + Rs * ((e + f) * (h + l + rt) + e * f) +
                (h + l) * ((e + f) * rt + e * f)) +
           C1 * C3 * C4 *
               (R1 * ((Rs + e) * fhlrt + (f + h + l) * rt) + Rs * (e * fhlrt + (f + h) * (l + rt)) +
                l * (e * (f + h + rt) + (f + h) * rt)) +
           C2 * C3 * C4 * h * ((R1 + Rs) * (f + l + rt) + l * (f + rt));
    a[4] = C1 * C2 * C3 * C4 * h *
           (Rs * (R1 + e) * (f + l + rt) + Rs * f * (l + rt) + R1 * (e * (f + l + rt) + (f + l) * rt) +
            l * (e * f + (e + f) * rt));

    b[0] = 0.0;
    b[1] = 0.0;
    b[2] = C4 * t * (C1 * (f + h + l) + C2 * (h + l) + C3 * l);
    b[3] = C4 * t *
           (C1 * C2 * (R1 * (f + h + l) + (e + f) * (h + l)) + C1 * C3 * (R1 * (f + h + l) + l * (e + f + h)) +
            C2 * C3 * h * l);
    b[4] = C1 * C2 * C3 * C4 * h * t * (R1 * (f + l) + l * (e + f));

    updateDigitalCoefficients();
}
} // namespace PyrixLib
