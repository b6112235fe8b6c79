#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "MIDI Learn" prompt shown while the application waits for a MIDI
// message to bind. Its owner shows it with enterModalState and ends it with
// exitModalState; result 1 means the user cancelled ("Cancel", Escape, or a
// click anywhere else while it is modal). It never runs a modal loop.
class MidiLearnAlertWindow : public juce::AlertWindow
{
public:
    MidiLearnAlertWindow();

    // A click outside the prompt while it is modal cancels it.
    void inputAttemptWhenModal() override;
};
