#pragma once

#include <cstdint>

// The five MIDI commands a binding or a learn request may target instead of
// a host parameter index.
enum MidiCommandId : int32_t
{
    MidiCommandPresetNext = 0x10000,         // "Preset - Next"
    MidiCommandPresetPrevious = 0x10001,     // "Preset - Previous"
    MidiCommandPresetUserSelected = 0x10002, // "Preset - User selected"
    MidiCommandTunerShowHide = 0x10003,      // "Tuner - Show/Hide"
    MidiCommandTapTempo = 0x10004            // "Tap Tempo"
};
