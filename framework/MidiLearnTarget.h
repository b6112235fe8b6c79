#pragma once

#include "core/Variant.h"

#include <cstdint>

// What a MIDI-learn-aware control asks to bind: a host parameter index or a
// MIDI command, the value range, free data and the tap flag.
struct MidiLearnTarget
{
    int32_t target = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    Pyrix::Variant data;
    bool tap = false;
};
