#pragma once

#include "circuit/filters/IIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The fixed coupling from the second triode's plate into the third triode's
// grid: 22 nF, then 470 kOhm paralleled by 470 pF, 470 kOhm from the grid to
// ground, loaded by the input of the third triode (its Miller capacitance with
// the stage's 820 Ohm cathode resistor). The coefficients come from the
// network generator.
class Jcm800Interstage23 final : public IIRFilter<double, 3, TDFII, 0>
{
public:
    // sourceResistance: the plate output impedance of the second stage.
    Jcm800Interstage23(float sampleRate, double sourceResistance);
    ~Jcm800Interstage23() override;

    double sourceResistance;
};
} // namespace PyrixLib
