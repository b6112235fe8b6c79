#pragma once

#include "core/LinkedList.h"
#include "core/Variant.h"

#include <cstdint>

namespace Pyrix
{
// A linear undo history. Actions are kept oldest first; position is the list
// index of the last action in effect (-1 when none is). Recording a new
// action after undoing discards the undone actions. Subclasses say how an
// action is undone and redone.
class AbstractUndoRedoHandler
{
public:
    // One recorded change: its kind ("Parameter" or "Metadata"), the key (a
    // parameter index or a metadata key) and the values before and after.
    struct Action
    {
        Variant name;
        Variant key;
        Variant oldValue;
        Variant newValue;
    };

    AbstractUndoRedoHandler() = default;
    AbstractUndoRedoHandler(const AbstractUndoRedoHandler&) = delete;
    AbstractUndoRedoHandler& operator=(const AbstractUndoRedoHandler&) = delete;
    virtual ~AbstractUndoRedoHandler() = default;

    // Drops the actions after position, appends action and makes it current.
    virtual void addAction(const Action& action);
    virtual bool canUndo() const;
    virtual bool canRedo() const;
    // Steps back one action and undoes it; false when nothing can be undone.
    virtual bool undo();
    // Steps forward one action and redoes it; false when nothing can be redone.
    virtual bool redo();
    // Empties the history.
    virtual void clear();

    int32_t getPosition() const { return position; }
    int32_t getNumActions() const { return actions.size(); }
    const Action& getAction(int32_t index) const { return actions.get(index)->value; }

protected:
    virtual void undoAction(const Action& action) = 0;
    virtual void redoAction(const Action& action) = 0;

private:
    LinkedList<Action> actions;
    int32_t position = -1;
};
}
