#pragma once

#include "gui/BasePopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A popup of the footer (design size 1000 x 331). Its contents come with its
// own implementation; until then it is an empty popup that the footer shows
// and hides.
class TunerComponent : public BasePopupComponent
{
public:
    explicit TunerComponent(Pyrix::juce_ext::AudioApplication* application);
    ~TunerComponent() override;
};
