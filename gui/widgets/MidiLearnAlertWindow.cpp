/*
 * Sets up the prompt with one button and replaces JUCE's reaction to blocked input, which now ends
 * the modal state with that button's own result.
 */
#include "gui/widgets/MidiLearnAlertWindow.h"

MidiLearnAlertWindow::MidiLearnAlertWindow()
    : juce::AlertWindow("MIDI Learn", "Press or move the MIDI control to bind to this feature",
                        juce::MessageBoxIconType::NoIcon, nullptr)
{
    addButton("Cancel", 1, juce::KeyPress(juce::KeyPress::escapeKey));
    setEscapeKeyCancels(true);
    setAlwaysOnTop(true);
    toFront(true);
}

void MidiLearnAlertWindow::inputAttemptWhenModal()
{
    exitModalState(1);
}
