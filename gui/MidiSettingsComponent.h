#pragma once

#include "gui/BasePopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A popup of the footer (design size 900 x 780). Its contents come with its
// own implementation; until then it is an empty popup that the footer shows
// and hides.
class MidiSettingsComponent : public BasePopupComponent
{
public:
    explicit MidiSettingsComponent(Pyrix::juce_ext::AudioApplication* application);
    ~MidiSettingsComponent() override;

    // Reads the preset and global bindings into the two tables again.
    void refreshTables();
};
