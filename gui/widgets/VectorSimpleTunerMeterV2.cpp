/*
 * Snaps each incoming value to a step and works out the geometry afresh from the current size and
 * shownValue. paint and isInTune share getDiscArea and getRingArea, so the colour is decided on
 * the same squares that are drawn.
 */
#include "gui/widgets/VectorSimpleTunerMeterV2.h"

const juce::Colour VectorSimpleTunerMeterV2::inTuneColour(0xFF32CD32);

// At least one step is assumed, so a numSteps of 0 or less cannot divide by zero. 20 steps give an
// interval of 0.05.
VectorSimpleTunerMeterV2::VectorSimpleTunerMeterV2(const juce::Colour& indicator, int numSteps,
                                                   const juce::String& componentName)
    : juce::Component(componentName), indicatorColour(indicator),
      stepRange(0.0f, 1.0f, 1.0f / static_cast<float>(juce::jmax(1, numSteps)), 1.0f, false)
{
    setOpaque(false);
}

void VectorSimpleTunerMeterV2::setValue(float value)
{
    rawValue = value;
    // With 20 steps, 0.49 and 0.52 both snap to 0.5, so going from one to the other repaints
    // nothing.
    auto q = stepRange.snapToLegalValue(value);
    q = q <= 0.0f ? 0.0f : (q >= 1.0f ? 1.0f : q);
    if (q != shownValue)
    {
        shownValue = q;
        ++repaintRequests;
        repaint();
    }
}

juce::Rectangle<float> VectorSimpleTunerMeterV2::getDiscArea() const
{
    const auto W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float D = 0.95f * H, R = D * 0.5f, top = H * 0.5f - R;
    const float half = static_cast<float>(getHeight() / 2);
    auto centre = W * shownValue;
    // The centre stays half a height away from both ends, which keeps the disc inside the bar. At
    // 200 x 20, a value of 0 moves the centre from 0 to 10, and the disc, 19 wide, starts at 0.5.
    centre = juce::jmin(centre, static_cast<float>(getWidth()) - half);
    centre = juce::jmax(centre, half);
    return {centre - R, top, D, D};
}

juce::Rectangle<float> VectorSimpleTunerMeterV2::getRingArea() const
{
    const auto W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float D = 0.95f * H, R = D * 0.5f, top = H * 0.5f - R;
    return {W * 0.5f - R, top, D, D};
}

bool VectorSimpleTunerMeterV2::isInTune() const
{
    const auto disc = getDiscArea(), ring = getRingArea();
    const float D = disc.getWidth();
    // Equal squares overlap when their left edges are less than one diameter apart. For a value of
    // 0.54 and a height of 20, a width of 400 puts them 16 apart, under 19; a width of 600 puts
    // them 24 apart, so the disc is not in tune there.
    const bool overlap = disc.getX() - ring.getX() < D && ring.getX() - disc.getX() < D;
    const double v = shownValue;
    return D > 0.0f && overlap && v > 0.45 && v < 0.55;
}

void VectorSimpleTunerMeterV2::paint(juce::Graphics& g)
{
    const auto W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(0.0f, 0.0f, W, H, H);
    g.setColour(outlineColour);
    g.drawRect(0.0f, 0.0f, W, H, 1.0f);
    const auto disc = getDiscArea();
    g.setColour(isInTune() ? inTuneColour : indicatorColour);
    g.fillEllipse(disc);
    g.setColour(juce::Colour(0xFFFFFFFF));
    g.drawEllipse(getRingArea(), 1.0f);
}
