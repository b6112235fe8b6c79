#pragma once

#include "core/String.h"
#include "core/Variant.h"
#include "framework/MidiCommandId.h"

#include <cstdint>

namespace Pyrix
{
// One MIDI binding: a control-change or program-change message (kind and
// number) bound to a host parameter or to one of the five MIDI commands, with
// the value range the message spans, free data and the tap flag. A plain
// value: copies are independent.
//
// Two bindings are equal when their targets are equal and nothing else is
// compared, so a Set<MidiBinding> holds at most one binding per target.
struct MidiBinding
{
    // Where a binding lives: in the current program's metadata, or in the
    // global bindings file.
    enum Scope : int32_t
    {
        presetScope = 0,
        globalScope = 1
    };

    // The message kinds a binding answers to.
    enum Kind : int32_t
    {
        controlChange = 0,
        programChange = 1,
        noKind = 3
    };

    // Targets from 0x10000 up are commands; any other target is a host
    // parameter index.
    enum Command : int32_t
    {
        presetNext = MidiCommandPresetNext,
        presetPrevious = MidiCommandPresetPrevious,
        presetUserSelected = MidiCommandPresetUserSelected,
        tunerShowHide = MidiCommandTunerShowHide,
        tapTempo = MidiCommandTapTempo
    };

    static constexpr int32_t noTarget = -1;
    static constexpr int32_t noNumber = -1;

    // The empty binding: preset scope, no target, no kind, no number,
    // range 0 to 1, null data, no tap.
    MidiBinding() = default;
    MidiBinding(int32_t scope, int32_t target, int32_t kind, int32_t number, float minimum, float maximum,
                const Variant& data, bool tap);

    // Equal targets.
    bool operator==(const MidiBinding& other) const noexcept { return target == other.target; }
    bool operator!=(const MidiBinding& other) const noexcept { return target != other.target; }

    bool isCommand() const noexcept { return isCommandTarget(target); }

    // The target lies in presetNext .. tapTempo.
    static bool isCommandTarget(int32_t target) noexcept { return target >= presetNext && target <= tapTempo; }
    // "Preset - Next", "Preset - Previous", "Preset - User selected",
    // "Tuner - Show/Hide", "Tap Tempo"; the null string for any other target.
    static String commandName(int32_t target);
    // The command of that exact name, or noTarget.
    static int32_t commandTarget(const String& name);

    int32_t scope = presetScope;
    int32_t target = noTarget;
    int32_t kind = noKind;
    int32_t number = noNumber;
    float minimum = 0.0f;
    float maximum = 1.0f;
    Variant data;
    bool tap = false;
};
}
