/*
 * Adds naming, bank identity and change tracking to the parameters and metadata held by
 * ParametricComponent. Writes by name are resolved to an index or entry, and a change to a current
 * value sets the modified mark, which copying, reverting, committing and reading clear. The
 * read-only flag guards the name and the defaults, so fromJson, which has to write them
 * regardless, assigns the fields directly. JSON members and parameters are matched by name rather
 * than by position.
 */
#include "framework/Program.h"

#include "core/NamedVariant.h"
#include "framework/ParameterSpec.h"
#include "framework/ProgramReadListener.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Pyrix
{
Program::Program(const String& name_, int numParameters, const String& model_)
    : ParametricComponent(numParameters, 0.5f), model(model_), name(name_)
{}

// The copy starts unmodified even when other is marked modified, although it carries the edited
// values.
Program::Program(const Program& other)
    : ParametricComponent(other), model(other.model), name(other.name), modified(false), readOnly(other.readOnly),
      stored(other.stored), copyable(other.copyable), bankName(other.bankName), version(other.version)
{}

Program& Program::operator=(const Program& other)
{
    // Without this test, assigning a program to itself would clear its modified mark.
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
    // Read-only has to be cleared before commitAsDefaults, which returns at once for a read-only
    // program; the copy would otherwise keep the source's defaults instead of taking its current
    // values.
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
    // Matching goes by name, so the two programs may differ in parameter count and order.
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
    // Neither the read-only flag nor the modified mark is involved: a bank restamps its programs
    // on a rename, read-only ones included, and that does not count as an edit.
    bankName = newBankName;
    version = newVersion;
}

void Program::setValue(const String& parameterName, float value)
{
    const int index = indexOfParameter(parameterName);
    // An unknown name has to stop here, because the index overload uses its index without a check.
    if (index != -1)
        setValue(index, value);
}

void Program::setValue(int index, float value)
{
    // The value is stored as given, without the 0..1 limit that fromJson applies.
    Parameter* parameter = parameters.get(index);
    // Written as a negated equality so that a NaN on either side counts as a
    // change.
    if (!(parameter->value.load() == value))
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
    // An unknown key changes nothing; no entry is created for it.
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
    // Cleared after the base call, so a mark set while the values are being restored does not
    // remain.
    modified = false;
}

void Program::commitAsDefaults()
{
    // A read-only program also keeps its modified mark, since its current values were not made the
    // defaults.
    if (readOnly)
        return;
    ParametricComponent::commitAsDefaults();
    modified = false;
}
namespace
{
// The member value, or the null value when the variant is not an object.
const Variant& memberOf(const Variant& object, const char* name)
{
    // Yielding null instead of failing lets fromJson go straight to testing the member's type. The
    // result can refer into object and must not outlive it.
    if (!object.isObject())
        return Variant::nullValue;
    return object.getObject().getValue(String(name));
}

// A double that is not a finite number is never stored into a program.
bool isStorable(const Variant& value)
{
    // Integers are accepted before getDouble is reached. NaN and the infinities are refused, while
    // strings, booleans and other non-numbers pass.
    return !value.isNumber() || value.isInt() || std::isfinite(value.getDouble());
}
}

void Program::toJson(Variant& object) const
{
    Array<NamedVariant>& members = object.getObject();
    members.add(NamedVariant(String("Model"), Variant(model)));
    members.add(NamedVariant(String("Name"), Variant(name)));

    // The stored and modified marks are not written; on reading, fromJson clears modified and
    // leaves stored alone.
    Variant attributes(Variant::Type::Object);
    Array<NamedVariant>& attributeMembers = attributes.getObject();
    attributeMembers.add(NamedVariant(String("Read Only"), Variant(readOnly)));
    attributeMembers.add(NamedVariant(String("Copyable"), Variant(copyable)));
    attributeMembers.add(NamedVariant(String("Bank"), Variant(bankName)));
    attributeMembers.add(NamedVariant(String("Version"), Variant(static_cast<int32_t>(version))));
    members.add(NamedVariant(String("Attributes"), std::move(attributes)));

    Variant list(Variant::Type::Array);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const Parameter* parameter = parameters.get(i);
        // A parameter left out here keeps the value it has in the program that is read into, which
        // for a bank is a copy of the prototype.
        if ((parameter->spec.flags & ParameterFlags::notStored) != 0)
            continue;
        Variant element(Variant::Type::Object);
        // Each parameter becomes an object with a single member, such as {"Gain": 0.25}, and
        // fromJson looks at the first member only. Defaults are not written; reading sets them to
        // the values.
        element.getObject().add(NamedVariant(parameter->name, Variant(static_cast<double>(parameter->value))));
        list.getArray().add(std::move(element));
    }
    members.add(NamedVariant(String("Parameters"), std::move(list)));

    if (!metadataEntries.isEmpty())
    {
        Variant table(Variant::Type::Object);
        for (const auto& entry : metadataEntries)
            if ((entry.value.flags & ParameterFlags::notStored) == 0)
                table.getObject().add(NamedVariant(entry.key, entry.value.value));
        members.add(NamedVariant(String("Metadata"), std::move(table)));
    }
}

Result Program::fromJson(const Variant& json, ProgramReadListener* listener)
{
    if (!json.isObject())
        return Result(false, "JSON root is not an Object.", 0);
    const Variant& nameValue = memberOf(json, "Name");
    if (!nameValue.isString())
        return Result(false, "Program Name not valid.", 0);

    // The two checks above leave the program untouched, but later failures come after model and
    // attributes may have changed. ProgramBank therefore reads into a temporary copy and drops it
    // on failure.
    const Variant& modelValue = memberOf(json, "Model");
    if (modelValue.isString())
        model = modelValue.getString();

    const Variant& attributes = memberOf(json, "Attributes");
    // With an Attributes object present, a missing or mistyped member falls back to not read-only,
    // copyable and version 0, while the bank name is kept. Without the object all four fields keep
    // their values.
    if (attributes.isObject())
    {
        const Variant& readOnlyValue = memberOf(attributes, "Read Only");
        readOnly = readOnlyValue.isBool() && readOnlyValue.getBool();
        const Variant& copyableValue = memberOf(attributes, "Copyable");
        copyable = !copyableValue.isBool() || copyableValue.getBool();
        const Variant& bankValue = memberOf(attributes, "Bank");
        if (bankValue.isString())
            bankName = bankValue.getString();
        const Variant& versionValue = memberOf(attributes, "Version");
        version = versionValue.isInt() ? versionValue.getInt() : 0;
    }

    const Variant& list = memberOf(json, "Parameters");
    if (!list.isArray())
        return Result(false, "Parameters array not valid.", 0);

    // Assigned directly, since setName would ignore it once readOnly has been read as true.
    name = nameValue.getString();

    const Array<Variant>& elements = list.getArray();
    for (int i = 0; i < elements.size(); ++i)
    {
        const Variant& element = elements.get(i);
        if (!element.isObject() || element.getObject().isEmpty())
            continue;
        const NamedVariant& first = element.getObject().get(0);
        if (first.name.isNull() || !first.value.isNumber())
            continue;
        // A number that is not finite as a float (NaN, or a double beyond
        // the float range) is not taken: the parameter keeps its value. Any
        // other is limited to the normalised range, so a damaged or hostile
        // file or host state cannot drive a processor beyond its range.
        const float read = first.value.toFloat();
        if (!std::isfinite(read))
            continue;
        // The finite check has to come first, as NaN would pass through clamp unchanged and
        // infinity would turn into 1. For example, 1.7 is stored as 1.0 and -0.2 as 0.0.
        const float number = std::clamp(read, 0.0f, 1.0f);
        const int index = indexOfParameter(first.name);
        if (index == -1)
        {
            // The name is already set, so the listener sees the program under the name just read.
            if (listener != nullptr)
                listener->unknownParameter(*this, first.name);
            continue;
        }
        Parameter* parameter = parameters.get(index);
        // Writing the fields directly lets a program just read as read-only still receive its
        // defaults.
        parameter->value = number;
        parameter->defaultValue = number;
    }

    const Variant& table = memberOf(json, "Metadata");
    // Absent metadata and an explicit null are treated alike. A mistyped table fails after the
    // parameters have been replaced.
    if (!table.isNull())
    {
        if (!table.isObject())
            return Result(false, "Metadata object not valid.", 0);
        const Array<NamedVariant>& entries = table.getObject();
        for (int i = 0; i < entries.size(); ++i)
        {
            const NamedVariant& entry = entries.get(i);
            // This local hides the member flag called stored for the rest of the loop body.
            Metadata* stored = findMetadata(entry.name);
            if (stored == nullptr)
            {
                if (listener != nullptr)
                    listener->unknownMetadata(*this, entry.name);
                continue;
            }
            if (!isStorable(entry.value))
                continue;
            stored->value = entry.value;
            stored->defaultValue = entry.value;
        }
    }

    modified = false;
    return Result(true, "OK", 0);
}
}
