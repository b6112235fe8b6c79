#pragma once

// Helpers of the view and panel tests: the product's application on its
// default program, host parameter access, a recorder of parameter changes
// and gestures, and screenshots into the build's screenshots folder.

#include "app/VDKSonavelXQAudioApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace PyrixTest
{
// The product's application on a bank "Default" holding its default
// program; the resource loader points at the generated archives.
std::unique_ptr<VDKSonavelXQAudioApplication> makeProductApplication();

float hostValue(Pyrix::juce_ext::AudioApplication& application, int index);
// As a host sets it (with notification, outside a gesture).
void setHostValue(Pyrix::juce_ext::AudioApplication& application, int index, float value);

// The centre of what the component draws, in its parent (transform included).
juce::Point<int> visibleCentre(const juce::Component& component);

// Records, per host parameter, the values set and the gesture events.
class ParameterRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterRecorder(Pyrix::juce_ext::AudioApplication& application);
    ~ParameterRecorder() override;

    struct Event
    {
        int index;
        // 'v' value, 'b' gesture begin, 'e' gesture end.
        char kind;
        float value;
    };
    std::vector<Event> events;
    std::vector<float> valuesOf(int index) const;
    int gesturesOf(int index) const;
    void clear() { events.clear(); }

    void parameterValueChanged(int index, float value) override;
    void parameterGestureChanged(int index, bool starting) override;

private:
    Pyrix::juce_ext::AudioApplication& application;
};

// build/screenshots/<name>.png
void writeScreenshot(const juce::Image& image, const juce::String& name);
}
