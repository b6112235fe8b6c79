#pragma once

#include <juce_graphics/juce_graphics.h>

// Each frame of a film strip carries its own index in the low bits of the
// colour of its centre pixel (an opaque pixel of the knob cap or button
// body, where the change of at most 15 levels in one pixel cannot be seen).
// Tests read the index back from a decoded strip.
namespace Artwork::FrameTag
{
// Writes the index (0..255) into frame `frame` of the strip; the centre pixel
// is made opaque.
void write(juce::Image& strip, int frame, int frameHeight);
// The index stored in that frame, or -1 when the pixel carries none.
int read(const juce::Image& strip, int frame, int frameHeight);
}
