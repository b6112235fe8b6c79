#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label whose font height is a fixed ratio of its own height, so its text
// scales with the editor. Message thread only.
class AutoResizableLabel : public juce::Label
{
public:
    AutoResizableLabel(const juce::String& componentName, const juce::String& labelText);

    // Keeps the ratio and sets the font to font at the current height x ratio.
    void setFontWithHeightRatio(const juce::Font& font, float ratio);
    float getHeightRatio() const { return heightRatio; }

    void resized() override;

private:
    float heightRatio = 1.0f;
};
