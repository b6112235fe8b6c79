#pragma once

#include "framework/Program.h"
#include "simulators/amp/AmpSimulator.h"

#include <array>

// The product's 92 host parameters: index, name (the identifier in program
// JSON, MIDI binding files and the host's parameter id), the name the host
// shows (legacy name), the normalised default and the version hint the host
// id carries. Every one is a linear 0..1 value with two decimals and no unit.
namespace HostParameters
{
constexpr int count = 92;

struct Definition
{
    const char* name;
    // Null: shown under its own name.
    const char* legacyName;
    float defaultValue;
    int versionHint;
};

extern const std::array<Definition, count> table;

// Every product index by name, grouped by stage in index order; the names
// follow the parameter names. Code names a parameter through these and never
// by number, so the compiler finds every user of one. An Index converts to
// int where an index is read; an int does not convert back, so a table whose
// rows hold Index values takes no bare number, nor an index of another kind
// (a simulator's own parameter, an amplifier control).
enum Index : int
{
    // Input, tuner and noise gate.
    inputLevel = 0,
    tunerStatus = 1,
    noiseGateStatus = 2,
    noiseGateThreshold = 3,
    // The stomp boxes' master switch.
    stompsStatus = 4,
    // Delay.
    delayStatus = 5,
    delayTime = 6,
    delayTempo = 7,
    delayBpmSync = 8,
    delayFeedback = 9,
    delayMix = 10,
    delayPosition = 11,
    // Reverb.
    reverbStatus = 12,
    reverbWetLevel = 13,
    reverbPreDelay = 14,
    reverbTime = 15,
    reverbPosition = 16,
    // The amp simulator's parameters, in its own order: "Amp2 Gain" is
    // ampSimulatorParameter(AmpSimulator::modelParameter(
    // AmpSimulator::jcm800Model, AmpSimulator::guitarGain)).
    firstAmpSimulatorParameter = 17,
    lastAmpSimulatorParameter = firstAmpSimulatorParameter + AmpSimulator::kNumParameters - 1,
    odStatus = firstAmpSimulatorParameter + AmpSimulator::odStatus,
    odModel = firstAmpSimulatorParameter + AmpSimulator::odModel,
    ampStatus = firstAmpSimulatorParameter + AmpSimulator::ampStatus,
    ampModel = firstAmpSimulatorParameter + AmpSimulator::ampModel,
    od1Drive = firstAmpSimulatorParameter + AmpSimulator::od1Drive,
    od1Tone = firstAmpSimulatorParameter + AmpSimulator::od1Tone,
    od1Level = firstAmpSimulatorParameter + AmpSimulator::od1Level,
    // The amplifier models' blocks: each starts at its model's first
    // parameter (its Mode control) and names the model's controls.
    amp1Mode = firstAmpSimulatorParameter + AmpSimulator::firstParameterOfModel(AmpSimulator::uberschallModel),
    amp1Gain = amp1Mode + AmpSimulator::guitarGain,
    amp1Bass = amp1Mode + AmpSimulator::guitarBass,
    amp1Mids = amp1Mode + AmpSimulator::guitarMids,
    amp1Treble = amp1Mode + AmpSimulator::guitarTreble,
    amp1Presence = amp1Mode + AmpSimulator::guitarPresence,
    amp1Volume = amp1Mode + AmpSimulator::guitarVolume,
    amp2Mode = firstAmpSimulatorParameter + AmpSimulator::firstParameterOfModel(AmpSimulator::jcm800Model),
    amp2Gain = amp2Mode + AmpSimulator::guitarGain,
    amp2Bass = amp2Mode + AmpSimulator::guitarBass,
    amp2Mids = amp2Mode + AmpSimulator::guitarMids,
    amp2Treble = amp2Mode + AmpSimulator::guitarTreble,
    amp2Presence = amp2Mode + AmpSimulator::guitarPresence,
    amp2Volume = amp2Mode + AmpSimulator::guitarVolume,
    amp3Mode = firstAmpSimulatorParameter + AmpSimulator::firstParameterOfModel(AmpSimulator::plexi1987Model),
    amp3Gain = amp3Mode + AmpSimulator::guitarGain,
    amp3Bass = amp3Mode + AmpSimulator::guitarBass,
    amp3Mids = amp3Mode + AmpSimulator::guitarMids,
    amp3Treble = amp3Mode + AmpSimulator::guitarTreble,
    amp3Presence = amp3Mode + AmpSimulator::guitarPresence,
    amp3Volume = amp3Mode + AmpSimulator::guitarVolume,
    amp4Mode = firstAmpSimulatorParameter + AmpSimulator::firstParameterOfModel(AmpSimulator::superReverbModel),
    amp4Gain = amp4Mode + AmpSimulator::guitarGain,
    amp4Bass = amp4Mode + AmpSimulator::guitarBass,
    amp4Mids = amp4Mode + AmpSimulator::guitarMids,
    amp4Treble = amp4Mode + AmpSimulator::guitarTreble,
    amp4Presence = amp4Mode + AmpSimulator::guitarPresence,
    amp4Volume = amp4Mode + AmpSimulator::guitarVolume,
    amp5Mode = firstAmpSimulatorParameter + AmpSimulator::firstParameterOfModel(AmpSimulator::bassmanModel),
    amp5Gain = amp5Mode + AmpSimulator::guitarGain,
    amp5Bass = amp5Mode + AmpSimulator::guitarBass,
    amp5Mids = amp5Mode + AmpSimulator::guitarMids,
    amp5Treble = amp5Mode + AmpSimulator::guitarTreble,
    amp5Presence = amp5Mode + AmpSimulator::guitarPresence,
    amp5Volume = amp5Mode + AmpSimulator::guitarVolume,
    amp6Mode = firstAmpSimulatorParameter + AmpSimulator::firstParameterOfModel(AmpSimulator::svtModel),
    amp6Gain = amp6Mode + AmpSimulator::bassGain,
    amp6UltraLow = amp6Mode + AmpSimulator::bassUltraLow,
    amp6UltraHigh = amp6Mode + AmpSimulator::bassUltraHigh,
    amp6Bass = amp6Mode + AmpSimulator::bassBass,
    amp6Mids = amp6Mode + AmpSimulator::bassMids,
    amp6Midrange = amp6Mode + AmpSimulator::bassMidrange,
    amp6Treble = amp6Mode + AmpSimulator::bassTreble,
    amp6Volume = amp6Mode + AmpSimulator::bassVolume,
    // The cabinets, the routing and the output.
    cabStatus = lastAmpSimulatorParameter + 1,
    cabModel = 69,
    routing = 70,
    outputLevel = 71,
    cabMicX = 72,
    cabMicY = 73,
    cabMicZ = 74,
    cabMicW = 75,
    cabHpf = 76,
    cabLpf = 77,
    cabResonance = 78,
    cabPhase = 79,
    cabLevel = 80,
    cab2Model = 81,
    cab2MicX = 82,
    cab2MicY = 83,
    cab2MicZ = 84,
    cab2MicW = 85,
    cab2Hpf = 86,
    cab2Lpf = 87,
    cab2Resonance = 88,
    cab2Phase = 89,
    cab2Level = 90,
    balance = 91
};

// A model block's names start at its Mode control.
static_assert(AmpSimulator::guitarMode == 0 && AmpSimulator::bassMode == 0);

// A cabinet's microphone: X and Y (the position), Z (the distance) and W (the
// angle).
struct Microphone
{
    Index x;
    Index y;
    Index z;
    Index w;
};
constexpr Microphone cabMicrophone{cabMicX, cabMicY, cabMicZ, cabMicW};
constexpr Microphone cab2Microphone{cab2MicX, cab2MicY, cab2MicZ, cab2MicW};

// The product index of the amp simulator's parameter simulatorIndex.
constexpr int ampSimulatorParameter(int simulatorIndex)
{
    return firstAmpSimulatorParameter + simulatorIndex;
}

// Defines all 92 parameters on the prototype program (which has room for
// them), each with value = default.
void defineAll(Pyrix::Program& prototype);
}
