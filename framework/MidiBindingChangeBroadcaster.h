#pragma once

#include "core/Set.h"

namespace Pyrix
{
class MidiBindingChangeListener;

// Keeps the listeners of binding changes, in the order they were added. The
// listeners are not owned.
class MidiBindingChangeBroadcaster
{
public:
    MidiBindingChangeBroadcaster() = default;
    MidiBindingChangeBroadcaster(const MidiBindingChangeBroadcaster&) = delete;
    MidiBindingChangeBroadcaster& operator=(const MidiBindingChangeBroadcaster&) = delete;
    virtual ~MidiBindingChangeBroadcaster() = default;

    // Appended unless already present.
    virtual void addListener(MidiBindingChangeListener* listener);
    // The first occurrence removed; the others keep their order.
    virtual void removeListener(MidiBindingChangeListener* listener);

protected:
    Set<MidiBindingChangeListener*> listeners{16};
};
}
