#include "framework/Program.h"

namespace Pyrix
{
Program::Program(const String& name_, int numParameters, const String& model_)
    : ParametricComponent(numParameters, 0.5f), model(model_), name(name_)
{
}

Program::Program(const Program& other)
    : ParametricComponent(other), model(other.model), name(other.name), modified(false), readOnly(other.readOnly),
      stored(other.stored), copyable(other.copyable), bankName(other.bankName), version(other.version)
{
}

Program& Program::operator=(const Program& other)
{
    if (this != &other)
    {
        ParametricComponent::operator=(other);
        model = other.model;
        name = other.name;
        modified = false;
        readOnly = other.readOnly;
        stored = other.stored;
        copyable = other.copyable;
        bankName = other.bankName;
        version = other.version;
    }
    return *this;
}

Program Program::duplicate(const String& newName, const Program& source)
{
    Program copy(source);
    copy.readOnly = false;
    copy.stored = false;
    copy.copyable = true;
    copy.name = newName;
    copy.commitAsDefaults();
    return copy;
}

Program Program::duplicate(const String& newName, const Program& source, const String& newBankName, int newVersion)
{
    Program copy = duplicate(newName, source);
    copy.setBank(newBankName, newVersion);
    return copy;
}

void Program::copyValuesFrom(const Program& other)
{
    for (int i = 0; i < other.getNumParameters(); ++i)
    {
        const Parameter* parameter = other.getParameter(i);
        if (indexOfParameter(parameter->name) != -1)
            setValue(parameter->name, parameter->value);
    }
    const Array<String> keys = other.metadataKeys();
    for (int i = 0; i < keys.size(); ++i)
        if (hasMetadata(keys.get(i)))
            setMetadata(keys.get(i), other.getMetadata(keys.get(i)));
}

void Program::setName(const String& newName)
{
    if (!readOnly)
        name = newName;
}

void Program::setBank(const String& newBankName, int newVersion)
{
    bankName = newBankName;
    version = newVersion;
}

void Program::setValue(const String& parameterName, float value)
{
    const int index = indexOfParameter(parameterName);
    if (index != -1)
        setValue(index, value);
}

void Program::setValue(int index, float value)
{
    Parameter* parameter = parameters.get(index);
    // Written as a negated equality so that a NaN on either side counts as a
    // change.
    if (!(parameter->value == value))
    {
        parameter->value = value;
        modified = true;
    }
}

void Program::setDefaultValue(const String& parameterName, float value)
{
    if (!readOnly)
        ParametricComponent::setDefaultValue(parameterName, value);
}

void Program::setDefaultValue(int index, float value)
{
    if (!readOnly)
        ParametricComponent::setDefaultValue(index, value);
}

void Program::setMetadata(const String& key, const Variant& value)
{
    Metadata* entry = findMetadata(key);
    if (entry != nullptr && entry->value != value)
    {
        entry->value = value;
        modified = true;
    }
}

void Program::setMetadataDefault(const String& key, const Variant& value)
{
    if (!readOnly)
        ParametricComponent::setMetadataDefault(key, value);
}

void Program::revertToDefaults(bool notify)
{
    ParametricComponent::revertToDefaults(notify);
    modified = false;
}

void Program::commitAsDefaults()
{
    if (readOnly)
        return;
    ParametricComponent::commitAsDefaults();
    modified = false;
}
}
