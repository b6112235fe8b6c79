/*
 * Walks a position through a list of recorded actions and leaves the actual change to the subclass
 * hooks.
 */
#include "framework/juce_ext/AbstractUndoRedoHandler.h"

namespace Pyrix
{
void AbstractUndoRedoHandler::addAction(const Action& action)
{
    // With four actions and position 1, indices 3 and 2 go and the new action lands at 2.
    while (actions.size() - 1 > position)
        actions.removeAt(actions.size() - 1);
    actions.append(action);
    position = actions.size() - 1;
}

bool AbstractUndoRedoHandler::canUndo() const
{
    return position >= 0;
}

bool AbstractUndoRedoHandler::canRedo() const
{
    return !actions.isEmpty() && position < actions.size() - 1;
}

bool AbstractUndoRedoHandler::undo()
{
    if (!canUndo())
        return false;
    const int32_t undone = position;
    // Moved before the hook runs, so a clear or addAction made inside it keeps the position it
    // sets.
    --position;
    // Copied: undoing may record or clear (a program load), which would free
    // the node the action lives in.
    const Action action = actions.get(undone)->value;
    undoAction(action);
    return true;
}

bool AbstractUndoRedoHandler::redo()
{
    if (!canRedo())
        return false;
    ++position;
    const Action action = actions.get(position)->value;
    redoAction(action);
    return true;
}

void AbstractUndoRedoHandler::clear()
{
    actions.clear();
    position = -1;
}
}
