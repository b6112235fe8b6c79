#pragma once

#include "ArtworkTable.h"

#include <juce_graphics/juce_graphics.h>

// Draws the film strips and icons: knobs, switches, lamps, buttons. Every
// strip is drawn lit from the top left, with transparent corners and an
// opaque centre that carries the frame index (FrameTag).
namespace Artwork::ControlPainter
{
juce::Image paint(const Entry& entry);
// The rotation of a knob's pointer in frame `frame` of `frames`, in radians
// clockwise from straight up: -135 to +135 degrees.
float knobAngle(int frame, int frames);
// One frame of a knob of the given style, drawn at size x size.
void paintKnobFrame(juce::Graphics& g, const juce::String& style, float size, float angle);
}
