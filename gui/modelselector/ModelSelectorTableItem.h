#pragma once

#include "framework/juce_ext/ComponentResizeHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModelSelectorTableListBox;

// One amplifier model in the model selector: its guide image, its name and
// a one-sentence description, highlighted under the mouse; any press on it
// (its labels included) hands the cell to the table, which selects the
// model. Design size 1500 x 152. Message thread only.
class ModelSelectorTableItem : public juce::Component
{
public:
    ModelSelectorTableItem(ModelSelectorTableListBox* owner, int row, int columnId, int model);
    ~ModelSelectorTableItem() override;

    // The guide image of model 0..5 from its amplifier's archive; a null
    // image for another index or a missing entry.
    static juce::Image loadGuideImage(int model);
    // "Amp 1" .. "Amp 6"; empty for another index.
    static juce::String titleOf(int model);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;

    int getRow() const { return row; }
    int getColumnId() const { return columnId; }
    int getModel() const { return model; }
    const juce::Label& getNameLabel() const { return nameLabel; }
    const juce::Label& getDescriptionLabel() const { return descriptionLabel; }
    const juce::Image& getGuideImage() const { return guideImage; }

private:
    ModelSelectorTableListBox* owner;
    int row;
    int columnId;
    int model;
    juce::Image guideImage;
    juce::Label nameLabel;
    juce::Label descriptionLabel;
    Pyrix::juce_ext::ComponentResizeHelper resizeHelper;
};
