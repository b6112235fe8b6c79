#pragma once

namespace Pyrix
{
class MidiLearnHandler;
struct MidiBinding;

// Hears every change of a MIDI binding: preset bindings and global bindings
// through separate operations. Both are empty by default.
class MidiBindingChangeListener
{
public:
    // What happened to the binding.
    enum Change : int
    {
        bindingLearned = 0,
        minimumChanged = 1,
        maximumChanged = 2,
        bindingRemoved = 4
    };

    virtual ~MidiBindingChangeListener() = default;
    virtual void programBindingsChanged(MidiLearnHandler* handler, const MidiBinding& binding, int change);
    virtual void globalBindingsChanged(MidiLearnHandler* handler, const MidiBinding& binding, int change);
};
}
