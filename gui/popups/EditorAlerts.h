#pragma once

#include "core/String.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Alert windows that live inside a host component (for the editor's prompts
// the main editor, so that the window lies inside the plug-in's own window).
// They are shown modally without blocking the caller: the answer arrives
// later on the message thread, and only while the host still exists.
// Message thread only.

// A new alert window, already an invisible child of the host (at the end of
// the child order): associated with the host's top-level component, with
// the given look-and-feel or else the host's, drop shadow on, always on top,
// not opaque. The host owns it as its child until it is answered.
juce::AlertWindow* showAlertOverEditor(juce::MessageBoxIconType iconType, const juce::String& title,
                                       const juce::String& message, juce::Component& host,
                                       juce::LookAndFeel* lookAndFeel);

// Grows the window by extraHeight, centres it on its parent and makes it
// modal (taking the keyboard focus). The answer goes to userCallback (may
// be null) only while the parent exists. The modal manager deletes the
// window after the answer unless keepWindow is set: then the window is
// removed from its parent and belongs to the caller. extraComponent (may be
// null) is deleted with the callback.
void launchAlertAsync(juce::AlertWindow* window, std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                      bool keepWindow, std::unique_ptr<juce::Component> extraComponent, int extraHeight);

// showAlertOverEditor with two buttons (the first answers 1 on Return, the
// second 0 on Escape), then launchAlertAsync. Returns the window.
juce::AlertWindow* showTwoButtonAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                      const juce::String& message, const juce::String& firstButtonText,
                                      const juce::String& secondButtonText, juce::Component& host,
                                      std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                                      juce::LookAndFeel* lookAndFeel, bool keepWindow, int extraHeight);

// The same with three buttons: the first answers 1 on Return, the second 2,
// the third 0 on Escape.
juce::AlertWindow* showThreeButtonAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                        const juce::String& message, const juce::String& firstButtonText,
                                        const juce::String& secondButtonText, const juce::String& thirdButtonText,
                                        juce::Component& host,
                                        std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                                        juce::LookAndFeel* lookAndFeel, bool keepWindow, int extraHeight);

// "Error" box (warning icon, one button "OK") associated with the editor:
// another running instance has stored a preset of that name in the bank
// file meanwhile.
void showPresetStoredElsewhereError(juce::Component& editor, const Pyrix::String& name);
