#pragma once

#include "ArtworkTable.h"

#include <juce_graphics/juce_graphics.h>

// Draws the large pictures: the editor background and view shadow, the six
// amplifier fronts with their channel lamps and guide pictures, the three
// pedal bodies, the two cabinets and the tuner's face. Controls are not part
// of these pictures; the captions, scales and lamp bezels around them are.
namespace Artwork::PanelPainter
{
juce::Image paint(const Entry& entry);
}
