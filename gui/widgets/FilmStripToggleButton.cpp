/*
 * Shows one of two stacked frames and, by default, accepts the mouse only where that frame has
 * visible pixels. Both paintButton and hitTest choose the frame through frameFor, so the clickable
 * shape follows the picture. Menu trigger clicks are held back from the toggle button and open the
 * context menu on release.
 */
#include "gui/widgets/FilmStripToggleButton.h"

FilmStripToggleButton::FilmStripToggleButton(const juce::Image& stripImage, bool invert, const juce::String& buttonName,
                                             bool boundsHitTest)
    : juce::ToggleButton(buttonName), strip(stripImage), frameWidth(stripImage.isValid() ? stripImage.getWidth() : 0),
      frameHeight(stripImage.isValid() ? stripImage.getHeight() / 2 : 0), invertFrames(invert),
      useBoundsHitTest(boundsHitTest)
{
    setSize(frameWidth, frameHeight);
}

FilmStripToggleButton::~FilmStripToggleButton() = default;

int FilmStripToggleButton::frameFor(bool pressed) const
{
    // The pressed argument has no effect unless framesFollowPress is set.
    const bool state = framesFollowPress ? pressed : getToggleState();
    // Comparing two bools with != is an exclusive or: state on gives frame 1, but frame 0 when
    // inverted.
    return (state != invertFrames) ? 1 : 0;
}

void FilmStripToggleButton::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::ToggleButton::mouseDown(e);
}

void FilmStripToggleButton::mouseDrag(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::ToggleButton::mouseDrag(e);
}

void FilmStripToggleButton::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    juce::ToggleButton::mouseUp(e);
}

void FilmStripToggleButton::paintButton(juce::Graphics& g, bool, bool pressed)
{
    if (!strip.isValid() || frameHeight <= 0)
        return;
    // In a strip 120 high each frame is 60 high, so frame 1 is read from row 60.
    g.drawImage(strip, 0, 0, getWidth(), getHeight(), 0, frameFor(pressed) * frameHeight, frameWidth, frameHeight,
                false);
}

bool FilmStripToggleButton::hitTest(int x, int y)
{
    if (useBoundsHitTest)
        return juce::ToggleButton::hitTest(x, y);
    if (!strip.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return false;
    // On a button 60 wide with a 30-pixel frame, x = 40 maps to column 20.
    const auto px =
        static_cast<int>(static_cast<float>(frameWidth) / static_cast<float>(getWidth()) * static_cast<float>(x));
    // isDown() stands in for the pressed flag that painting receives, so both settle on the same
    // frame.
    const auto py =
        frameFor(isDown()) * frameHeight +
        static_cast<int>(static_cast<float>(frameHeight) / static_cast<float>(getHeight()) * static_cast<float>(y));
    // The range checks come before the pixel read, and a fully transparent pixel refuses the hit.
    return px >= 0 && px < frameWidth && py >= 0 && py < strip.getHeight() && strip.getPixelAt(px, py).getAlpha() > 0;
}
