#include "app/RigdeckLookAndFeelDocumentWindowButton.h"

RigdeckLookAndFeelDocumentWindowButton::RigdeckLookAndFeelDocumentWindowButton(const juce::String& name,
                                                                               juce::Colour glyph,
                                                                               juce::Colour highlight,
                                                                               const juce::Path& normal,
                                                                               const juce::Path& toggled)
    : juce::Button(name), glyphColour(glyph), highlightColour(highlight), normalShape(normal), toggledShape(toggled)
{}

void RigdeckLookAndFeelDocumentWindowButton::paintButton(juce::Graphics& g, bool isHighlighted, bool isDown)
{
    auto background = juce::Colours::grey;
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*>(&window->getLookAndFeel()))
            background = v4->getCurrentColourScheme().getUIColour(juce::LookAndFeel_V4::ColourScheme::widgetBackground);

    g.fillAll(background);

    auto highlight = highlightColour;
    if (!isEnabled() || isDown)
        highlight = highlight.withAlpha(0.6f);
    if (isHighlighted)
    {
        g.setColour(highlight);
        g.fillAll();
    }

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto h = static_cast<float>(getHeight());
    auto target = juce::Rectangle<float>(h, h).withCentre(getLocalBounds().toFloat().getCentre()).reduced(h * 0.3f);
    g.setColour(glyphColour);
    g.fillPath(shape, shape.getTransformToScaleToFit(target, true));
}
