/*
 * Gives the small tuner's base editor its component name and its design size.
 */
#include "gui/TunerMiniComponent.h"

TunerMiniComponent::TunerMiniComponent(Pyrix::juce_ext::AudioApplication* application)
    : Pyrix::juce_ext::AudioApplicationEditor(application, "TunerMiniView")
{
    setDesignSize(72, 104);
}

TunerMiniComponent::~TunerMiniComponent() = default;
