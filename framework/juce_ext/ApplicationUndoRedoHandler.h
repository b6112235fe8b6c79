#pragma once

#include "core/HashMap.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/juce_ext/AbstractUndoRedoHandler.h"

namespace Pyrix::juce_ext
{
class AudioApplication;

// The undo history of an application (AudioApplication::UndoRedoHandler):
// parameter gestures and undoable program metadata changes. Undoing or
// redoing a parameter sets its host parameter; a metadata change goes back
// through the application's setProgramMetadata, which records nothing.
class ApplicationUndoRedoHandler : public AbstractUndoRedoHandler
{
public:
    explicit ApplicationUndoRedoHandler(AudioApplication& owner);

    // Gesture start: remembers the host parameter's value. Gesture end:
    // records an action from that value to the current one.
    void parameterGestureChanged(int index, bool starting);
    bool hasPendingGesture(int index) const { return pendingGestures.containsKey(index); }

    // Records a program metadata change from oldValue to newValue.
    void metadataChanged(const String& key, const Variant& oldValue, const Variant& newValue);

protected:
    void undoAction(const Action& action) override;
    void redoAction(const Action& action) override;

private:
    void perform(const Action& action, const Variant& value);

    AudioApplication& owner;
    HashMap<int, Action> pendingGestures{16, 0.75f};
};
}
