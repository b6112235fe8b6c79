#pragma once

// The classic three-knob passive tone stack, shared by the Bassman and JCM800
// network tests: its netlist for the nodal oracle, and the published
// closed-form response of Yeh and Smith (DAFx 2006) as an independent check.

#include <complex>

#include "tests/amps/support/NodalNetwork.h"

namespace PyrixTest
{
struct ThreeKnobToneStackValues
{
    double trebleCapacitor; // C1
    double bassCapacitor;   // C2
    double midCapacitor;    // C3
    double treblePot;       // R1
    double bassPot;         // R2
    double midPot;          // R3
    double slopeResistor;   // R4
};

// Pot legs may not be exactly 0 ohm for the oracle's matrix: positions are
// kept inside the pots' travel by the callers' laws (0.005 .. 0.995).
inline NodalNetwork threeKnobToneStack(const ThreeKnobToneStackValues& v, double bass, double mid, double treble,
                                       double sourceResistance, double loadResistance)
{
    NodalNetwork n;
    n.source("S");
    n.resistor("S", "I", sourceResistance);
    n.capacitor("I", "A", v.trebleCapacitor);
    n.resistor("A", "W", (1.0 - treble) * v.treblePot);
    n.resistor("W", "L", treble * v.treblePot);
    n.resistor("I", "K", v.slopeResistor);
    n.capacitor("K", "L", v.bassCapacitor);
    n.capacitor("K", "J", v.midCapacitor);
    n.resistor("L", "J", bass * v.bassPot + (1.0 - mid) * v.midPot);
    n.resistor("J", "0", mid * v.midPot);
    n.resistor("W", "0", loadResistance);
    return n;
}

// Yeh and Smith's closed form of the stack driven by an ideal source into an
// open output: H(s) = (b1 s + b2 s^2 + b3 s^3) / (1 + a1 s + a2 s^2 + a3 s^3)
// with t, m, l the treble, mid and bass positions.
inline std::complex<double> yehSmithToneStackResponse(const ThreeKnobToneStackValues& v, double l, double m, double t,
                                                      double hz)
{
    const double C1 = v.trebleCapacitor, C2 = v.bassCapacitor, C3 = v.midCapacitor;
    const double R1 = v.treblePot, R2 = v.bassPot, R3 = v.midPot, R4 = v.slopeResistor;
    const double b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    const double b2 = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                      m * (C1 * C3 * R1 * R3 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                      l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4) +
                      l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) +
                      (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);
    const double c123 = C1 * C2 * C3;
    const double b3 = l * m * (c123 * R1 * R2 * R3 + c123 * R2 * R3 * R4) -
                      m * m * (c123 * R1 * R3 * R3 + c123 * R3 * R3 * R4) +
                      m * (c123 * R1 * R3 * R3 + c123 * R3 * R3 * R4) + t * c123 * R1 * R3 * R4 -
                      t * m * c123 * R1 * R3 * R4 + t * l * c123 * R1 * R2 * R4;
    const double a1 = (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    const double a2 = m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                      l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) -
                      m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                      l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4) +
                      (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 +
                       C1 * C3 * R3 * R4 + C2 * C3 * R3 * R4);
    const double a3 = l * m * (c123 * R1 * R2 * R3 + c123 * R2 * R3 * R4) -
                      m * m * (c123 * R1 * R3 * R3 + c123 * R3 * R3 * R4) +
                      m * (c123 * R3 * R3 * R4 + c123 * R1 * R3 * R3 - c123 * R1 * R3 * R4) + l * c123 * R1 * R2 * R4 +
                      c123 * R1 * R3 * R4;
    const double den[4] = {1.0, a1, a2, a3};
    const double num[4] = {0.0, b1, b2, b3};
    return analogResponse(den, 4, num, 4, hz);
}
} // namespace PyrixTest
