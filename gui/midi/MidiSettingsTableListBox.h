#pragma once

#include "gui/midi/MidiSettingsTableCommons.h"

// The table of the host parameters' MIDI bindings: the global ones, or
// those of the current preset. Per row the parameter's name, the message
// (a button that learns a different one), the minimum and maximum the
// message spans (sliders, handed to the handler when a drag ends) and a
// "Remove" button. Command bindings have a table of their own. Message
// thread only.
class MidiSettingsTableListBox : public MidiSettingsTableCommons::BindingsTable
{
public:
    // isGlobal: the global bindings, else the current preset's.
    MidiSettingsTableListBox(Pyrix::juce_ext::AudioApplication* application, bool isGlobal, int designWidth,
                             int designHeight);
    ~MidiSettingsTableListBox() override;

    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

protected:
    void rebuildRows() override;
};
