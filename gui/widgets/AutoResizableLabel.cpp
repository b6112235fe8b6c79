/*
 * Recomputes the font height from the label's own height when the ratio is set and again on every
 * resize.
 */
#include "gui/widgets/AutoResizableLabel.h"

AutoResizableLabel::AutoResizableLabel(const juce::String& componentName, const juce::String& labelText)
    : juce::Label(componentName, labelText)
{}

void AutoResizableLabel::setFontWithHeightRatio(const juce::Font& font, float ratio)
{
    heightRatio = ratio;
    setFont(font.withHeight(static_cast<float>(getHeight()) * ratio));
}

void AutoResizableLabel::resized()
{
    // A height of 40 with a ratio of 0.5 gives 20.
    setFont(getFont().withHeight(static_cast<float>(getHeight()) * heightRatio));
    juce::Label::resized();
}
