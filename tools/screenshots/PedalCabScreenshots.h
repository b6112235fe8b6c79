#pragma once

#include <juce_core/juce_core.h>

// Draws the pedals view and the cabinet view in several states, over the
// editor's background, into folder/views/<View>_<State>.png. Returns the
// number of pictures that could not be written.
int writePedalCabScreenshots(const juce::File& folder);
