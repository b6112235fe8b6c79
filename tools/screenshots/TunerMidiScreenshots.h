#pragma once

#include <juce_core/juce_core.h>

// Draws the tuner view, the mini tuner, the input-level assistant and both
// pages of the MIDI bindings window, each showing a processor in a known
// state, into folder/views/*.png. Returns the number of pictures that could
// not be written.
int writeTunerMidiScreenshots(const juce::File& folder);
