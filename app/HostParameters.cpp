/*
 * Holds one table row per host parameter and registers the rows on a program prototype. A row's
 * position is its parameter index: defineAll walks the table from 0 to count - 1 and hands that
 * position to defineParameter with the row's texts, default and version hint. The compile-time
 * checks pin selected index constants to numbers but do not look at the rows, so moving a row must
 * go with the same change to the constants.
 */
#include "app/HostParameters.h"

#include "framework/ParameterRange.h"
#include "framework/ParameterSpec.h"

namespace HostParameters
{
// The table below lists the amp simulator's block at 17..67 and the cabinet's
// parameters after it.
static_assert(lastAmpSimulatorParameter == 67 && cabStatus == 68);
// The rows of the named model blocks and pedal controls.
static_assert(od1Drive == 21 && od1Level == 23 && amp1Mode == 24 && amp1Volume == 30 && amp2Mode == 31 &&
              amp3Mode == 38 && amp4Mode == 45 && amp5Mode == 52 && amp5Volume == 58 && amp6Mode == 59 &&
              amp6Volume == lastAmpSimulatorParameter);

// Each row gives the name, a second name or null, the default and the version hint. Second names
// cannot serve as keys: seven rows share "Unused", and "Amp6 Gain" carries "Amp 6 Volume" while
// "Amp6 Volume" carries "Amp 6 Master V". Amps 1 to 5 take seven rows each from 24, so amp 4
// starts at 24 + 3 * 7 = 45; amp 6 takes nine. Rows 82..90 of the second cabinet sit ten after
// their counterparts in 72..80, but its model row is 81 against 69. Too many rows fail to compile;
// too few still compile.
const std::array<Definition, count> table = {{
    {"Input Level", "Unused", 0.5f, 1},                // 0
    {"Tuner Status", "Unused", 0.5f, 1},               // 1
    {"Noise Gate Status", "Unused", 1.0f, 1},          // 2
    {"Noise Gate Threshold", "Gate", 0.0f, 1},         // 3
    {"Stomps Status", "Stomp Boxes Status", 0.5f, 1},  // 4
    {"Delay Status", nullptr, 0.5f, 1},                // 5
    {"Delay Delay Time", "Delay Time", 0.5f, 1},       // 6
    {"Delay Delay Tempo", "Delay Tempo", 0.5f, 1},     // 7
    {"Delay BPM Sync", nullptr, 0.5f, 1},              // 8
    {"Delay Feedback", nullptr, 0.5f, 1},              // 9
    {"Delay Mix", "Delay Level", 0.5f, 1},             // 10
    {"Delay Position", nullptr, 0.5f, 1},              // 11
    {"Reverb Status", nullptr, 0.5f, 1},               // 12
    {"Reverb Wet Level", "Reverb Mix", 0.5f, 1},       // 13
    {"Reverb Pre Delay", nullptr, 0.5f, 1},            // 14
    {"Reverb Time", "Reverb Decay", 0.5f, 1},          // 15
    {"Reverb Position", nullptr, 0.5f, 1},             // 16
    {"OD Status", "Screamer Status", 0.5f, 1},         // 17
    {"OD Model", "Unused", 0.5f, 1},                   // 18
    {"Amp Status", nullptr, 0.5f, 1},                  // 19
    {"Amp Model", nullptr, 0.5f, 1},                   // 20
    {"OD1 Drive", "Screamer Drive", 0.5f, 1},          // 21
    {"OD1 Tone", "Screamer Tone", 0.5f, 1},            // 22
    {"OD1 Level", "Screamer Gain", 0.5f, 1},           // 23
    {"Amp1 Mode", "Amp 1 Contour", 0.5f, 1},           // 24
    {"Amp1 Gain", "Amp 1 Gain", 0.5f, 1},              // 25
    {"Amp1 Bass", "Amp 1 Bass", 0.5f, 1},              // 26
    {"Amp1 Mids", "Amp 1 Middle", 0.5f, 1},            // 27
    {"Amp1 Treble", "Amp 1 Treble", 0.5f, 1},          // 28
    {"Amp1 Presence", "Amp 1 Presence", 0.5f, 1},      // 29
    {"Amp1 Volume", "Amp 1 Master", 0.5f, 1},          // 30
    {"Amp2 Mode", "Amp 2 Channel", 0.5f, 1},           // 31
    {"Amp2 Gain", "Amp 2 Gain", 0.5f, 1},              // 32
    {"Amp2 Bass", "Amp 2 Bass", 0.5f, 1},              // 33
    {"Amp2 Mids", "Amp 2 Mids", 0.5f, 1},              // 34
    {"Amp2 Treble", "Amp 2 Treble", 0.5f, 1},          // 35
    {"Amp2 Presence", "Amp 2 Presence", 0.5f, 1},      // 36
    {"Amp2 Volume", "Amp 2 Master", 0.5f, 1},          // 37
    {"Amp3 Mode", "Amp 3 Mode", 0.5f, 1},              // 38
    {"Amp3 Gain", "Amp 3 Gain", 0.5f, 1},              // 39
    {"Amp3 Bass", "Amp 3 Bass", 0.5f, 1},              // 40
    {"Amp3 Mids", "Amp 3 Mids", 0.5f, 1},              // 41
    {"Amp3 Treble", "Amp 3 Treble", 0.5f, 1},          // 42
    {"Amp3 Presence", "Amp 3 Presence", 0.5f, 1},      // 43
    {"Amp3 Volume", "Amp 3 Master", 0.5f, 1},          // 44
    {"Amp4 Mode", "Amp 4 Mode", 0.5f, 1},              // 45
    {"Amp4 Gain", "Amp 4 Gain", 0.5f, 1},              // 46
    {"Amp4 Bass", "Amp 4 Bass", 0.5f, 1},              // 47
    {"Amp4 Mids", "Amp 4 Mids", 0.5f, 1},              // 48
    {"Amp4 Treble", "Amp 4 Treble", 0.5f, 1},          // 49
    {"Amp4 Presence", "Amp 4 Presence", 0.5f, 1},      // 50
    {"Amp4 Volume", "Amp 4 Master", 0.5f, 1},          // 51
    {"Amp5 Mode", "Amp 5 Mode", 0.5f, 1},              // 52
    {"Amp5 Gain", "Amp 5 Gain", 0.5f, 1},              // 53
    {"Amp5 Bass", "Amp 5 Bass", 0.5f, 1},              // 54
    {"Amp5 Mids", "Amp 5 Mids", 0.5f, 1},              // 55
    {"Amp5 Treble", "Amp 5 Treble", 0.5f, 1},          // 56
    {"Amp5 Presence", "Amp 5 Presence", 0.5f, 1},      // 57
    {"Amp5 Volume", "Amp 5 Master", 0.5f, 1},          // 58
    {"Amp6 Mode", "Amp 6 Mode", 0.5f, 1},              // 59
    {"Amp6 Gain", "Amp 6 Volume", 0.5f, 1},            // 60
    {"Amp6 UltraLow", "Amp 6 Ultra Low", 0.5f, 1},     // 61
    {"Amp6 UltraHigh", "Amp 6 Ultra High", 0.5f, 1},   // 62
    {"Amp6 Bass", "Amp 6 Bass", 0.5f, 1},              // 63
    {"Amp6 Mids", "Amp 6 Midrange", 0.5f, 1},          // 64
    {"Amp6 Midrange", "Amp 6 Midrange Mode", 0.5f, 1}, // 65
    {"Amp6 Treble", "Amp 6 Treble", 0.5f, 1},          // 66
    {"Amp6 Volume", "Amp 6 Master V", 0.5f, 1},        // 67
    {"Cab Status", nullptr, 0.5f, 1},                  // 68
    {"Cab Model", "Unused", 0.0f, 1},                  // 69
    {"Routing", "Unused", 0.5f, 1},                    // 70
    {"Output Level", "Output", 0.5f, 1},               // 71
    {"Cab Mic X", "Cab 1 Mic X", 0.3f, 1},             // 72
    {"Cab Mic Y", "Cab 1 Mic Y", 0.5f, 1},             // 73
    {"Cab Mic Z", "Cab 1 Mic Distance", 0.0f, 1},      // 74
    {"Cab Mic W", "Cab 1 Mic Angle", 0.0f, 1},         // 75
    {"Cab HPF", "Cab 1 HPF", 0.0f, 1},                 // 76
    {"Cab LPF", "Cab 1 LPF", 1.0f, 1},                 // 77
    {"Cab Resonance", "Cab 1 Resonance", 0.0f, 1},     // 78
    {"Cab Phase", "Cab 1 Phase", 0.0f, 2},             // 79
    {"Cab Level", "Cab 1 Level", 0.5f, 2},             // 80
    {"Cab2 Model", "Unused", 0.0f, 2},                 // 81
    {"Cab2 Mic X", "Cab 2 Mic X", 0.3f, 2},            // 82
    {"Cab2 Mic Y", "Cab 2 Mic Y", 0.5f, 2},            // 83
    {"Cab2 Mic Z", "Cab 2 Mic Distance", 0.0f, 2},     // 84
    {"Cab2 Mic W", "Cab 2 Mic Angle", 0.0f, 2},        // 85
    {"Cab2 HPF", "Cab 2 HPF", 0.0f, 2},                // 86
    {"Cab2 LPF", "Cab 2 LPF", 1.0f, 2},                // 87
    {"Cab2 Resonance", "Cab 2 Resonance", 0.0f, 2},    // 88
    {"Cab2 Phase", "Cab 2 Phase", 0.0f, 2},            // 89
    {"Cab2 Level", "Cab 2 Level", 0.5f, 2},            // 90
    {"Balance", "Cabs Balance", 0.0f, 2},              // 91
}};

// Registers the parameters in ascending index order, each one normalised to 0..1, switches and amp
// modes included. The defaults are positions in that range too: 0.5 for the delay time is the
// middle of its travel, not half a millisecond.
void defineAll(Pyrix::Program& prototype)
{
    // Serves the rows without a second name, such as row 5, "Delay Status"; one object does for
    // all of them because the limits do not vary by row.
    const Pyrix::ParameterRange unit(0.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true);
    // Serves the rows with a second name, such as row 6. Its bounds and linear law repeat those of
    // the range above; change both together, or the rows would split into two scales.
    const Pyrix::ParameterSpec spec(0.0f, 1.0f, Pyrix::ParameterRange::Linear, Pyrix::String(""), 2);
    // count is also the table's size, so the index stays inside the array.
    for (int i = 0; i < count; ++i)
    {
        const Definition& d = table[static_cast<size_t>(i)];
        // The null test has to come before the second name is used as text. Row 5 takes the first
        // call with a default-built String in its place, row 6 the second call with "Delay Time".
        // Default and version hint pass through alike in both, so rows 0..78 register with hint 1
        // and rows 79..91 with hint 2.
        if (d.legacyName == nullptr)
            prototype.defineParameter(i, d.name, d.defaultValue, unit, Pyrix::String(), false, d.versionHint);
        else
            prototype.defineParameter(i, d.name, d.defaultValue, spec, d.legacyName, false, d.versionHint);
    }
}
}
