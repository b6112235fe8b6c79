#pragma once

#include "gui/widgets/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle switch drawn from a two-frame strip stretched over the button:
// the bottom frame while (state XOR invertFrames), else the top one. The
// state is the toggle state, or, with framesFollowPress (also reachable as
// momentary), whether the mouse holds the button down, so a latching switch
// can look like a push button. Unless useBoundsHitTest is set only the
// shown frame's opaque pixels take the mouse. Its natural size is one
// frame. MIDI-learnable. Message thread only.
class FilmStripToggleButton : public juce::ToggleButton, public MidiConfigurableControl
{
public:
    FilmStripToggleButton(const juce::Image& strip, bool invertFrames, const juce::String& buttonName,
                          bool useBoundsHitTest);
    ~FilmStripToggleButton() override;

    // The frame (0 top, 1 bottom) shown for a pressed flag.
    int frameFor(bool pressed) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void paintButton(juce::Graphics& g, bool highlighted, bool pressed) override;

    // Off after construction; owners set it right after building the button.
    bool framesFollowPress = false;
    bool& momentary = framesFollowPress;

protected:
    juce::Image strip;
    int frameWidth = 0;
    int frameHeight = 0;
    bool invertFrames = false;
    bool useBoundsHitTest = false;
};
