/*
 * Builds an empty popup named TunerView and fixes its design size.
 */
#include "gui/TunerComponent.h"

TunerComponent::TunerComponent(Pyrix::juce_ext::AudioApplication* application)
    : BasePopupComponent(application, "TunerView")
{
    setDesignSize(1000, 331);
}

TunerComponent::~TunerComponent() = default;

