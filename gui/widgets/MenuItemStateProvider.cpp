#include "gui/widgets/MenuItemStateProvider.h"

#include "gui/widgets/MidiConfigurableControl.h"

const MenuItemStateProvider& getGlobalOnlyMenuStateProvider()
{
    // A function-local static: constructed once even under concurrent first
    // calls, never destroyed before the controls that point to it.
    static const MenuItemStateProvider provider(
        [](int, const juce::String& text) { return text != MidiConfigurableControl::presetLearnItemText; }, nullptr);
    return provider;
}

const MenuItemStateProvider& getCommandMidiLearnMenuState()
{
    return getGlobalOnlyMenuStateProvider();
}
