/*
 * Shows a fixed notice as a cell of the model table, made of two labels on a plain background. The
 * constructor sets texts, colours and starting fonts; resized() then places the labels in design
 * coordinates and applies the scaled fonts.
 */
#include "gui/modelselector/ModelSelectorTableDisclaimerItem.h"

#include "app/RigdeckLookAndFeel.h"

namespace
{
constexpr int designWidth = 1500;
constexpr int designHeight = 152;
}

ModelSelectorTableDisclaimerItem::ModelSelectorTableDisclaimerItem(ModelSelectorTableListBox*, int, int)
    : resizeHelper(this, designWidth, designHeight)
{
    const auto white = RigdeckLookAndFeel::colourWhite();
    titleLabel.setText("Disclaimer:", juce::dontSendNotification);
    titleLabel.setFont(juce::Font(RigdeckLookAndFeel::getInterBoldTypeface()).withHeight(18.0f));
    titleLabel.setJustificationType(juce::Justification::bottomLeft);
    titleLabel.setSize(1484, 36);
    // The label lets the mouse through to this component, which has no mouseDown of its own. A
    // press here therefore does not reach the table's cellClicked, unlike one on an amplifier
    // cell.
    titleLabel.setInterceptsMouseClicks(false, false);
    titleLabel.setColour(juce::Label::textColourId, white);

    textLabel.setText(disclaimerText(), juce::dontSendNotification);
    textLabel.setFont(juce::Font(RigdeckLookAndFeel::getInterRegularTypeface()).withHeight(14.0f));
    textLabel.setJustificationType(juce::Justification::topLeft);
    textLabel.setSize(1484, 92);
    textLabel.setInterceptsMouseClicks(false, false);
    textLabel.setColour(juce::Label::textColourId, white);

    addAndMakeVisible(titleLabel);
    addAndMakeVisible(textLabel);
    // Comes last because setSize() calls resized() at once, and that needs both labels ready.
    setSize(designWidth, designHeight);
}

ModelSelectorTableDisclaimerItem::~ModelSelectorTableDisclaimerItem() = default;

juce::String ModelSelectorTableDisclaimerItem::disclaimerText()
{
    return "All names of amps, pedals, cabinets, microphones, and other gear and/or accessory brands are trademarks "
           "owned by their respective manufacturers and are in no way affiliated with Vardeck.\nProduct names are "
           "simply used for the purpose of identifying the hardware that was used as reference when creating the "
           "digital models.";
}

void ModelSelectorTableDisclaimerItem::resized()
{
    // 750 is half the design width of 1500, and both labels share it.
    resizeHelper.placeComponent(&titleLabel, 750, 36);
    resizeHelper.placeComponent(&textLabel, 750, 112);
    resizeHelper.applyScaledFont(titleLabel, 18.0f);
    resizeHelper.applyScaledFont(textLabel, 18.0f);
}

void ModelSelectorTableDisclaimerItem::paint(juce::Graphics& g)
{
    g.fillAll(RigdeckLookAndFeel::colourCharcoal());
}
