#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Decides, just before a control's context menu opens, whether each of its
// top-level items is enabled and ticked. Either predicate may be empty: an
// empty isEnabled leaves items enabled, an empty isTicked leaves them
// unticked. A provider may be shared by many controls.
struct MenuItemStateProvider
{
    using Predicate = std::function<bool(int itemId, const juce::String& itemText)>;

    MenuItemStateProvider() = default;
    MenuItemStateProvider(Predicate enabled, Predicate ticked)
        : isEnabled(std::move(enabled)), isTicked(std::move(ticked))
    {}

    Predicate isEnabled;
    Predicate isTicked;
};

// The one provider of the controls whose bindings are offered globally only
// (the command controls: previous and next preset, the preset selector, tap
// tempo, the tuner button): "MIDI Learn - Preset" is greyed, every other item
// enabled, nothing ticked. Made on first use (safely from any thread), kept
// until the program ends, read-only afterwards.
const MenuItemStateProvider& getGlobalOnlyMenuStateProvider();
// The same provider under the name the command controls' owners use.
const MenuItemStateProvider& getCommandMidiLearnMenuState();
