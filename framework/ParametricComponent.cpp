/*
 * Keeps an indexed list of owned parameter records and a table of metadata entries, each with a
 * current value and a default. Setters by name look up the index and forward to the virtual setter
 * by index, so an override of the latter sees both routes. Metadata has to be defined before it
 * can be set, and reads and writes of it share one lookup. Copies get records of their own, with
 * each description's owner pointing at the new record.
 */
#include "framework/ParametricComponent.h"

namespace Pyrix
{
namespace
{
const ParametricComponent::Metadata& emptyMetadata()
{
    // A static object, so that the reference getMetadataEntry returns for an undefined key stays
    // valid after the call.
    static const ParametricComponent::Metadata empty;
    return empty;
}
}

ParametricComponent::ParametricComponent(int count, float defaultValue)
{
    for (int i = 0; i < count; ++i)
    {
        auto* parameter = new Parameter;
        parameter->name = String("Parameter ").concat(String(i, "%i"));
        parameter->value = defaultValue;
        parameter->defaultValue = defaultValue;
        parameter->spec.owner = parameter;
        parameter->spec.legacyName = parameter->name;
        parameters.add(parameter);
    }
}

ParametricComponent::ParametricComponent(const ParametricComponent& other)
{
    // copyFrom appends to the list, so it relies on the list being empty, as it is during
    // construction.
    copyFrom(other);
}

ParametricComponent& ParametricComponent::operator=(const ParametricComponent& other)
{
    // Without this test, self-assignment would free the very records it is about to copy.
    if (this != &other)
    {
        parameters.clearAndFree();
        metadataEntries = other.metadataEntries;
        for (int i = 0; i < other.parameters.size(); ++i)
        {
            const Parameter* source = other.parameters.get(i);
            auto* copy = new Parameter(*source);
            // The copied description still names the source record as its owner, so the pointer
            // must be set anew.
            copy->spec.owner = copy;
            parameters.add(copy);
        }
    }
    return *this;
}

void ParametricComponent::copyFrom(const ParametricComponent& other)
{
    for (int i = 0; i < other.parameters.size(); ++i)
    {
        const Parameter* source = other.parameters.get(i);
        auto* copy = new Parameter(*source);
        copy->spec.owner = copy;
        parameters.add(copy);
    }
    metadataEntries = other.metadataEntries;
}

void ParametricComponent::setValue(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index != -1)
        setValue(index, value);
}

void ParametricComponent::setValue(int index, float value)
{
    // The value is stored as given, with no limiting to 0 to 1.
    parameters.get(index)->value = value;
}

void ParametricComponent::setDefaultValue(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index != -1)
        setDefaultValue(index, value);
}

void ParametricComponent::setDefaultValue(int index, float value)
{
    parameters.get(index)->defaultValue = value;
}

void ParametricComponent::setRange(const String& name, const ParameterRange& range)
{
    const int index = indexOfParameter(name);
    if (index != -1)
        setRange(index, range);
}

void ParametricComponent::setRange(int index, const ParameterRange& range)
{
    // The normalised value stays put, so its plain meaning moves with the range: 0.5 means 5 over
    // a linear 0 to 10 and 50 over 0 to 100. Set the range before calling setPlainValue.
    parameters.get(index)->spec.range = range;
}

void ParametricComponent::setPlainValue(const String& name, float plain)
{
    const int index = indexOfParameter(name);
    if (index != -1)
        setPlainValue(index, plain);
}

void ParametricComponent::setPlainValue(int index, float plain)
{
    Parameter* parameter = parameters.get(index);
    // Over a linear 0 to 100, 25 is stored as 0.25 and 150 as 1. The record is written directly,
    // so an override of setValue is not called.
    parameter->value = parameter->spec.range.toNormalised(plain, true);
}

void ParametricComponent::addFlags(const String& name, std::uint64_t bits)
{
    const int index = indexOfParameter(name);
    if (index != -1)
        addFlags(index, bits);
}

void ParametricComponent::addFlags(int index, std::uint64_t bits)
{
    // Bits are only added here; defineParameter replaces the whole set.
    parameters.get(index)->spec.flags |= bits;
}

void ParametricComponent::setMetadata(const String& key, const Variant& value)
{
    // The new value may be of another kind than the default, as no type is compared.
    if (Metadata* entry = findMetadata(key))
        entry->value = value;
}

void ParametricComponent::setMetadataDefault(const String& key, const Variant& value)
{
    if (Metadata* entry = findMetadata(key))
        entry->defaultValue = value;
}

void ParametricComponent::addMetadataFlags(const String& key, std::uint64_t bits)
{
    if (Metadata* entry = findMetadata(key))
        entry->flags |= bits;
}

// Works in two passes: all values and entries are first written directly, and only then do the
// setters run. An override called for parameter 0 therefore already finds every other parameter
// and entry back at its default.
void ParametricComponent::revertToDefaults(bool notify)
{
    for (int i = 0; i < parameters.size(); ++i)
        parameters.get(i)->value = parameters.get(i)->defaultValue;
    // The outer value is the table slot's Metadata, the inner one its current Variant.
    for (auto& entry : metadataEntries)
        entry.value.value = entry.value.defaultValue;

    if (!notify)
        return;
    for (int i = 0; i < parameters.size(); ++i)
        setValue(i, parameters.get(i)->value);
    // A snapshot of the keys and a copy of each value: the setter may be a
    // subclass's and must not see the table change under its feet.
    const Array<String> keys = metadataKeys();
    for (int i = 0; i < keys.size(); ++i)
    {
        // Each key is looked up afresh, because an override called for an earlier key may have
        // changed the table.
        if (const Metadata* entry = findMetadata(keys.get(i)))
        {
            const Variant value = entry->value;
            setMetadata(keys.get(i), value);
        }
    }
}

// Makes the present state the one a later revertToDefaults returns to.
void ParametricComponent::commitAsDefaults()
{
    for (int i = 0; i < parameters.size(); ++i)
        parameters.get(i)->defaultValue = parameters.get(i)->value;
    for (auto& entry : metadataEntries)
        entry.value.defaultValue = entry.value.value;
}

float ParametricComponent::getPlainDefaultValue(int index) const
{
    const Parameter* parameter = parameters.get(index);
    // The default is stored normalised and goes through the curve: 0.5 over 0 to 100 with Rational
    // and skew 9 gives 10.
    return parameter->spec.range.fromNormalised(parameter->defaultValue);
}

// A linear search in which the first match wins, so a later parameter with the same name can be
// reached only by its index.
int ParametricComponent::indexOfParameter(const String& name) const
{
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters.get(i)->name == name)
            return i;
    return -1;
}

void ParametricComponent::defineParameter(int index, const String& name, float defaultValue, const ParameterSpec& spec,
                                          const String& legacyName, bool metaFlag, int versionHint)
{
    if (index < 0 || index >= parameters.size())
        return;
    // The arguments may refer into the record being replaced, for instance a description from
    // getParameterSpec, so they are copied while that record is still in the list.
    auto* parameter = new Parameter;
    parameter->name = name;
    parameter->value = defaultValue;
    parameter->defaultValue = defaultValue;
    parameter->spec = spec;
    // These four fields must be set after the description is copied, which would otherwise
    // overwrite them. What the given description holds in them is ignored.
    parameter->spec.owner = parameter;
    parameter->spec.legacyName = legacyName.isNullOrEmpty() ? name : legacyName;
    parameter->spec.metaFlag = metaFlag;
    parameter->spec.versionHint = versionHint;
    // The new record is complete before the list changes.
    parameters.removeAt(index);
    // Inserting at the same index keeps the positions of the other parameters. A record pointer
    // fetched earlier for this index no longer refers to the component's parameter.
    parameters.insert(index, parameter);
}

void ParametricComponent::defineParameter(int index, const String& name, float defaultValue,
                                          const ParameterRange& range, const String& legacyName, bool metaFlag,
                                          int versionHint)
{
    ParameterSpec spec;
    spec.range = range;
    defineParameter(index, name, defaultValue, spec, legacyName, metaFlag, versionHint);
}

void ParametricComponent::defineMetadata(const String& key, const Variant& defaultValue)
{
    Metadata entry;
    // The entry carries its key as well, so a Metadata handed out by itself still tells which one
    // it is.
    entry.key = key;
    entry.value = defaultValue;
    entry.defaultValue = defaultValue;
    entry.flags = 0;
    metadataEntries.set(key, entry);
}

bool ParametricComponent::hasMetadata(const String& key) const
{
    return findMetadata(key) != nullptr;
}

// An entry that holds a null value and an undefined key look alike here; hasMetadata tells them
// apart.
const Variant& ParametricComponent::getMetadata(const String& key) const
{
    const Metadata* entry = findMetadata(key);
    return entry != nullptr ? entry->value : Variant::nullValue;
}

const ParametricComponent::Metadata& ParametricComponent::getMetadataEntry(const String& key) const
{
    const Metadata* entry = findMetadata(key);
    return entry != nullptr ? *entry : emptyMetadata();
}

// Const, yet it returns a writable entry, so that the setters and the const getters can share it.
// The null result is what makes setters ignore undefined keys.
ParametricComponent::Metadata* ParametricComponent::findMetadata(const String& key) const
{
    // A null key is answered here and never reaches the table lookup.
    if (key.isNull())
        return nullptr;
    auto* entry = metadataEntries.findEntry(key);
    return entry != nullptr ? &entry->value : nullptr;
}

Array<String> ParametricComponent::metadataKeys() const
{
    Array<String> keys(metadataEntries.size());
    for (const auto& entry : metadataEntries)
        keys.add(entry.key);
    return keys;
}
}
