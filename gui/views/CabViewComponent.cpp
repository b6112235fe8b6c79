/*
 * Passes each refresh on to its single cabinet panel as a tick, and places that panel using half
 * the design width and height.
 */
#include "gui/views/CabViewComponent.h"

CabViewComponent::CabViewComponent(Pyrix::juce_ext::AudioApplication* application_, const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_),
      cabinetPanel(application_, "CabinetLegacyComponent")
{
    addAndMakeVisible(cabinetPanel);
    setDesignSize(1600, 900);
}

CabViewComponent::~CabViewComponent() = default;

void CabViewComponent::refreshFromProcessor()
{
    cabinetPanel.tick(false);
}

void CabViewComponent::layoutComponents()
{
    // Without a helper the panel keeps its current bounds.
    if (auto* helper = getResizeHelper())
        helper->placeComponent(&cabinetPanel, helper->getDesignWidth() / 2, helper->getDesignHeight() / 2);
}
