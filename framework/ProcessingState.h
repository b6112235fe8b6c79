#pragma once

#include <cstdint>

namespace Pyrix
{
// Processing states of an audio processor. A processor counts as active
// exactly when its state is Active.
namespace ProcessingState
{
enum Value : std::int32_t
{
    Active = 10,        // renders the signal
    Bypassed = 11,      // copies inputs to outputs
    Muted = 12,         // clears the outputs
    MutedRunIn = 13,    // renders, outputs silence, then takes the transition target
    BypassWithTail = 14 // passes the dry input plus the response to silence, then takes the target
};
}

// Channel forms of the public processing entries.
namespace ChannelMode
{
enum Value : std::int32_t
{
    Mono = 0,         // (in, out, n)
    MonoToDual = 1,   // (in, out1, out2, n)
    MonoToStereo = 2, // (in, outL, outR, n)
    Stereo = 3,       // (inL, inR, outL, outR, n)
    DualMono = 4      // (in1, in2, out1, out2, n)
};
}
}
