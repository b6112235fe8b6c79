#pragma once

#include <juce_core/juce_core.h>

// Draws the amplifier view's six panels as the editor shows them, each at
// its parameters' defaults and with every amplifier control at its maximum,
// and the model selector, into folder/amp/. Returns the number of pictures
// that could not be written.
int writeAmpScreenshots(const juce::File& folder);
