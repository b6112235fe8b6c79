#include "gui/AmpViewComponent.h"

AmpViewComponent::AmpViewComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName)
    : Pyrix::juce_ext::AudioApplicationEditor(application, componentName)
{
    // Clicks between the panels reach nothing behind the view.
    setInterceptsMouseClicks(false, true);
    setDesignSize(1600, 900);
}

AmpViewComponent::~AmpViewComponent() = default;
