#pragma once

#include "gui/widgets/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A push button that draws an icon over the look-and-feel's text button,
// fitted (aspect kept) into iconScale x its size, centred. Its natural size
// is the icon's. MIDI-learnable through its context menu. Message thread
// only.
class IconButton : public juce::TextButton, public MidiConfigurableControl
{
public:
    IconButton(const juce::Image& icon, float iconScale, const juce::String& buttonName);
    ~IconButton() override;

    // The rectangle the icon (or a strip's frame) is fitted into.
    static juce::Rectangle<float> iconArea(int width, int height, float scale);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

protected:
    juce::Image icon;
    float iconScale = 1.0f;
};
