#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/panels/CabinetLegacyComponent.h"

// The cabinet view: hosts the cabinet panel over its whole 1600 x 900 design
// area and ticks it. It paints nothing itself. Message thread only.
class CabViewComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    CabViewComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~CabViewComponent() override;

    void refreshFromProcessor() override;
    void layoutComponents() override;

    // The application the view shows; not owned.
    Pyrix::juce_ext::AudioApplication* application;
    CabinetLegacyComponent cabinetPanel;
};
