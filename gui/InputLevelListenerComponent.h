#pragma once

#include "gui/BasePopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A popup of the footer (design size 798 x 360). Its contents come with its
// own implementation; until then it is an empty popup that the footer shows
// and hides.
class InputLevelListenerComponent : public BasePopupComponent
{
public:
    explicit InputLevelListenerComponent(Pyrix::juce_ext::AudioApplication* application);
    ~InputLevelListenerComponent() override;
};
