#pragma once

#include "gui/midi/MidiSettingsTableCommons.h"

// The table of the five commands' MIDI bindings ("Preset - Next",
// "Preset - Previous", "Preset - User selected", "Tuner - Show/Hide",
// "Tap Tempo"): per row the command, the message (a button that learns a
// different one), the bank and preset a "Preset - User selected" binding
// selects, and a "Remove" button. The global table lists a row without a
// message for every command but "Preset - User selected" that has no
// binding. Message thread only.
class MidiSettingsSpecialBindingsTableListBox : public MidiSettingsTableCommons::BindingsTable
{
public:
    MidiSettingsSpecialBindingsTableListBox(Pyrix::juce_ext::AudioApplication* application, bool isGlobal,
                                            int designWidth, int designHeight);
    ~MidiSettingsSpecialBindingsTableListBox() override;

    // The "Content" text of a command's data: "<bank> : <preset>" when the
    // data is an object whose "Bank" and "Preset" are texts, else " -".
    static juce::String contentText(const Pyrix::Variant& data);

    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void sliderDragEnded(juce::Slider*) override {}
    void buttonClicked(juce::Button* button) override;

protected:
    void rebuildRows() override;
};
