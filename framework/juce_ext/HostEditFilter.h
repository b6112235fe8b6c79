#pragma once

#include "framework/juce_ext/HostEditRoute.h"
#include "framework/juce_ext/ParameterValueStore.h"

namespace Pyrix::juce_ext
{
class AudioApplication;

// The road of an application's parameter changes while a host keeps the
// values (AudioApplication::setHostEditRoute): it hands the changes of the
// host parameters to the host edit route, holds back the edits the
// application hears only when the host hands the value back, and sets a
// host parameter to the host's value. It knows, on the message thread, how
// deep programs are being applied and which host parameter the host is
// setting, whose changes are played at once.
class HostEditFilter : public ParameterValueStore::EditFilter
{
public:
    explicit HostEditFilter(AudioApplication& owner);

    // Message thread; null removes the route, and every change is applied
    // at once.
    void setRoute(HostEditRoute* route);

    // The host's value of a host parameter, from any thread (see
    // AudioApplication::setParameterFromHost).
    void setParameterFromHost(int index, float value);

    // Message thread: a program is being applied between these two calls;
    // the values it sets are applied, also while a host keeps them.
    void programApplyStarted() { ++applyingProgramDepth; }
    void programApplyEnded() { --applyingProgramDepth; }

    bool holdChange(int index, float value) override;
    void gestureChanged(int index, bool starting) override;
    void midiValueNotified(int index, float value) override;

private:
    AudioApplication& owner;
    // The host edit route and, on the message thread, how deep programs are
    // being applied and which host parameter the host is setting (-1: none).
    HostEditRoute* hostEditRoute = nullptr;
    int applyingProgramDepth = 0;
    int hostValueIndex = -1;
};
}
