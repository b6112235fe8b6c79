/*
 * Free functions through which the panels read, write and MIDI-map host parameters by index and
 * draw their background picture. An index without a parameter reads as 0 and ignores writes.
 */
#include "gui/panels/PanelSupport.h"

namespace PanelSupport
{
float parameterValue(Pyrix::juce_ext::AudioApplication& application, int index)
{
    if (auto* parameter = application.getHostParameter(index))
        return parameter->getValue();
    return 0.0f;
}

MidiLearnTarget parameterTarget(int index)
{
    MidiLearnTarget target;
    target.target = index;
    target.minimum = 0.0f;
    target.maximum = 1.0f;
    target.tap = false;
    return target;
}

void setParameterInGesture(Pyrix::juce_ext::AudioApplication& application, int index, float value)
{
    if (auto* parameter = application.getHostParameter(index))
    {
        // The begin and end calls bracket the write, so the host can take it as one finished edit
        // when it records automation.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }
}

void drawStretched(juce::Graphics& g, const juce::Image& image, int width, int height)
{
    if (!image.isValid())
        return;
    g.drawImage(image, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                juce::RectanglePlacement::stretchToFit, false);
}
}
