#pragma once

#include "gui/widgets/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A toggling button drawn from a two-frame strip (top half off, bottom half
// on) over the look-and-feel's text button, fitted into iconScale x its
// size, centred. Every ordinary click flips its toggle state. Its natural
// size is one frame. MIDI-learnable. Message thread only.
class FilmStripIconButton : public juce::TextButton, public MidiConfigurableControl
{
public:
    FilmStripIconButton(const juce::Image& strip, float iconScale, const juce::String& buttonName);
    ~FilmStripIconButton() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

protected:
    juce::Image strip;
    float iconScale = 1.0f;
};
