#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/modelselector/ModelSelectorTableListBox.h"
#include "gui/widgets/ComboBoxWithClickCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Pyrix::juce_ext
{
class AudioApplication;
}

// The overlay in which the user picks one of the six amplifier models: the
// model list and a hidden combo box whose pop-up lists the six models (the
// right-arrow key opens it). A choice sets "Amp Model" (and both internal
// cabinets while they follow the amplifier); then the overlay closes. It
// also closes on Escape, on a click outside it and on a click on the list's
// background. Closing always leaves the modal state, hides the overlay and
// sends one change message. Its owner opens it; it never opens itself.
// Message thread only.
class ModelSelectorComponent : public Pyrix::juce_ext::AudioApplicationEditor,
                               public juce::ChangeListener,
                               public juce::ChangeBroadcaster,
                               public juce::KeyListener
{
public:
    ModelSelectorComponent(Pyrix::juce_ext::AudioApplication* application, int numColumns);
    ~ModelSelectorComponent() override;

    void paint(juce::Graphics& g) override;
    void inputAttemptWhenModal() override;
    void layoutComponents() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    // The combo's click callback: "Amp 1" .. "Amp 6" with the ids 1000 ..
    // 1005, rebuilt each time its pop-up opens.
    void fillModelCombo();

    ComboBoxWithClickCallback& getModelCombo() { return modelCombo; }
    ModelSelectorTableListBox& getModelList() { return modelList; }

private:
    void close();

    Pyrix::juce_ext::AudioApplication* application;
    int numColumns;
    ComboBoxWithClickCallback modelCombo;
    ModelSelectorTableListBox modelList;
    // The component the key listener was registered on.
    juce::Component::SafePointer<juce::Component> keySource;
};
