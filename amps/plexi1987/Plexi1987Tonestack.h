#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The Plexi's passive tone stack (Bass, Mids and Treble pots) followed by the
// 22 nF coupling capacitor and the Volume pot, as one order-4 analog transfer
// function of the pot positions and the driving stage's output impedance.
// Parameters: 0 bass (log law), 1 mids (linear), 2 treble (linear),
// 3 volume (log law). The Volume scales the output and moves no pole.
class Plexi1987Tonestack : public ParametricIIRFilter<double, 4, 4, TDFII, 0>
{
public:
    // Its controls: the "Bass", "Mids", "Treble" and "Volume" pots.
    static constexpr int kBassControl = 0;
    static constexpr int kMidsControl = 1;
    static constexpr int kTrebleControl = 2;
    static constexpr int kVolumeControl = 3;

    // Every pot at 0.5, the driving stage's output impedance, coefficients
    // computed.
    Plexi1987Tonestack(float sampleRate, double sourceOhms);

    void computeAnalogCoefficients() override;

    // Output impedance of the driving cathode follower (ohms).
    double sourceResistance;
};
} // namespace PyrixLib
