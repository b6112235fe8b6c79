/*
 * Keeps a press with the menu trigger away from JUCE's button: mouseDown and mouseDrag swallow it,
 * and mouseUp opens the menu instead. Other presses go on to the base class. Painting runs the
 * ordinary button first and then lays the icon on top, placed by iconArea from the current size.
 */
#include "gui/widgets/IconButton.h"

IconButton::IconButton(const juce::Image& iconImage, float scale, const juce::String& buttonName)
    : juce::TextButton(buttonName), icon(iconImage), iconScale(scale)
{
    setSize(icon.isValid() ? icon.getWidth() : 0, icon.isValid() ? icon.getHeight() : 0);
}

IconButton::~IconButton() = default;

juce::Rectangle<float> IconButton::iconArea(int width, int height, float scale)
{
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // A 40 x 20 button at scale 0.5 gives {10, 5, 20, 10}: half the size, with equal margins on
    // opposite sides.
    return {w * 0.5f - w * scale * 0.5f, h * 0.5f - h * scale * 0.5f, w * scale, h * scale};
}

void IconButton::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::TextButton::mouseDown(e);
}

void IconButton::mouseDrag(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::TextButton::mouseDrag(e);
}

void IconButton::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    juce::TextButton::mouseUp(e);
}

void IconButton::paint(juce::Graphics& g)
{
    juce::Button::paint(g);
    if (icon.isValid())
        g.drawImage(icon, iconArea(getWidth(), getHeight(), iconScale), juce::RectanglePlacement::centred, false);
}
