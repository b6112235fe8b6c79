/*
 * Makes a stepped switch out of the film strip knob, whose drawing and hit test it reuses. A
 * release reads the current position, advances it and stores the new position's value.
 */
#include "gui/widgets/FilmStripMultiStateButton.h"

FilmStripMultiStateButton::FilmStripMultiStateButton(const juce::Image& strip, int numStates, bool reverseFrames,
                                                     const juce::String& componentName, bool hitWholeArea)
    : FilmStripKnob(strip, numStates, reverseFrames, componentName, hitWholeArea)
{}

int FilmStripMultiStateButton::getState() const
{
    // The value is used without normalising, so this relies on a slider range of 0 to 1.
    auto s = static_cast<int>(getValue() * numFrames);
    return juce::jlimit(0, numFrames - 1, s);
}

float FilmStripMultiStateButton::valueForState(int state, int numStates)
{
    // Three states give about 0.167, 0.5 and 0.833, well away from the boundaries where truncation
    // could pick a neighbour.
    const float share = 1.0f / static_cast<float>(numStates);
    return static_cast<float>(state) * share + share * 0.5f;
}

void FilmStripMultiStateButton::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    // With four states, 2 leads to 3 and 3 wraps to 0.
    const int next = getState() + 1 < numFrames ? getState() + 1 : 0;
    // Inside the gesture that the slider's mouse down began; its mouse up
    // ends it.
    setValue(valueForState(next, numFrames), juce::sendNotificationSync);
    juce::Slider::mouseUp(e);
}
