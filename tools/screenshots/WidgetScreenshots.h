#pragma once

#include <juce_core/juce_core.h>

// Draws every editor widget in each of its states, one sheet per widget,
// into folder/widgets/<Widget>.png. Returns the number of sheets that could
// not be written.
int writeWidgetScreenshots(const juce::File& folder);
