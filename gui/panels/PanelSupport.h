#pragma once

#include "framework/juce_ext/AudioApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Small helpers shared by the pedal and cabinet panels.
namespace PanelSupport
{
// The host parameter's normalised value, 0 when there is none.
float parameterValue(Pyrix::juce_ext::AudioApplication& application, int index);
// A two-state control is on from 0.5 (a NaN is off).
inline bool isOn(float value)
{
    return value >= 0.5f;
}
// The MIDI-learn target of a control bound to a host parameter.
MidiLearnTarget parameterTarget(int index);
// One complete change gesture setting the parameter.
void setParameterInGesture(Pyrix::juce_ext::AudioApplication& application, int index, float value);
// Draws the image over the whole area (stretched, no alpha fill); nothing
// for a null image.
void drawStretched(juce::Graphics& g, const juce::Image& image, int width, int height);
}
