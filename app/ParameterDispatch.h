#pragma once

#include "app/ParameterBindings.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

#include <atomic>

class SignalChain;

namespace Pyrix::juce_ext
{
class AudioApplication;
}

// The product's host parameters, program metadata and per-project metadata
// on their way to the signal chain's processors: which processor setting a
// value moves, the effects' status and position switches, the amplifier
// lock's cabinets, and the checks of program metadata.
//
// Threads.
// - applyParameterChange runs on any thread, the audio thread included
//   (MIDI bindings): it only writes processor settings that the processors
//   take over lock-free, and never swaps cabinets itself.
// - The metadata operations run where the application applies metadata:
//   the message thread, or a host's thread applying a program or a state.
class ParameterDispatch
{
public:
    // The application's metadata and host parameters are read through
    // application; the settings go to chain. What a parameter change needs
    // comes with the change, or with an earlier one (the effects' positions).
    ParameterDispatch(Pyrix::juce_ext::AudioApplication& application, SignalChain& chain);

    ParameterDispatch(const ParameterDispatch&) = delete;
    ParameterDispatch& operator=(const ParameterDispatch&) = delete;

    // A host parameter's new value (limited to 0..1, NaN to 0) to the
    // processors, before or after the application stores it. Returns the amp model (0..5) whose cabinets
    // the amplifier lock selects for an "Amp Model" change, else -1; the
    // caller selects them with selectLockedCabinets on a thread where that
    // may wait.
    int applyParameterChange(int index, float value);

    // Where "Delay Position" and "Reverb Position" stand before a program
    // has been applied (the application's values at the start); from then on
    // the dispatch follows the positions it is given.
    void setInitialEffectPositions(float delayPosition, float reverbPosition) noexcept;

    // Gives the two cabinets of an amp model to the cabinet simulator, which
    // renders them into idle cores and fades them in at a block start.
    void selectLockedCabinets(int modelIndex);

    // The current program's "AmpCabinetLocked", for the threads that may not
    // read the program.
    void setAmpCabinetLocked(bool locked) noexcept { ampCabinetLockedMirror.store(locked, std::memory_order_release); }
    bool isAmpCabinetLocked() const noexcept { return ampCabinetLockedMirror.load(std::memory_order_acquire); }

    // Program metadata: whether a value may be set, and what it does.
    Pyrix::Result validateProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value);
    void applyProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value);
    // Per-project metadata: what a (clamped) value does.
    void applySessionMetadata(const Pyrix::String& key, const Pyrix::Variant& value);

    // A number of a program or project limited to its range; NaN and values
    // that are no number to the low end.
    static double clampNumber(const Pyrix::Variant& value, double low, double high);

private:
    // The delays' or the reverbs' switch as last applied: whether "Status"
    // is on, and whether "Position" places them after the amplifier.
    struct EffectSwitch
    {
        std::atomic<bool> on{false};
        std::atomic<bool> after{true};
    };
    EffectSwitch& effectSwitch(int index) noexcept;

    void applyEffectStatus(int index);
    void applyEffectPosition(int index, float value);
    void applyStompsStatus(float value);

    Pyrix::juce_ext::AudioApplication& application;
    SignalChain& chain;
    TunerParameterBindings tunerBinder;
    NoiseGateParameterBindings noiseGateBinder;
    DelayParameterBindings delayBinder;
    ReverbParameterBindings reverbBinder;
    AmpSimParameterBindings ampBinder;
    CabSimParameterBindings cabBinder;
    std::atomic<bool> ampCabinetLockedMirror{true};
    EffectSwitch delaySwitch;
    EffectSwitch reverbSwitch;
};
