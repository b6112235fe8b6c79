#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal tuning indicator: a disc that moves along a pill-shaped bar,
// a white ring marking the centre, the disc turning lime green while the
// value is in tune (strictly between 0.45 and 0.55 with disc and ring
// overlapping). The value (0..1, 0.5 in tune) is quantised to numSteps
// steps; the meter repaints only when the step changes. Message thread only.
class VectorSimpleTunerMeterV2 : public juce::Component
{
public:
    VectorSimpleTunerMeterV2(const juce::Colour& indicatorColour, int numSteps, const juce::String& componentName);

    void setValue(float value);
    float getRawValue() const { return rawValue; }
    float getShownValue() const { return shownValue; }
    // How often setValue asked for a repaint.
    int getRepaintRequestCount() const { return repaintRequests; }

    // Stored only; the next repaint shows them.
    void setBackgroundColour(const juce::Colour& colour) { backgroundColour = colour; }
    void setOutlineColour(const juce::Colour& colour) { outlineColour = colour; }

    // The disc's and the ring's squares for the current size and value.
    juce::Rectangle<float> getDiscArea() const;
    juce::Rectangle<float> getRingArea() const;
    bool isInTune() const;

    static const juce::Colour inTuneColour;

    void paint(juce::Graphics& g) override;

private:
    float rawValue = 0.0f;
    float shownValue = 0.0f;
    juce::Colour indicatorColour;
    juce::Colour outlineColour{0xFFFFFFFF};
    juce::Colour backgroundColour{0xFF000000};
    juce::NormalisableRange<float> stepRange;
    int repaintRequests = 0;
};
