#pragma once

#include "framework/ParameterBinder.h"

// The maps from the product's parameter indexes (0..91) to the parameter
// indexes of each kind of processor. Each constructor fills its map; nothing
// changes it afterwards.

// "Tuner Status" (1) to the tuner's "Status" (0).
class TunerParameterBindings : public Pyrix::ParameterBinder
{
public:
    TunerParameterBindings();
};

// "Noise Gate Status" (2) and "Noise Gate Threshold" (3) to a gate's 0 and 1.
class NoiseGateParameterBindings : public Pyrix::ParameterBinder
{
public:
    NoiseGateParameterBindings();
};

// 5..10 to a delay's "Status", "Delay Time", "Delay Tempo", "BPM Sync",
// "Feedback" and "Wet Level" (0, 1, 2, 3, 4, 6).
class DelayParameterBindings : public Pyrix::ParameterBinder
{
public:
    DelayParameterBindings();
};

// 12..15 to a plate reverb's "Status", "Wet Level", "Pre Delay" and "Time"
// (0, 2, 3, 9).
class ReverbParameterBindings : public Pyrix::ParameterBinder
{
public:
    ReverbParameterBindings();
};

// 17..67 to the amp simulator's 0..50 (HostParameters::ampSimulatorParameter).
class AmpSimParameterBindings : public Pyrix::ParameterBinder
{
public:
    AmpSimParameterBindings();
};

// 68, 69 and 72..91 to the cabinet simulator's 0, 1 and 2..21, and the five
// cabinet metadata keys to the cabinet simulator's own ("AmpCabinetLocked"
// to "AmpLock").
class CabSimParameterBindings : public Pyrix::ParameterBinder
{
public:
    CabSimParameterBindings();
};
