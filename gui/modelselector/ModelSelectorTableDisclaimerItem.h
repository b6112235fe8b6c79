#pragma once

#include "framework/juce_ext/ComponentResizeHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModelSelectorTableListBox;

// The last row of the model selector: the trademark disclaimer. It takes no
// mouse input. Design size 1500 x 152. Message thread only.
class ModelSelectorTableDisclaimerItem : public juce::Component
{
public:
    ModelSelectorTableDisclaimerItem(ModelSelectorTableListBox* owner, int row, int columnId);
    ~ModelSelectorTableDisclaimerItem() override;

    // The two sentences, a line break between them.
    static juce::String disclaimerText();

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::Label& getTitleLabel() const { return titleLabel; }
    const juce::Label& getTextLabel() const { return textLabel; }

private:
    juce::Label titleLabel;
    juce::Label textLabel;
    Pyrix::juce_ext::ComponentResizeHelper resizeHelper;
};
