#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The modal manager's callback of an alert window shown over a host
// component (see EditorAlerts): hands the answer to the user callback only
// while the host still exists, and gives a kept window back to the caller.
// The modal manager owns it and deletes it after the answer; the user
// callback and the extra component go with it.
class AlertCompletionCallback : public juce::ModalComponentManager::Callback
{
public:
    AlertCompletionCallback(std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                            std::unique_ptr<juce::Component> extraComponent, juce::Component* host, bool keepWindow,
                            juce::AlertWindow* window);
    ~AlertCompletionCallback() override;

    void modalStateFinished(int returnValue) override;

private:
    std::unique_ptr<juce::ModalComponentManager::Callback> userCallback;
    std::unique_ptr<juce::Component> extraComponent;
    juce::Component::SafePointer<juce::Component> host;
    bool keepWindow;
    juce::Component::SafePointer<juce::AlertWindow> window;
};
