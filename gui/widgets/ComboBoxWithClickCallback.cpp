/*
 * Diverts mouse events that match the menu trigger to the context menu, and passes the rest to the
 * combo box.
 */
#include "gui/widgets/ComboBoxWithClickCallback.h"

ComboBoxWithClickCallback::ComboBoxWithClickCallback(const juce::String& componentName) : juce::ComboBox(componentName)
{}

ComboBoxWithClickCallback::~ComboBoxWithClickCallback() = default;

void ComboBoxWithClickCallback::mouseDown(const juce::MouseEvent& e)
{
    // Dropping the press keeps the list from opening; the release shows the context menu instead.
    if (isMenuTrigger(e.mods))
        return;
    juce::ComboBox::mouseDown(e);
}

void ComboBoxWithClickCallback::mouseDrag(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::ComboBox::mouseDrag(e);
}

void ComboBoxWithClickCallback::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    juce::ComboBox::mouseUp(e);
}

void ComboBoxWithClickCallback::showPopup()
{
    // Calling an empty std::function would throw, so the callback stays optional.
    if (clickCallback)
        clickCallback();
    juce::ComboBox::showPopup();
}
