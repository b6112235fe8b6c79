/*
 * Runs metadata changes through the application's hooks: validate, store, then apply, with a
 * refusal returned before anything is stored. Session and runtime values live in maps here, while
 * program values live in whichever program is current. The undoable setter wraps the application's
 * own getter and setter and records a change only after it succeeded.
 */
#include "framework/juce_ext/ApplicationMetadata.h"

#include "framework/Program.h"
#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
ApplicationMetadata::ApplicationMetadata(AudioApplication& owner_) : owner(owner_)
{}

const Variant& ApplicationMetadata::getProgramMetadata(const String& key)
{
    Program* program = owner.getCurrentProgramPointer();
    return program != nullptr ? program->getMetadata(key) : Variant::nullValue;
}

Result ApplicationMetadata::setProgramMetadata(const String& key, const Variant& value)
{
    Result result = owner.validateProgramMetadata(key, value);
    if (!result.ok)
        return result;
    // Without a current program nothing is stored, yet the value is still applied and the accepted
    // result returned.
    if (Program* program = owner.getCurrentProgramPointer())
        program->setMetadata(key, value);
    owner.applyProgramMetadata(key, value);
    return result;
}

Result ApplicationMetadata::setProgramMetadataUndoable(const String& key, const Variant& value)
{
    // Copied rather than held by reference, because the set that follows may overwrite the very
    // value the getter refers to.
    const Variant oldValue = owner.getProgramMetadata(key);
    Result result = owner.setProgramMetadata(key, value);
    if (result.ok)
        owner.getUndoRedoHandler().metadataChanged(key, oldValue, value);
    return result;
}

void ApplicationMetadata::defineSessionMetadata(const String& key, const Variant& defaultValue)
{
    sessionMetadata.set(key, defaultValue);
}

void ApplicationMetadata::defineRuntimeMetadata(const String& key, const Variant& defaultValue)
{
    runtimeMetadata.set(key, defaultValue);
}

const Variant& ApplicationMetadata::getSessionMetadata(const String& key)
{
    const auto* entry = sessionMetadata.findEntry(key);
    return entry != nullptr ? entry->value : Variant::nullValue;
}

const Variant& ApplicationMetadata::getRuntimeMetadata(const String& key)
{
    const auto* entry = runtimeMetadata.findEntry(key);
    return entry != nullptr ? entry->value : Variant::nullValue;
}

Result ApplicationMetadata::setSessionMetadata(const String& key, const Variant& value)
{
    // A state restore sends each saved member through here and ignores the result, so a refused
    // value leaves the present one in place.
    Result result = owner.validateSessionMetadata(key, value);
    if (result.ok)
    {
        // Stored first, so an apply hook that reads the key back sees the new value.
        sessionMetadata.set(key, value);
        owner.applySessionMetadata(key, value);
    }
    return result;
}

Result ApplicationMetadata::setRuntimeMetadata(const String& key, const Variant& value)
{
    Result result = owner.validateRuntimeMetadata(key, value);
    if (result.ok)
    {
        runtimeMetadata.set(key, value);
        owner.applyRuntimeMetadata(key, value);
    }
    return result;
}
}
