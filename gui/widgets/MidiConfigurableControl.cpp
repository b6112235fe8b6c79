/*
 * Adds the two learn items to the context menu and turns a choice into a request.
 * configureMidiLearn stores the listener, the target and the hook; a later choice runs
 * requestMidiLearn, which reads them at that moment, lets the hook edit the request and hands it
 * on.
 */
#include "gui/widgets/MidiConfigurableControl.h"

#include "app/GlobalConstants.h"

const juce::String MidiConfigurableControl::presetLearnItemText("MIDI Learn - Preset");
const juce::String MidiConfigurableControl::globalLearnItemText("MIDI Learn - Global");

MidiConfigurableControl::MidiConfigurableControl()
{
    menuTriggerModifiers = kMenuTriggerModifiers;
    learnTarget.data = kNullVariant;
}

MidiConfigurableControl::~MidiConfigurableControl() = default;

void MidiConfigurableControl::configureMidiLearn(MidiLearnListener* listener, const MidiLearnTarget& target,
                                                 LearnRequestHook* requestHook)
{
    if (!learnItemsAdded)
    {
        learnItemsAdded = true;
        addMenuSeparator();
        // The item captures the control, not the listener or target, so a later configureMidiLearn
        // takes effect without touching the menu.
        addMenuItem(presetLearnItemText, [this] { requestMidiLearn(0); });
        addMenuItem(globalLearnItemText, [this] { requestMidiLearn(1); });
        addMenuSeparator();
    }
    learnListener = listener;
    learnTarget = target;
    learnRequestHook = requestHook;
}

void MidiConfigurableControl::requestMidiLearn(int scope)
{
    if (learnListener == nullptr)
        return;
    MidiLearnRequest request;
    request.scope = scope;
    request.target = learnTarget;
    // The second test matters because calling an empty std::function throws.
    if (learnRequestHook != nullptr && *learnRequestHook)
        (*learnRequestHook)(request);
    learnListener->midiLearnRequested(request);
}
