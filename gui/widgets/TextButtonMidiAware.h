#pragma once

#include "gui/widgets/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A text button with the MIDI-learn context menu (the tap-tempo buttons).
// A press with the menu trigger never clicks it. Message thread only.
class TextButtonMidiAware : public juce::TextButton, public MidiConfigurableControl
{
public:
    explicit TextButtonMidiAware(const juce::String& buttonName);
    ~TextButtonMidiAware() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
};
