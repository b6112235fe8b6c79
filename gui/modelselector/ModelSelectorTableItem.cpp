/*
 * Draws one amplifier cell and passes presses on it to the table, which it points to but does not
 * own. The guide image is loaded once, at construction, and paint() draws a faded copy of it. The
 * hover state is not stored: entering and leaving ask for a repaint, and paint() checks where the
 * mouse is.
 */
#include "gui/modelselector/ModelSelectorTableItem.h"

#include "app/RigdeckLookAndFeel.h"
#include "gui/modelselector/ModelSelectorTableListBox.h"
#include "gui/PluginResourceLoader.h"

namespace
{
constexpr int designWidth = 1500;
constexpr int designHeight = 152;
}

ModelSelectorTableItem::ModelSelectorTableItem(ModelSelectorTableListBox* ownerTable, int rowNumber, int column,
                                               int modelIndex)
    : owner(ownerTable), row(rowNumber), columnId(column), model(modelIndex), guideImage(loadGuideImage(modelIndex)),
      resizeHelper(this, designWidth, designHeight)
{
    const auto white = RigdeckLookAndFeel::colourWhite();
    nameLabel.setText(titleOf(model), juce::dontSendNotification);
    nameLabel.setFont(juce::Font(RigdeckLookAndFeel::getInterBoldTypeface()).withHeight(18.0f));
    nameLabel.setJustificationType(juce::Justification::centredLeft);
    nameLabel.setSize(1125, 36);
    // The label itself takes no mouse events, so a press on the text reaches this component's
    // mouseDown. It also keeps the highlight steady, because paint() does not count the mouse as
    // over the cell when a child has it.
    nameLabel.setInterceptsMouseClicks(false, true);
    nameLabel.setColour(juce::Label::textColourId, white);

    descriptionLabel.setText(ModelSelectorTableListBox::getModelDescription(model), juce::dontSendNotification);
    descriptionLabel.setFont(juce::Font(RigdeckLookAndFeel::getInterRegularTypeface()).withHeight(14.0f));
    descriptionLabel.setJustificationType(juce::Justification::topLeft);
    descriptionLabel.setSize(1109, 92);
    descriptionLabel.setInterceptsMouseClicks(false, true);
    descriptionLabel.setColour(juce::Label::textColourId, white);

    addAndMakeVisible(nameLabel);
    addAndMakeVisible(descriptionLabel);
    // Triggers resized(), so the labels are set up and added before this.
    setSize(designWidth, designHeight);
}

ModelSelectorTableItem::~ModelSelectorTableItem() = default;

juce::String ModelSelectorTableItem::titleOf(int model)
{
    if (model < 0 || model > 5)
        return {};
    return "Amp " + juce::String(model + 1);
}

juce::Image ModelSelectorTableItem::loadGuideImage(int model)
{
    if (model < 0 || model > 5)
        return {};
    // The title has a space and the file name has none: model 2 loads "Amp3Guide.png" with the
    // title "Amp 3".
    return PluginResourceLoader::loadImage(titleOf(model), "Amp" + juce::String(model + 1) + "Guide.png");
}

void ModelSelectorTableItem::resized()
{
    resizeHelper.placeComponent(&nameLabel, 945, 60);
    resizeHelper.placeComponent(&descriptionLabel, 936, 122);
    resizeHelper.applyScaledFont(nameLabel, 27.0f);
    resizeHelper.applyScaledFont(descriptionLabel, 24.0f);
}

void ModelSelectorTableItem::paint(juce::Graphics& g)
{
    // False leaves child components out of the test, which works because the labels let the mouse
    // through.
    const bool hover = isMouseOver(false);
    auto& lookAndFeel = RigdeckLookAndFeel::getInstance();
    const auto background = hover ? lookAndFeel.findColour(juce::TextButton::buttonColourId)
                                        .overlaidWith(RigdeckLookAndFeel::colourDarkGrey().withMultipliedAlpha(0.75f))
                                  : RigdeckLookAndFeel::colourCharcoal();
    g.fillAll(background);
    // Without an image the cell is just its background and labels; the line along the bottom is
    // left out too.
    if (!guideImage.isValid())
        return;
    // A copy faded on its own: the stored image never changes, so repeated
    // paints do not fade it further.
    auto faded = guideImage.createCopy();
    // Fading works on the alpha channel, so an image without one is converted first.
    if (!faded.hasAlphaChannel())
        faded = faded.convertedToFormat(juce::Image::ARGB);
    // Full strength under the mouse, otherwise 80 percent: an opaque pixel goes from alpha 255 to
    // about 204.
    faded.multiplyAllAlphas(hover ? 1.0f : 0.8f);
    // The placement keeps the image's proportions and fits it into the cell from the top left
    // corner.
    g.drawImage(faded, getLocalBounds().toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop,
                false);
    g.setColour(RigdeckLookAndFeel::colourSlate());
    // The last pixel row inside the cell: y = 151 at a height of 152.
    g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
}

void ModelSelectorTableItem::mouseEnter(const juce::MouseEvent&)
{
    nameLabel.setColour(juce::Label::textColourId, RigdeckLookAndFeel::colourWhite());
    descriptionLabel.setColour(juce::Label::textColourId, RigdeckLookAndFeel::colourWhite());
    // Needed for the highlight to appear, since paint() picks the background and image strength
    // from the mouse position.
    repaint();
}

void ModelSelectorTableItem::mouseExit(const juce::MouseEvent&)
{
    nameLabel.setColour(juce::Label::textColourId, RigdeckLookAndFeel::colourWhite());
    descriptionLabel.setColour(juce::Label::textColourId, RigdeckLookAndFeel::colourWhite());
    repaint();
}

void ModelSelectorTableItem::mouseDown(const juce::MouseEvent& e)
{
    // This component covers the cell, so the table would not see the press by itself. cellClicked
    // announces the choice with an asynchronous change message, so the overlay closes after this
    // handler has returned.
    if (owner != nullptr)
        owner->cellClicked(row, columnId, e);
}
