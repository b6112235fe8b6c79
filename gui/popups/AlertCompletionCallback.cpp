#include "gui/popups/AlertCompletionCallback.h"

AlertCompletionCallback::AlertCompletionCallback(std::unique_ptr<juce::ModalComponentManager::Callback> userCallback_,
                                                 std::unique_ptr<juce::Component> extraComponent_,
                                                 juce::Component* host_, bool keepWindow_, juce::AlertWindow* window_)
    : userCallback(std::move(userCallback_)), extraComponent(std::move(extraComponent_)), host(host_),
      keepWindow(keepWindow_), window(window_)
{}

AlertCompletionCallback::~AlertCompletionCallback()
{
    // The extra component first, then the user callback.
    extraComponent.reset();
    userCallback.reset();
}

void AlertCompletionCallback::modalStateFinished(int returnValue)
{
    if (host == nullptr)
        return;
    if (userCallback != nullptr)
        userCallback->modalStateFinished(returnValue);
    // The user callback may have deleted the host; the window then went
    // with it.
    if (keepWindow && host != nullptr && window != nullptr)
        host->removeChildComponent(window.getComponent());
}
