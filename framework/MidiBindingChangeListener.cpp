/*
 * Gives both notifications empty bodies, so a listener overrides just what it needs.
 */
#include "framework/MidiBindingChangeListener.h"

namespace Pyrix
{
void MidiBindingChangeListener::programBindingsChanged(MidiLearnHandler*, const MidiBinding&, int)
{}

void MidiBindingChangeListener::globalBindingsChanged(MidiLearnHandler*, const MidiBinding&, int)
{}
}
