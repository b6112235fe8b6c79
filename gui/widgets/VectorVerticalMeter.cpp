/*
 * Snaps the level to a step and invalidates just the strip that changes. paint draws from
 * shownLevel alone, as two rectangles meeting at (1 - v) * H, so the strip has to cover that edge
 * for both the old and the new level.
 */
#include "gui/widgets/VectorVerticalMeter.h"

#include <cmath>

VectorVerticalMeter::VectorVerticalMeter(const juce::Colour& level, const juce::Colour& empty, int numSteps,
                                         const juce::String& componentName)
    : juce::Component(componentName), levelColour(level), emptyColour(empty),
      stepRange(0.0, 1.0, 1.0 / static_cast<double>(juce::jmax(1, numSteps)), 1.0, false)
{
    // JUCE does not draw what lies behind an opaque component, so a translucent colour in either
    // role rules the claim out.
    setOpaque(levelColour.getAlpha() == 255 && emptyColour.getAlpha() == 255);
}

void VectorVerticalMeter::setLevel(float level)
{
    rawLevel = level;
    auto q = stepRange.snapToLegalValue(static_cast<double>(level));
    q = q <= 0.0 ? 0.0 : (q >= 1.0 ? 1.0 : q);
    if (q == shownLevel)
        return;
    const double H = getHeight(), W = getWidth();
    const double old = shownLevel;
    const double edge = 1.0 - juce::jmax(q, old);
    // The strip is half a pixel larger at both ends, to take in edges that fall between pixels. At
    // height 100, going from 0.25 to 0.5 gives edge 0.5, top 49.5 and band 26, so it ends at 75.5.
    const double top = H * edge - 0.5;
    const double band = std::abs(q - old) * H + 1.0;
    shownLevel = q;
    const int y0 = juce::roundToInt(top), y1 = juce::roundToInt(top + band);
    const int x1 = juce::roundToInt(W);
    lastRepaintArea = {0, y0, x1, y1 - y0};
    ++repaintRequests;
    repaint(lastRepaintArea);
}

void VectorVerticalMeter::paint(juce::Graphics& g)
{
    const auto v = static_cast<float>(shownLevel);
    const auto W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    if (v <= 0.0f)
    {
        g.fillAll(emptyColour);
        return;
    }
    if (v >= 1.0f)
    {
        g.fillAll(levelColour);
        return;
    }
    g.setColour(emptyColour);
    g.fillRect(0.0f, 0.0f, W, (1.0f - v) * H);
    g.setColour(levelColour);
    g.fillRect(0.0f, (1.0f - v) * H, W, v * H);
}
