#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The small tuner beside the footer's tuner button (design size 72 x 104).
// Its meter and note come with its own implementation; until then it draws
// nothing.
class TunerMiniComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    explicit TunerMiniComponent(Pyrix::juce_ext::AudioApplication* application);
    ~TunerMiniComponent() override;
};
