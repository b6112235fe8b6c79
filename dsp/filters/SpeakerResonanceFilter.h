#pragma once

// Fourth-order model of a loudspeaker's low-frequency resonance, blended into
// a cabinet channel's signal.
//
// Response of the analog prototype: -1.45 dB at DC, a resonance peak of
// about +6.7 dB near 70 Hz, within 0.13 dB of unity between 300 and 700 Hz,
// then rising towards +5.96 dB. Poles: a complex pair at 72.0 Hz (Q 1.28),
// real poles at 44.0 Hz and 3840 Hz; zeros: a complex pair at 85.4 Hz
// (Q 0.62), real zeros at 28.0 Hz and 1828 Hz.

#include "dsp/filters/IIRFilter.h"

namespace Pyrix
{

template <typename T>
class SpeakerResonanceFilter : public IIRFilter<T, 4, TDFII, 0>
{
public:
    explicit SpeakerResonanceFilter(float rate) : IIRFilter<T, 4, TDFII, 0>(rate)
    {
        // Ascending powers of s.
        static constexpr T denominator[5] = {-450228.51684929966, -2426.259410312306, -5.113368535823665,
                                             -0.008161523760950525, -3.2965550730270195e-07};
        static constexpr T numerator[5] = {-380933.882858662, -3345.4420106879443, -8.127164004165037,
                                           -0.008201245504436263, -6.546327052622022e-07};
        for (int i = 0; i < 5; ++i)
        {
            this->analogDenominator[i] = denominator[i];
            this->analogNumerator[i] = numerator[i];
        }
        this->updateDigitalCoefficients();
    }
};

} // namespace Pyrix
