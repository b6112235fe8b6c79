#pragma once

#include "gui/widgets/SliderMidiAware.h"

// A rotary knob drawn from one frame of a vertical film strip (all its
// positions stacked from top to bottom), rescaled to its current size. Its
// natural size is one frame. Mouse hits count only on the shown frame's
// opaque pixels unless hitWholeArea is set. Message thread only.
class FilmStripKnob : public SliderMidiAware
{
public:
    FilmStripKnob(const juce::Image& strip, int numFrames, bool reverseFrames, const juce::String& componentName,
                  bool hitWholeArea);
    ~FilmStripKnob() override;

    // The frame shown for the current value: numFrames x the value's
    // position in the range, truncated, at most the last frame; counted
    // from the bottom when the frames are reversed.
    int getFrameIndex() const;

    int getNumFrames() const { return numFrames; }
    int getFrameHeight() const { return frameHeight; }
    const juce::Image& getStrip() const { return strip; }

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    // None of the slider's own layout.
    void resized() override {}

protected:
    juce::Image strip;
    int numFrames = 1;
    int stripWidth = 0;
    int frameHeight = 0;
    bool reverseFrames = false;
    bool hitWholeArea = false;
    juce::Rectangle<int> sourceArea;
};
