#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/panels/DelayComponent.h"
#include "gui/panels/ReverbComponent.h"
#include "gui/panels/ScreamerComponent.h"

// The view of the three effect pedals side by side on the shadow
// background: overdrive, delay, reverb (the reverb on top where they
// overlap). Design size 1600 x 900. Message thread only.
class PedalsViewComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    PedalsViewComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~PedalsViewComponent() override;

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;

    // The application the view shows; not owned.
    Pyrix::juce_ext::AudioApplication* application;
    ScreamerComponent screamerPanel;
    DelayComponent delayPanel;
    ReverbComponent reverbPanel;
};
