#pragma once

namespace Pyrix::juce_ext
{
// Where the changes of an application's host parameters go while a host
// keeps their values itself (an LV2 host's control ports, see
// AudioApplication::setHostEditRoute). Called on the message thread only.
class HostEditRoute
{
public:
    virtual ~HostEditRoute() = default;

    // A gesture on the host parameter starts or ends (an editor's drag).
    virtual void editGesture(int index, bool starting) = 0;

    // The host parameter's new value for the host. applied: the application
    // plays it already (a program it applied, a MIDI-driven move); otherwise
    // it is an edit the application hears only when the host hands the value
    // back (setParameterFromHost).
    virtual void editedValue(int index, float value, bool applied) = 0;
};
}
