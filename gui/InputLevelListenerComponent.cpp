/*
 * Gives a popup its component name and design size; everything else comes from BasePopupComponent.
 */
#include "gui/InputLevelListenerComponent.h"

InputLevelListenerComponent::InputLevelListenerComponent(Pyrix::juce_ext::AudioApplication* application)
    : BasePopupComponent(application, "InputLevelListenerView")
{
    setDesignSize(798, 360);
}

InputLevelListenerComponent::~InputLevelListenerComponent() = default;

