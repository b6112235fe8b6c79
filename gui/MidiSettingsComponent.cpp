/*
 * Gives a popup its component name and design size, and leaves the rest to BasePopupComponent.
 */
#include "gui/MidiSettingsComponent.h"

MidiSettingsComponent::MidiSettingsComponent(Pyrix::juce_ext::AudioApplication* application)
    : BasePopupComponent(application, "MidiSettingsView")
{
    setDesignSize(900, 780);
}

MidiSettingsComponent::~MidiSettingsComponent() = default;

void MidiSettingsComponent::refreshTables()
{
}
