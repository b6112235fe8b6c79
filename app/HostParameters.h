#pragma once

#include "framework/Program.h"
#include "simulators/AmpSimulator.h"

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

// The product indexes that the application core refers to by number.
enum Index : int
{
    inputLevel = 0,
    tunerStatus = 1,
    noiseGateStatus = 2,
    noiseGateThreshold = 3,
    stompsStatus = 4,
    delayStatus = 5,
    delayTime = 6,
    delayBpmSync = 8,
    delayMix = 10,
    delayPosition = 11,
    reverbStatus = 12,
    reverbWetLevel = 13,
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
    cabStatus = lastAmpSimulatorParameter + 1,
    cabModel = 69,
    routing = 70,
    outputLevel = 71,
    cabMicX = 72,
    cab2Model = 81,
    balance = 91
};

// The product index of the amp simulator's parameter simulatorIndex.
constexpr int ampSimulatorParameter(int simulatorIndex)
{
    return firstAmpSimulatorParameter + simulatorIndex;
}

// Defines all 92 parameters on the prototype program (which has room for
// them), each with value = default.
void defineAll(Pyrix::Program& prototype);
}
