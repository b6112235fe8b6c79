#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One of the main editor's three full-size views (design size 1600 x 900).
// Its panels come with the view's own implementation; until then it draws
// nothing and only takes its place in the editor.
class CabViewComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    CabViewComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~CabViewComponent() override;
};
