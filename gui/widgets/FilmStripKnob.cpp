/*
 * Turns the slider's value into a frame number and draws that frame from a stacked image. Painting
 * and hit testing both use getFrameIndex, so the mouse is tested against the frame on screen. The
 * frame geometry is fixed in the constructor.
 */
#include "gui/widgets/FilmStripKnob.h"

// A frame count below 1 is treated as 1, which avoids a division by zero. sourceArea is built from
// stripWidth and frameHeight, so both must stay declared before it.
FilmStripKnob::FilmStripKnob(const juce::Image& stripImage, int frames, bool reverse, const juce::String& componentName,
                             bool hitAnywhere)
    : SliderMidiAware(juce::Slider::RotaryVerticalDrag, componentName), strip(stripImage),
      numFrames(juce::jmax(1, frames)), stripWidth(stripImage.isValid() ? stripImage.getWidth() : 0),
      frameHeight(stripImage.isValid() ? stripImage.getHeight() / juce::jmax(1, frames) : 0), reverseFrames(reverse),
      hitWholeArea(hitAnywhere), sourceArea(0, 0, stripWidth, frameHeight)
{
    setSize(stripWidth, frameHeight);
}

FilmStripKnob::~FilmStripKnob() = default;

int FilmStripKnob::getFrameIndex() const
{
    const double minimum = getMinimum(), maximum = getMaximum();
    // An empty range counts as position 0 instead of dividing by zero.
    const double p = maximum > minimum ? (getValue() - minimum) / (maximum - minimum) : 0.0;
    // With 100 frames, the middle of the range gives 50, or 49 when reversed; the maximum gives
    // 100 and is limited to 99.
    auto k = static_cast<int>(static_cast<double>(numFrames) * p);
    k = juce::jlimit(0, numFrames - 1, k);
    return reverseFrames ? numFrames - 1 - k : k;
}

void FilmStripKnob::paint(juce::Graphics& g)
{
    if (!strip.isValid() || frameHeight <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto frame = strip.getClippedImage(sourceArea.withY(getFrameIndex() * frameHeight));
    g.drawImageAt(frame.rescaled(getWidth(), getHeight(), juce::Graphics::mediumResamplingQuality), 0, 0, false);
}

bool FilmStripKnob::hitTest(int x, int y)
{
    if (hitWholeArea)
        return juce::Slider::hitTest(x, y);
    if (!strip.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Widget coordinates are scaled back to strip pixels: x = 100 on a knob 128 wide with a
    // 64-pixel strip reads column 50.
    const auto px =
        static_cast<int>(static_cast<float>(stripWidth) / static_cast<float>(getWidth()) * static_cast<float>(x));
    const auto py =
        getFrameIndex() * frameHeight +
        static_cast<int>(static_cast<float>(frameHeight) / static_cast<float>(getHeight()) * static_cast<float>(y));
    return px >= 0 && px < stripWidth && py >= 0 && py < strip.getHeight() && strip.getPixelAt(px, py).getAlpha() > 0;
}
