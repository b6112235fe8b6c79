#pragma once

#include "core/HashMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Pyrix::juce_ext
{
// Lays out the children of a component drawn for a fixed design size: every
// position and size is given in design coordinates and scaled by the ratio of
// the owner's current width to the design width. Each child's size is taken
// from the child the first time it is placed and remembered, so repeated
// layouts never compound their scaling. Roundings go to the nearest integer,
// halves to even.
class ComponentResizeHelper
{
public:
    struct Dimensions
    {
        int32_t width = 0;
        int32_t height = 0;
    };

    // owner is not owned; the design size must not be zero.
    ComponentResizeHelper(juce::Component* owner, int32_t designWidth, int32_t designHeight);

    // Owner width / design width.
    double getScaleFactor() const;

    // Scaled size of the child, centre at the scaled design point (x, y).
    void placeComponent(juce::Component* component, int32_t x, int32_t y);
    // placeComponent with (dx, dy) taken from the centre of the design area.
    void placeComponentCentred(juce::Component* component, int32_t dx, int32_t dy);
    // Only the centre moves to the scaled point; the size stays.
    void setScaledCentre(juce::Component* component, int32_t x, int32_t y);
    // Top left from the owner's width and height ratios separately, size
    // scaled by the width ratio.
    void placeComponentStretched(juce::Component* component, int32_t x, int32_t y);
    // The label's font at height h scaled.
    void applyScaledFont(juce::Label& label, float height);

    int32_t getDesignWidth() const { return designWidth; }
    int32_t getDesignHeight() const { return designHeight; }

    // The nearest integer, halves to the even neighbour (whatever the
    // floating-point rounding mode).
    static int32_t roundHalfToEven(double value);

private:
    Dimensions designSizeOf(juce::Component* component);

    juce::Component* owner;
    int32_t designWidth;
    int32_t designHeight;
    HashMap<const void*, Dimensions> designSizes{16, 0.75f};
};
}
