/*
 * Passes each refresh on to three pedal panels as a tick and lays them out in one row. The row
 * sits at half the design height, with a fixed x for each pedal. The background is painted by the
 * view itself, so it lies behind the pedals, which are its children.
 */
#include "gui/views/PedalsViewComponent.h"

#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"

PedalsViewComponent::PedalsViewComponent(Pyrix::juce_ext::AudioApplication* application_,
                                         const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_),
      screamerPanel(application_, "Screamer Pedal"), delayPanel(application_, "Delay Pedal"),
      reverbPanel(application_, "Reverb Pedal")
{
    // Later children are stacked in front, so this order decides which pedal covers its neighbour.
    addAndMakeVisible(screamerPanel);
    addAndMakeVisible(delayPanel);
    addAndMakeVisible(reverbPanel);
    setDesignSize(1600, 900);
}

PedalsViewComponent::~PedalsViewComponent() = default;

void PedalsViewComponent::refreshFromProcessor()
{
    screamerPanel.tick(false);
    delayPanel.tick(false);
    reverbPanel.tick(false);
}

void PedalsViewComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int y = helper->getDesignHeight() / 2;
    // These x positions are written for a design width of 1600 and, unlike y, do not follow the
    // helper.
    helper->placeComponent(&screamerPanel, 267, y);
    helper->placeComponent(&delayPanel, 800, y);
    helper->placeComponent(&reverbPanel, 1334, y);
}

void PedalsViewComponent::paint(juce::Graphics& g)
{
    PanelSupport::drawStretched(g, PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), getWidth(),
                                getHeight());
}
