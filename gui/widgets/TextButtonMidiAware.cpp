/*
 * Splits mouse input by the menu trigger: press and drag are dropped and the release opens the
 * context menu, while the rest goes to JUCE's button, which needs both press and release to click.
 */
#include "gui/widgets/TextButtonMidiAware.h"

TextButtonMidiAware::TextButtonMidiAware(const juce::String& buttonName) : juce::TextButton(buttonName)
{}

TextButtonMidiAware::~TextButtonMidiAware() = default;

void TextButtonMidiAware::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::TextButton::mouseDown(e);
}

void TextButtonMidiAware::mouseDrag(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::TextButton::mouseDrag(e);
}

void TextButtonMidiAware::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    juce::TextButton::mouseUp(e);
}
