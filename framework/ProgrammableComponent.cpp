#include "framework/ProgrammableComponent.h"

#include "framework/ParameterSpec.h"

namespace Pyrix
{
namespace
{
// The keys of a metadata table, in table order, taken before hooks run so
// that a hook may change values without disturbing the walk.
Array<String> keysOf(const ParametricComponent::MetadataTable& table)
{
    Array<String> keys(table.size());
    for (const auto& entry : table)
        keys.add(entry.key);
    return keys;
}
}

ProgrammableComponent::ProgrammableComponent(const String& name, int numParameters)
    : componentName(name), liveProgram(String("Default"), numParameters, name),
      referenceProgram(String("Default"), numParameters, name)
{}

bool ProgrammableComponent::setParameter(int index, float given)
{
    if (!hasParameter(index))
        return false;
    const float value = limitParameterValue(index, given);
    if ((referenceProgram.getParameterSpec(index).flags & ParameterFlags::locked) != 0)
        return false;
    if (!acceptParameterValue(index, value))
        return false;
    parameterChanging(index, value);
    liveProgram.setValue(index, value);
    parameterChanged(index, value);
    for (int i = 0; i < listeners.size(); ++i)
        listeners.get(i)->parameterChanged(this, index, value);
    return true;
}

bool ProgrammableComponent::reapplyParameter(int index, bool force, bool notify)
{
    if (!hasParameter(index))
        return false;
    if (!force && (referenceProgram.getParameterSpec(index).flags & ParameterFlags::locked) != 0)
        return false;
    const float value = getValue(index);
    if (!force && !acceptParameterValue(index, value))
        return false;
    parameterChanging(index, value);
    liveProgram.setValue(index, value);
    parameterChanged(index, value);
    if (notify)
        for (int i = 0; i < listeners.size(); ++i)
            listeners.get(i)->parameterChanged(this, index, value);
    return true;
}

bool ProgrammableComponent::setPlainParameter(int index, float plain)
{
    return setParameter(index, getParameterRange(index).toNormalised(plain, true));
}

bool ProgrammableComponent::setDefault(int index, float value)
{
    if (!acceptParameterValue(index, value))
        return false;
    liveProgram.setDefaultValue(index, value);
    referenceProgram.setDefaultValue(index, value);
    referenceProgram.setValue(index, value);
    defaultChanged(index, value);
    return true;
}

void ProgrammableComponent::addParameterFlags(int index, std::uint64_t bits)
{
    liveProgram.addFlags(index, bits);
    referenceProgram.addFlags(index, bits);
}

Result ProgrammableComponent::setMetadata(const String& key, const Variant& value)
{
    if ((referenceProgram.getMetadataEntry(key).flags & ParameterFlags::locked) != 0)
        return Result(false, String("Metadata locked"), 0);
    Result result = validateMetadata(key, value);
    if (result.ok && liveProgram.hasMetadata(key))
    {
        liveProgram.setMetadata(key, value);
        metadataChanged(key, value);
        for (int i = 0; i < listeners.size(); ++i)
            listeners.get(i)->metadataChanged(this, key, value);
    }
    return result;
}

void ProgrammableComponent::addMetadataFlags(const String& key, std::uint64_t bits)
{
    liveProgram.addMetadataFlags(key, bits);
    referenceProgram.addMetadataFlags(key, bits);
}

const ProgrammableComponent::Parameter& ProgrammableComponent::getParameter(int index) const
{
    return *referenceProgram.getParameter(index);
}

float ProgrammableComponent::getDefaultValue(int index) const
{
    return referenceProgram.getParameterDefaultValue(index);
}

float ProgrammableComponent::getValue(int index) const
{
    if (!hasParameter(index))
        return 0.0f;
    return liveProgram.getParameterValue(index);
}

float ProgrammableComponent::getPlainValue(int index) const
{
    return getParameterRange(index).fromNormalised(getValue(index));
}

const std::uint64_t& ProgrammableComponent::getParameterFlags(int index) const
{
    return referenceProgram.getParameterSpec(index).flags;
}

const ParameterRange& ProgrammableComponent::getParameterRange(int index) const
{
    return referenceProgram.getParameterRange(index);
}

const ProgrammableComponent::MetadataTable& ProgrammableComponent::getMetadataEntries() const
{
    return liveProgram.getMetadataEntries();
}

const Variant& ProgrammableComponent::getMetadata(const String& key) const
{
    return liveProgram.getMetadata(key);
}

const std::uint64_t& ProgrammableComponent::getMetadataFlags(const String& key) const
{
    return referenceProgram.getMetadataEntry(key).flags;
}

void ProgrammableComponent::commitAsReference()
{
    liveProgram.commitAsDefaults();
    for (int i = 0; i < liveProgram.getNumParameters(); ++i)
        referenceProgram.setDefaultValue(i, liveProgram.getParameterValue(i));
    for (const auto& entry : liveProgram.getMetadataEntries())
        referenceProgram.setMetadataDefault(entry.key, entry.value.value);
    referenceProgram.revertToDefaults(true);
    referenceCommitted();
}

void ProgrammableComponent::applyAllParameters()
{
    for (int i = 0; i < liveProgram.getNumParameters(); ++i)
        parameterChanged(i, liveProgram.getParameterValue(i));
    const Array<String> keys = keysOf(liveProgram.getMetadataEntries());
    for (int i = 0; i < keys.size(); ++i)
    {
        const Variant value = liveProgram.getMetadata(keys.get(i));
        metadataChanged(keys.get(i), value);
    }
}

void ProgrammableComponent::loadReference()
{
    loadProgram(referenceProgram, false);
}

void ProgrammableComponent::loadProgram(const Program& program, bool throughSetters)
{
    const Array<String> keys = keysOf(program.getMetadataEntries());
    if (throughSetters)
    {
        for (int i = 0; i < program.getNumParameters(); ++i)
        {
            const int index = liveProgram.indexOfParameter(program.getParameterName(i));
            if (index != -1)
                setParameter(index, program.getParameterValue(i));
        }
        for (int i = 0; i < keys.size(); ++i)
            if (liveProgram.hasMetadata(keys.get(i)))
                setMetadata(keys.get(i), program.getMetadata(keys.get(i)));
        return;
    }

    for (int i = 0; i < program.getNumParameters(); ++i)
        liveProgram.setValue(program.getParameterName(i), program.getParameterValue(i));
    for (int i = 0; i < keys.size(); ++i)
        liveProgram.setMetadata(keys.get(i), program.getMetadata(keys.get(i)));
    applyAllParameters();
}

void ProgrammableComponent::setParameterRange(int index, const ParameterRange& range)
{
    liveProgram.setRange(index, range);
    referenceProgram.setRange(index, range);
    rangeChanged(index, range);
}

void ProgrammableComponent::defineParameter(int index, const String& name, float defaultValue,
                                            const ParameterRange& range)
{
    liveProgram.defineParameter(index, name, defaultValue, range, String(), false, 1);
    referenceProgram.defineParameter(index, name, defaultValue, range, String(), false, 1);
}

void ProgrammableComponent::defineMetadata(const String& key, const Variant& defaultValue)
{
    liveProgram.defineMetadata(key, defaultValue);
    referenceProgram.defineMetadata(key, defaultValue);
}

float ProgrammableComponent::limitParameterValue(int, float value)
{
    return value;
}

bool ProgrammableComponent::acceptParameterValue(int, float)
{
    return true;
}

Result ProgrammableComponent::validateMetadata(const String&, const Variant&)
{
    return Result(true, String("OK"), 0);
}

void ProgrammableComponent::parameterChanging(int, float)
{}

void ProgrammableComponent::parameterChanged(int, float)
{}

void ProgrammableComponent::defaultChanged(int, float)
{}

void ProgrammableComponent::rangeChanged(int, const ParameterRange&)
{}

void ProgrammableComponent::referenceCommitted()
{}

void ProgrammableComponent::metadataChanged(const String&, const Variant&)
{}

Result& ProgrammableComponent::checkMetadata(Result& out, const String& key, const Variant& value)
{
    out = validateMetadata(key, value);
    return out;
}

void ProgrammableComponent::addListener(ParameterChangeListener* listener)
{
    if (listener != nullptr)
        listeners.addIfAbsent(listener);
}

void ProgrammableComponent::removeListener(ParameterChangeListener* listener)
{
    listeners.removeFirstOccurrence(listener);
}
}
