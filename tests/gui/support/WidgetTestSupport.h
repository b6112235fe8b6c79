#pragma once

// Helpers of the widget tests: synthetic mouse events, snapshots, the
// generated strips, and a listener that records MIDI-learn requests.

#include "framework/MidiLearnListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace PyrixTest
{
// A mouse event on the component at pos (local coordinates) with the given
// modifiers (buttons included), pressed at downPos.
juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> pos, juce::ModifierKeys mods,
                            juce::Point<float> downPos, int clicks = 1);
inline juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> pos, juce::ModifierKeys mods)
{
    return mouseEvent(component, pos, mods, pos);
}

// Press at from, drag in steps of at most 5 pixels to to, release there.
void drag(juce::Component& component, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys buttonAndKeys);
// Press and release at pos.
void click(juce::Component& component, juce::Point<float> pos, juce::ModifierKeys buttonAndKeys);
// One wheel step of deltaY with a fresh event time.
void wheel(juce::Component& component, float deltaY);

juce::Image snapshot(juce::Component& component);

// Points the resource loader at the archives the build generated.
void useGeneratedArchives();
juce::Image commonsImage(const char* name);
juce::Image archiveImage(const char* archive, const char* name);

// The index carried by the frame shown in a snapshot of a one-frame-sized
// control (see tools/artwork/FrameTag.h).
int shownFrameTag(const juce::Image& shot);

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

struct RecordingLearnListener : MidiLearnListener
{
    void midiLearnRequested(MidiLearnRequest& request) override { requests.push_back(request); }
    std::vector<MidiLearnRequest> requests;
};
}
