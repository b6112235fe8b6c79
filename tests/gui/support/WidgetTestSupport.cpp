/*
 * Drives components by calling their mouse handlers directly with events built here, so no real
 * pointer or hit test is involved. The drag, click and wheel helpers get their events from
 * mouseEvent, which takes a fresh time from one shared counter for each. The image loaders first
 * point the resource loader at the generated archives.
 */
#include "support/WidgetTestSupport.h"

#include "FrameTag.h"
#include "gui/PluginResourceLoader.h"

#include <cmath>
#include <cstdlib>

namespace PyrixTest
{
namespace
{
juce::Time nextEventTime()
{
    // Distinct, increasing times: the slider drops a wheel event of the same
    // time as the previous one.
    static juce::int64 ms = juce::Time::currentTimeMillis();
    // The counter starts at the clock and then moves one millisecond per event, however fast the
    // events are made.
    return juce::Time(++ms);
}
}

juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> pos, juce::ModifierKeys mods,
                            juce::Point<float> downPos, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The same time serves as event time and press time, so the length of the press reads as zero.
    // The last argument marks the event as dragged once pos has left downPos.
    const auto time = nextEventTime();
    return juce::MouseEvent(source, pos, mods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, time, downPos, time, clicks, pos != downPos);
}

void drag(juce::Component& component, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys buttonAndKeys)
{
    component.mouseDown(mouseEvent(component, from, buttonAndKeys, from));
    const auto distance = from.getDistanceFrom(to);
    // Rounding up keeps a step within 5 pixels: 12 pixels make 3 steps of 4. A drag of no distance
    // still makes one step, so mouseDrag is called at least once.
    const int steps = juce::jmax(1, static_cast<int>(std::ceil(distance / 5.0f)));
    for (int i = 1; i <= steps; ++i)
    {
        // Computed from the start for each step, so rounding does not add up and the last step,
        // with a factor of 1, reaches the end point.
        const auto at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        component.mouseDrag(mouseEvent(component, at, buttonAndKeys, from));
    }
    // JUCE hands a release the modifiers of the press (buttons included).
    component.mouseUp(mouseEvent(component, to, buttonAndKeys, from));
}

void click(juce::Component& component, juce::Point<float> pos, juce::ModifierKeys buttonAndKeys)
{
    component.mouseDown(mouseEvent(component, pos, buttonAndKeys));
    component.mouseUp(mouseEvent(component, pos, buttonAndKeys));
}

void wheel(juce::Component& component, float deltaY)
{
    juce::MouseWheelDetails details{};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    component.mouseWheelMove(mouseEvent(component, component.getLocalBounds().getCentre().toFloat(), {}), details);
}

juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

void useGeneratedArchives()
{
    // The final 1 makes setenv replace a value already in the environment.
    setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
}

juce::Image commonsImage(const char* name)
{
    // Set before each load, so a test can ask for an image without any set-up of its own.
    useGeneratedArchives();
    return PluginResourceLoader::loadCommonsImage(name);
}

juce::Image archiveImage(const char* archive, const char* name)
{
    useGeneratedArchives();
    return PluginResourceLoader::loadImage(archive, name);
}

int shownFrameTag(const juce::Image& shot)
{
    return Artwork::FrameTag::read(shot, 0, shot.getHeight());
}
}
