#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical bar showing a level between 0 and 1, filled from the bottom,
// drawn with two rectangles. The level is quantised to numSteps steps; a
// change within one step repaints nothing, a change of steps repaints only
// the band between the old and the new level. Message thread only.
class VectorVerticalMeter : public juce::Component
{
public:
    VectorVerticalMeter(const juce::Colour& levelColour, const juce::Colour& emptyColour, int numSteps,
                        const juce::String& componentName);

    virtual void setLevel(float level);

    double getRawLevel() const { return rawLevel; }
    double getShownLevel() const { return shownLevel; }
    // How often setLevel asked for a repaint, and of which area last.
    int getRepaintRequestCount() const { return repaintRequests; }
    juce::Rectangle<int> getLastRepaintArea() const { return lastRepaintArea; }

    void paint(juce::Graphics& g) override;

private:
    double rawLevel = 0.0;
    double shownLevel = 0.0;
    juce::Colour levelColour;
    juce::Colour emptyColour;
    juce::NormalisableRange<double> stepRange;
    int repaintRequests = 0;
    juce::Rectangle<int> lastRepaintArea;
};
