/*
 * Keeps each edit as an action of a kind name, a key, an old value and a new value, and plays one
 * of the two values back on undo or redo. A gesture start parks a half-filled action under the
 * parameter index; the gesture end completes it and hands it to addAction, while metadata changes
 * arrive complete. Both directions meet in perform, which picks the target by the kind name.
 */
#include "framework/juce_ext/ApplicationUndoRedoHandler.h"

#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
namespace
{
const String& parameterActionName()
{
    static const String name("Parameter");
    return name;
}

const String& metadataActionName()
{
    static const String name("Metadata");
    return name;
}
}

ApplicationUndoRedoHandler::ApplicationUndoRedoHandler(AudioApplication& owner_) : owner(owner_)
{}

void ApplicationUndoRedoHandler::parameterGestureChanged(int index, bool starting)
{
    auto* parameter = owner.getHostParameter(index);
    const double current = parameter != nullptr ? static_cast<double>(parameter->getValue()) : 0.0;
    if (starting)
    {
        pendingGestures.set(index, Action{Variant(parameterActionName()), Variant(static_cast<int32_t>(index)),
                                          Variant(current), Variant(0.0)});
        return;
    }
    // An end without a start has no old value to go back to, so it records nothing.
    auto* entry = pendingGestures.findEntry(index);
    if (entry == nullptr)
        return;
    // Copied before the entry is removed. A drag from 0.25 through 0.9 to 0.75 gives one action,
    // 0.25 to 0.75.
    Action action = entry->value;
    action.newValue = Variant(current);
    pendingGestures.remove(index);
    addAction(action);
}

void ApplicationUndoRedoHandler::metadataChanged(const String& key, const Variant& oldValue, const Variant& newValue)
{
    addAction(Action{Variant(metadataActionName()), Variant(key), oldValue, newValue});
}

void ApplicationUndoRedoHandler::undoAction(const Action& action)
{
    perform(action, action.oldValue);
}

void ApplicationUndoRedoHandler::redoAction(const Action& action)
{
    perform(action, action.newValue);
}

void ApplicationUndoRedoHandler::perform(const Action& action, const Variant& value)
{
    if (!action.name.isString())
        return;
    const String name = action.name.getString();
    if (name == parameterActionName())
    {
        // Notifying runs the listeners but no gesture, so playing an action back records no new
        // one.
        if (auto* parameter = owner.getHostParameter(action.key.getInt()))
            parameter->setValueNotifyingHost(value.toFloat());
    }
    else if (name == metadataActionName())
    {
        owner.setProgramMetadata(action.key.getString(), value);
    }
}
}
