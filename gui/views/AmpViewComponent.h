#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/modelselector/ModelSelectorComponent.h"
#include "gui/panels/BaseAmpComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Pyrix::juce_ext
{
class AudioApplication;
}

// The editor view of the amplifier: one front panel per model, of which
// exactly the one that "Amp Model" selects is shown, a button with the shown
// model's name above it, and the model selector that the button opens as a
// modal overlay. Design size 1600 x 900. Message thread only.
class AmpViewComponent : public Pyrix::juce_ext::AudioApplicationEditor, public juce::ChangeListener
{
public:
    AmpViewComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~AmpViewComponent() override;

    void refreshFromProcessor() override;
    void layoutComponents() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The panel "Amp Model" selects for a normalised value: trunc(6 v) with
    // 6 folded onto 5; as the amplifier reads it, a value that is not a
    // number counts as 0 and the rest is clamped to 0..1, so the view always
    // shows the panel that plays.
    static int modelIndexFor(float value);

    int getNumPanels() const { return ampPanels.size(); }
    BaseAmpComponent* getPanel(int index) const { return ampPanels[index]; }
    juce::TextButton& getModelButton() { return modelButton; }
    ModelSelectorComponent& getModelSelector() { return modelSelector; }

private:
    Pyrix::juce_ext::AudioApplication* application;
    juce::TextButton modelButton;
    juce::OwnedArray<BaseAmpComponent> ampPanels;
    ModelSelectorComponent modelSelector;
};
