#pragma once

#include "framework/MidiLearnTarget.h"

#include <cstdint>

// A request from a control's "MIDI Learn - Preset" (scope 0) or "MIDI Learn -
// Global" (scope 1) menu item.
struct MidiLearnRequest
{
    int32_t scope = 0;
    MidiLearnTarget target;
};
