#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes the image as a PNG file, in place of any file of that name, making
// its folder first. False when the file could not be written.
bool writePng(const juce::Image& image, const juce::File& file);
