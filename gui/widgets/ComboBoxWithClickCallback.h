#pragma once

#include "gui/widgets/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A combo box with the MIDI-learn context menu that runs clickCallback just
// before its popup opens (by a click or from the keyboard), so the owner can
// refill its items at that moment. Message thread only.
class ComboBoxWithClickCallback : public juce::ComboBox, public MidiConfigurableControl
{
public:
    explicit ComboBoxWithClickCallback(const juce::String& componentName);
    ~ComboBoxWithClickCallback() override;

    std::function<void()> clickCallback;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void showPopup() override;
};
