#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A title-bar button of the standalone window: a symbol in glyphColour on
// the window's widget background, filled with highlightColour under the
// mouse. Made only by RigdeckLookAndFeel::createDocumentWindowButton.
class RigdeckLookAndFeelDocumentWindowButton : public juce::Button
{
public:
    RigdeckLookAndFeelDocumentWindowButton(const juce::String& name, juce::Colour glyphColour,
                                           juce::Colour highlightColour, const juce::Path& normalShape,
                                           const juce::Path& toggledShape);

    void paintButton(juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    juce::Colour glyphColour;
    juce::Colour highlightColour;
    juce::Path normalShape;
    juce::Path toggledShape;
};
