/*
 * Scales children from design coordinates to the owner's current size, rounding to whole pixels.
 * Design sizes are cached at the first placement, so a child must still have its unscaled size at
 * that moment.
 */
#include "framework/juce_ext/ComponentResizeHelper.h"

#include <cmath>

namespace Pyrix::juce_ext
{
ComponentResizeHelper::ComponentResizeHelper(juce::Component* owner_, int32_t designWidth_, int32_t designHeight_)
    : owner(owner_), designWidth(designWidth_), designHeight(designHeight_)
{}

double ComponentResizeHelper::getScaleFactor() const
{
    // Width alone decides: a design width of 800 in an owner 1200 wide gives 1.5, whatever the
    // height.
    return static_cast<double>(owner->getWidth()) / static_cast<double>(designWidth);
}

int32_t ComponentResizeHelper::roundHalfToEven(double value)
{
    // floor keeps the fraction between 0 and 1 for negative values too: 2.5 gives 2, 3.5 gives 4
    // and -2.5 gives -2.
    const double below = std::floor(value);
    const double fraction = value - below;
    double result = below;
    if (fraction > 0.5)
        result = below + 1.0;
    else if (fraction == 0.5)
        result = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    return static_cast<int32_t>(result);
}

ComponentResizeHelper::Dimensions ComponentResizeHelper::designSizeOf(juce::Component* component)
{
    // Once stored, the entry wins over the child's present size, which is already scaled by then.
    if (const auto* entry = designSizes.findEntry(component))
        return entry->value;
    const Dimensions size{component->getWidth(), component->getHeight()};
    designSizes.set(component, size);
    return size;
}

void ComponentResizeHelper::placeComponent(juce::Component* component, int32_t x, int32_t y)
{
    const double scale = getScaleFactor();
    const Dimensions size = designSizeOf(component);
    // The size goes first, because setCentrePosition works out the top left from the current size.
    component->setSize(roundHalfToEven(scale * size.width), roundHalfToEven(scale * size.height));
    component->setCentrePosition(roundHalfToEven(scale * x), roundHalfToEven(scale * y));
}

void ComponentResizeHelper::placeComponentCentred(juce::Component* component, int32_t dx, int32_t dy)
{
    placeComponent(component, dx + designWidth / 2, dy + designHeight / 2);
}

void ComponentResizeHelper::setScaledCentre(juce::Component* component, int32_t x, int32_t y)
{
    const double scale = getScaleFactor();
    component->setCentrePosition(roundHalfToEven(scale * x), roundHalfToEven(scale * y));
}

void ComponentResizeHelper::placeComponentStretched(juce::Component* component, int32_t x, int32_t y)
{
    const double scale = getScaleFactor();
    const Dimensions size = designSizeOf(component);
    // Multiplied before dividing to keep precision, and truncated, not rounded: 101 * 1200 / 800
    // gives 151.
    const int32_t left = (x * owner->getWidth()) / designWidth;
    const int32_t top = (y * owner->getHeight()) / designHeight;
    component->setBounds(left, top, roundHalfToEven(scale * size.width), roundHalfToEven(scale * size.height));
}

void ComponentResizeHelper::applyScaledFont(juce::Label& label, float height)
{
    label.setFont(label.getFont().withHeight(static_cast<float>(height * getScaleFactor())));
}
}
