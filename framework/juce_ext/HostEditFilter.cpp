/*
 * Decides for each parameter change whether it is applied now or waits for the host, and reports
 * it to the route. The decision rests on two message-thread marks: the program depth and the index
 * the host is setting.
 */
#include "framework/juce_ext/HostEditFilter.h"

#include "framework/juce_ext/AudioApplication.h"

#include <cmath>
#include <utility>

namespace Pyrix::juce_ext
{
HostEditFilter::HostEditFilter(AudioApplication& owner_) : owner(owner_)
{}

void HostEditFilter::setRoute(HostEditRoute* route)
{
    hostEditRoute = route;
    owner.parameterValues.setEditFilter(route != nullptr ? this : nullptr);
}

void HostEditFilter::setParameterFromHost(int index, float value)
{
    if (!owner.onMessageThread())
    {
        owner.parameterValues.setFromHostOffMessageThread(index, value);
        return;
    }
    auto* parameter = owner.getHostParameter(index);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    // Marks the index so that holdChange does not send the host its own value back. The previous
    // mark is restored, not -1, because a listener may set another parameter from inside this
    // call.
    const int outer = std::exchange(hostValueIndex, index);
    parameter->setValueNotifyingHost(value);
    hostValueIndex = outer;
}

bool HostEditFilter::holdChange(int index, float value)
{
    // The route and the flags belong to the message thread.
    if (!owner.onMessageThread() || hostEditRoute == nullptr || index == hostValueIndex)
        return false;
    // What a program or a host's value makes change is played at once.
    const bool applied = applyingProgramDepth > 0 || hostValueIndex >= 0;
    // While the host sets parameter 5, a change of 7 that follows from it is reported as applied;
    // a user's edit is reported as not applied and held.
    hostEditRoute->editedValue(index, value, applied);
    return !applied;
}

void HostEditFilter::gestureChanged(int index, bool starting)
{
    if (owner.onMessageThread() && hostEditRoute != nullptr && hostValueIndex < 0)
        hostEditRoute->editGesture(index, starting);
}

void HostEditFilter::midiValueNotified(int index, float value)
{
    if (hostEditRoute != nullptr)
        hostEditRoute->editedValue(index, value, true);
}
}
