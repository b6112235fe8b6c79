#pragma once

#include "core/HashMap.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

namespace Pyrix::juce_ext
{
class AudioApplication;

// The three kinds of named metadata of an application: program metadata in
// the current program, session metadata saved with the plug-in state,
// runtime metadata never saved. A value is set only when the application's
// validation hook of its kind accepts it, and then goes to the apply hook of
// its kind; defining a value runs no hook. The application's virtual
// metadata operations come here. Message thread.
class ApplicationMetadata
{
public:
    explicit ApplicationMetadata(AudioApplication& owner);

    ApplicationMetadata(const ApplicationMetadata&) = delete;
    ApplicationMetadata& operator=(const ApplicationMetadata&) = delete;

    // The current program's metadata value (null without a current program).
    const Variant& getProgramMetadata(const String& key);
    // Validated by validateProgramMetadata; when accepted, stored in the
    // current program and applied by applyProgramMetadata.
    Result setProgramMetadata(const String& key, const Variant& value);
    // The application's setProgramMetadata plus an undo action when it
    // succeeded.
    Result setProgramMetadataUndoable(const String& key, const Variant& value);

    // Put the pair into the map; no hook runs.
    void defineSessionMetadata(const String& key, const Variant& defaultValue);
    void defineRuntimeMetadata(const String& key, const Variant& defaultValue);
    // The stored value; null for a key not in the map.
    const Variant& getSessionMetadata(const String& key);
    const Variant& getRuntimeMetadata(const String& key);
    Result setSessionMetadata(const String& key, const Variant& value);
    Result setRuntimeMetadata(const String& key, const Variant& value);

    // Every session value, for the plug-in state.
    const HashMap<String, Variant>& getSessionEntries() const { return sessionMetadata; }

private:
    AudioApplication& owner;
    HashMap<String, Variant> sessionMetadata{16, 0.75f};
    HashMap<String, Variant> runtimeMetadata{16, 0.75f};
};
}
