/*
 * Packs a frame number into the low four bits of a centre pixel's three channels and gets it back,
 * with both directions sharing one pixel position and one check formula.
 */
#include "FrameTag.h"

namespace Artwork::FrameTag
{
namespace
{
constexpr int check(int index)
{
    // Frame 18 (0x12) stores 2 in red, 1 in green and (18 * 7 + 5) & 15 = 3 in blue.
    return (index * 7 + 5) & 0x0F;
}

juce::Point<int> centreOf(const juce::Image& strip, int frame, int frameHeight)
{
    return {strip.getWidth() / 2, frame * frameHeight + frameHeight / 2};
}
}

void write(juce::Image& strip, int frame, int frameHeight)
{
    const auto at = centreOf(strip, frame, frameHeight);
    const auto c = strip.getPixelAt(at.x, at.y);
    const auto r = static_cast<juce::uint8>((c.getRed() & 0xF0) | (frame & 0x0F));
    const auto g = static_cast<juce::uint8>((c.getGreen() & 0xF0) | ((frame >> 4) & 0x0F));
    const auto b = static_cast<juce::uint8>((c.getBlue() & 0xF0) | check(frame));
    strip.setPixelAt(at.x, at.y, juce::Colour(r, g, b));
}

int read(const juce::Image& strip, int frame, int frameHeight)
{
    const auto at = centreOf(strip, frame, frameHeight);
    const auto c = strip.getPixelAt(at.x, at.y);
    if (c.getAlpha() != 255)
        return -1;
    const int index = (c.getRed() & 0x0F) | ((c.getGreen() & 0x0F) << 4);
    return (c.getBlue() & 0x0F) == check(index) ? index : -1;
}
}
