#pragma once

#include "gui/widgets/FilmStripKnob.h"

// A switch of several positions drawn from a film strip, one frame per
// position. Each click moves it to the next position (after the last, the
// first); the value is the middle of that position's share of 0..1. Drags
// and double clicks do nothing. Message thread only.
class FilmStripMultiStateButton : public FilmStripKnob
{
public:
    FilmStripMultiStateButton(const juce::Image& strip, int numStates, bool reverseFrames,
                              const juce::String& componentName, bool hitWholeArea);

    // The position of the current value (value x states, the value 1 being
    // the last position).
    int getState() const;
    // The value that stands for a position.
    static float valueForState(int state, int numStates);

    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
};
