#pragma once

#include <cstdint>

namespace Pyrix
{
// The design record of one 2x stage of the polyphase IIR oversampler.
template <typename T>
struct PolyphaseIIRPrototype
{
    // Transition band width, normalised to the stage's high sample rate (the
    // rate after interpolation), between 0 and 0.5.
    double transitionBandwidth = 0.01;
    // Wanted stop-band attenuation in dB; read only when coefficientCount is 0.
    double attenuationDb = 0.0;
    // All-pass sections per path; 0 derives the count from the attenuation.
    std::int32_t coefficientCount = 0;
};
}
