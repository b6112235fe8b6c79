#pragma once

#include "framework/MidiLearnListener.h"
#include "framework/MidiLearnRequest.h"
#include "framework/MidiLearnTarget.h"
#include "gui/widgets/ConfigurableControl.h"

#include <functional>

// A control that can be bound to a MIDI message: its context menu offers
// "MIDI Learn - Preset" and "MIDI Learn - Global", and choosing one hands a
// request for the control's target to the listener (the application, which
// starts learning in its MIDI-learn handler). Message thread only.
class MidiConfigurableControl : public ConfigurableControl
{
public:
    // Called with each request before the listener; it may change any field
    // (the preset selector puts the current bank and preset into the data).
    using LearnRequestHook = std::function<void(MidiLearnRequest&)>;

    static const juce::String presetLearnItemText; // "MIDI Learn - Preset"
    static const juce::String globalLearnItemText; // "MIDI Learn - Global"

    MidiConfigurableControl();
    ~MidiConfigurableControl() override;

    // The first call adds the two learn items between separators (a leading
    // separator only when the menu already holds items); every call stores
    // the listener, a copy of the target and the hook. Neither the listener
    // nor the hook is owned: the caller keeps both valid while the control
    // exists. A null hook is allowed.
    void configureMidiLearn(MidiLearnListener* listener, const MidiLearnTarget& target,
                            LearnRequestHook* requestHook = nullptr);

    const MidiLearnTarget& getLearnTarget() const { return learnTarget; }
    MidiLearnListener* getLearnListener() const { return learnListener; }

    // What choosing a learn item does: scope 0 binds in the preset's table,
    // scope 1 in the global table. Nothing without a listener.
    void requestMidiLearn(int scope);

protected:
    MidiLearnTarget learnTarget;
    MidiLearnListener* learnListener = nullptr;
    LearnRequestHook* learnRequestHook = nullptr;

private:
    // The learn items go in once, even when the first call had no listener.
    bool learnItemsAdded = false;
};
