#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Base of the editor's popup views. A popup lies hidden inside the main
// editor; while it shows it is modal and a translucent black layer (the
// dimmer) covers the outermost editor behind it. The dimmer is added to the
// popup's parent, never to the popup. Message thread only.
class BasePopupComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    // Paints the whole of itself black at alpha 0.5; takes no input.
    class BackgroundDimmer : public juce::Component
    {
    public:
        BackgroundDimmer();
        void paint(juce::Graphics&) override;
    };

    BasePopupComponent(Pyrix::juce_ext::AudioApplication& processor, const juce::String& componentName);
    BasePopupComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~BasePopupComponent() override;

    // Showing: enters the modal state and puts the dimmer, sized to the
    // outermost editor and centred on it, directly behind the popup.
    // Hidden: removes the dimmer and leaves the modal state.
    void onVisibilityChanged() override;

    const BackgroundDimmer& getDimmer() const { return dimmer; }

private:
    BackgroundDimmer dimmer;
};
