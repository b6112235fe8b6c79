#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Surface textures and drawing helpers of the artwork: every texture is made
// from a seeded noise, so the same seed always gives the same pixels.
namespace Artwork::Materials
{
// Inter Bold or Regular at the given height.
juce::Font font(bool bold, float height);

// Text drawn with g's current font and colour. The images are drawn on
// several threads, but JUCE's typefaces, their FreeType faces and the shared
// glyph cache are not made for use from several threads at once: every text
// is drawn under one lock, so each glyph comes out the same whatever the
// number of threads.
void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
              juce::Justification justification);

// Deterministic noise in [0, 1).
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

private:
    uint32_t state;
};

// Fills the area with leather-grain vinyl of the colour, lit from the top
// left (the small bumps catch the light on their upper left side).
void tolex(juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, uint32_t seed, float bump = 1.0f);
// Diagonal twill of lacquered tweed.
void tweed(juce::Image& image, juce::Rectangle<int> area, uint32_t seed);
// Brushed metal with horizontal grain.
void brushedMetal(juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, uint32_t seed);
// Woven speaker-grille cloth: base colour and thread colour.
void grilleCloth(juce::Image& image, juce::Rectangle<int> area, juce::Colour base, juce::Colour thread, uint32_t seed);
// Metal-flake paint of a pedal enclosure.
void flakePaint(juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, uint32_t seed);
// Multiplies the area by a light falling from the top left: brighter there,
// darker at the bottom right.
void lightFromTopLeft(juce::Image& image, juce::Rectangle<int> area, float strength);
// Keeps only the pixels inside the path (others become transparent).
void clipToPath(juce::Image& image, const juce::Path& keep);

// A soft shadow of the path, offset towards the bottom right.
void softShadow(juce::Graphics& g, const juce::Path& path, float offset, float radius, float opacity);
// A slotted screw head.
void screw(juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
// A raised bevel around a rounded rectangle: light edge top left, dark edge
// bottom right.
void bevel(juce::Graphics& g, juce::Rectangle<float> area, float corner, float width);
// Text in a colour with a faint engraved (dark below, light above) edge.
void engravedText(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                  juce::Colour colour, bool darkEdge);
}
