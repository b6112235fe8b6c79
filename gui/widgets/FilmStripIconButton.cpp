/*
 * Draws one half of a two-frame image over JUCE's own button painting, picked by the toggle state.
 * The mouse handlers filter out menu trigger clicks, so those open the context menu without
 * flipping that state.
 */
#include "gui/widgets/FilmStripIconButton.h"

#include "gui/widgets/IconButton.h"

FilmStripIconButton::FilmStripIconButton(const juce::Image& stripImage, float scale, const juce::String& buttonName)
    : juce::TextButton(buttonName), strip(stripImage), iconScale(scale)
{
    setClickingTogglesState(true);
    // A valid 40 x 80 strip gives a 40 x 40 button; an invalid one gives an empty size.
    setSize(strip.isValid() ? strip.getWidth() : 0, strip.isValid() ? strip.getHeight() / 2 : 0);
}

FilmStripIconButton::~FilmStripIconButton() = default;

void FilmStripIconButton::mouseDown(const juce::MouseEvent& e)
{
    // The base class never sees the press, so the button does not go down.
    if (isMenuTrigger(e.mods))
        return;
    juce::TextButton::mouseDown(e);
}

void FilmStripIconButton::mouseDrag(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::TextButton::mouseDrag(e);
}

void FilmStripIconButton::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    juce::TextButton::mouseUp(e);
}

void FilmStripIconButton::paint(juce::Graphics& g)
{
    // The base paints first so the icon lands on top, and an invalid strip still leaves a plain
    // button.
    juce::Button::paint(g);
    if (!strip.isValid())
        return;
    const int half = strip.getHeight() / 2;
    if (half <= 0)
        return;
    const auto frame = strip.getClippedImage({0, getToggleState() ? half : 0, strip.getWidth(), half});
    g.drawImage(frame, IconButton::iconArea(getWidth(), getHeight(), iconScale), juce::RectanglePlacement::centred,
                false);
}
