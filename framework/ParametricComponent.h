#pragma once

#include "core/Array.h"
#include "core/HashMap.h"
#include "core/OwnedPointersSet.h"
#include "core/RelaxedAtomic.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ParameterRange.h"
#include "framework/ParameterSpec.h"

#include <cstdint>

namespace Pyrix
{
// A fixed, indexed list of named parameters with normalised values (0..1),
// defaults and descriptions, plus a table of named metadata values of any
// kind with defaults. Parameter names compare exactly; metadata keys are
// looked up exactly through the hash table. Index operations do not check
// their index; by-name and by-key setters ignore names and keys that are not
// defined.
class ParametricComponent
{
public:
    // One parameter record, owned by the component.
    struct Parameter
    {
        String name;
        // Written and read by the audio thread's dispatch and the message
        // thread at once (a processor's live program).
        RelaxedAtomic<float> value = 0.0f;
        float defaultValue = 0.0f;
        ParameterSpec spec;
    };

    // One metadata entry (the value type of the table).
    struct Metadata
    {
        String key;
        Variant value;
        Variant defaultValue;
        std::uint64_t flags = 0;
    };

    using MetadataTable = HashMap<String, Metadata>;

    // count parameters (none below 1) named "Parameter 0", "Parameter 1", ...
    // with value and default defaultValue and a linear 0..1 description whose
    // legacy name is the parameter's name. No metadata.
    ParametricComponent(int count, float defaultValue);
    virtual ~ParametricComponent() = default;

    // Setters of values, defaults, ranges and flags, by name or by index.
    virtual void setValue(const String& name, float value);
    virtual void setValue(int index, float value);
    virtual void setDefaultValue(const String& name, float value);
    virtual void setDefaultValue(int index, float value);
    virtual void setRange(const String& name, const ParameterRange& range);
    virtual void setRange(int index, const ParameterRange& range);
    // value := the range's toNormalised(plain, clamped).
    virtual void setPlainValue(const String& name, float plain);
    virtual void setPlainValue(int index, float plain);
    virtual void addFlags(const String& name, std::uint64_t bits);
    virtual void addFlags(int index, std::uint64_t bits);
    virtual void setMetadata(const String& key, const Variant& value);
    virtual void setMetadataDefault(const String& key, const Variant& value);
    virtual void addMetadataFlags(const String& key, std::uint64_t bits);
    // Every value and entry value back to its default; with notify, each
    // parameter (index order) and entry (table order) then passes again
    // through setValue and setMetadata, so that a subclass sees it.
    virtual void revertToDefaults(bool notify);
    // Every default and entry default takes the current value.
    virtual void commitAsDefaults();

    int getNumParameters() const { return parameters.size(); }
    Parameter* getParameter(int index) const { return parameters.get(index); }
    float getParameterValue(int index) const { return parameters.get(index)->value; }
    float getParameterDefaultValue(int index) const { return parameters.get(index)->defaultValue; }
    const String& getParameterName(int index) const { return parameters.get(index)->name; }
    const ParameterSpec& getParameterSpec(int index) const { return parameters.get(index)->spec; }
    const ParameterRange& getParameterRange(int index) const { return parameters.get(index)->spec.range; }
    const String& getParameterLegacyName(int index) const { return parameters.get(index)->spec.legacyName; }
    // The range's plain value of the default.
    float getPlainDefaultValue(int index) const;

    // The first index whose name equals name exactly, else -1.
    int indexOfParameter(const String& name) const;

    // Replaces the record at index (below the parameter count; otherwise
    // nothing happens) by a new one with the name, value = default = the
    // given default and a copy of the parameter description. An empty legacy
    // name stands for the name.
    void defineParameter(int index, const String& name, float defaultValue, const ParameterSpec& spec,
                         const String& legacyName = String(), bool metaFlag = false, int versionHint = 1);
    // The same with a description built from the range: kind 1, 2 decimals,
    // empty unit, no labels, no flags, no callback.
    void defineParameter(int index, const String& name, float defaultValue, const ParameterRange& range,
                         const String& legacyName = String(), bool metaFlag = false, int versionHint = 1);

    // Adds the entry {key, default, default, flags 0}, or resets an existing
    // entry of that key to exactly that.
    void defineMetadata(const String& key, const Variant& defaultValue);
    bool hasMetadata(const String& key) const;
    // The entry's current value; the null value for a key not defined.
    const Variant& getMetadata(const String& key) const;
    // The whole entry; an empty entry for a key not defined.
    const Metadata& getMetadataEntry(const String& key) const;
    const MetadataTable& getMetadataEntries() const { return metadataEntries; }

protected:
    // Deep copies: new records with the other's names, values, defaults and
    // descriptions, and a copy of the metadata table.
    ParametricComponent(const ParametricComponent& other);
    ParametricComponent& operator=(const ParametricComponent& other);

    Metadata* findMetadata(const String& key) const;
    // The keys of the metadata table, in table order.
    Array<String> metadataKeys() const;

    OwnedPointersSet<Parameter> parameters{16};
    MetadataTable metadataEntries{16, 0.75f};

private:
    void copyFrom(const ParametricComponent& other);
};
}
