/*
 * Registers and removes listeners by pointer; a listener must be removed before it is destroyed.
 */
#include "framework/MidiBindingChangeBroadcaster.h"

namespace Pyrix
{
void MidiBindingChangeBroadcaster::addListener(MidiBindingChangeListener* listener)
{
    listeners.add(listener);
}

void MidiBindingChangeBroadcaster::removeListener(MidiBindingChangeListener* listener)
{
    listeners.removeFirstOccurrence(listener);
}
}
