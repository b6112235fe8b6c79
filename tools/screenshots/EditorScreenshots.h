#pragma once

#include <juce_core/juce_core.h>

// Draws the main editor of a fresh processor at its smallest and largest
// sizes, and at full size with each of its three views, into
// folder/editor/*.png. The processor's home and data folders are pointed
// at homeFolder first. Returns the number of images not written.
int writeEditorScreenshots(const juce::File& folder, const juce::File& homeFolder);
