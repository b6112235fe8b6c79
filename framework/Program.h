#pragma once

#include "core/Result.h"
#include "core/RelaxedAtomic.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ParametricComponent.h"

#include <cstdint>

namespace Pyrix
{
class ProgramReadListener;

// One preset: a parametric component with a name, the model it belongs to,
// the name and version of its bank and a few attributes. Setting a value or
// a metadata value that differs from the stored one marks the program
// modified; a read-only program keeps its name, its defaults and its
// metadata defaults, while its current values can still change.
class Program : public ParametricComponent
{
public:
    // numParameters parameters of default 0.5; not modified, not read-only,
    // not stored, copyable; no bank name; version 0.
    Program(const String& name, int numParameters, const String& model);

    // New parameter records and metadata table with the other's contents;
    // model, name, attributes, bank name and version copied; not modified.
    Program(const Program& other);
    Program& operator=(const Program& other);
    ~Program() override = default;

    // A writable, not stored, copyable copy of source named newName whose
    // defaults are source's current values.
    static Program duplicate(const String& newName, const Program& source);
    // The same, stamped with a bank name and version.
    static Program duplicate(const String& newName, const Program& source, const String& bankName, int version);
    // duplicate(newName, *this).
    Program duplicate(const String& newName) const { return duplicate(newName, *this); }

    // For each parameter of other whose name this program has, setValue by
    // name; for each metadata entry of other whose key this program has,
    // setMetadata. Other names and keys are ignored.
    void copyValuesFrom(const Program& other);

    // Program JSON (the program object of banks, bank files and the state):
    // adds the program's members to an object variant, and reads them back.
    // Stored parameter values are read limited to 0..1; a value that is not
    // a finite number leaves its parameter as it was.
    void toJson(Variant& object) const;
    Result fromJson(const Variant& json, ProgramReadListener* listener);

    const String& getName() const { return name; }
    void setName(const String& newName); // ignored while read-only
    const String& getModel() const { return model; }
    const String& getBankName() const { return bankName; }
    void setBankName(const String& newBankName) { bankName = newBankName; }
    void setBank(const String& newBankName, int newVersion);
    int getVersion() const { return version; }
    bool isModified() const { return modified; }
    void setModified(bool isModified = true) { modified = isModified; }
    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool isReadOnly) { readOnly = isReadOnly; }
    bool isStored() const { return stored; }
    void setStored(bool isStored) { stored = isStored; }
    bool isCopyable() const { return copyable; }
    void setCopyable(bool isCopyable) { copyable = isCopyable; }

    using ParametricComponent::setDefaultValue;
    using ParametricComponent::setValue;

    // Stores a value that differs from the stored one (a NaN on either side
    // counts as different) and marks the program modified. A processor's
    // live program is written by several threads at once (its setters may
    // be called from any thread): the value and the modified mark are
    // stored with atomic accesses, so two writers do not race and the last
    // store wins.
    void setValue(const String& parameterName, float value) override;
    void setValue(int index, float value) override;
    // Ignored while read-only.
    void setDefaultValue(const String& parameterName, float value) override;
    void setDefaultValue(int index, float value) override;
    // Stores a value that differs from the entry's (two nulls differ) and
    // marks the program modified.
    void setMetadata(const String& key, const Variant& value) override;
    // Ignored while read-only.
    void setMetadataDefault(const String& key, const Variant& value) override;
    // The base operation, then not modified.
    void revertToDefaults(bool notify) override;
    // Ignored while read-only; otherwise the base operation, then not
    // modified.
    void commitAsDefaults() override;

protected:
    String model;
    String name;
    RelaxedAtomic<bool> modified = false;
    bool readOnly = false;
    bool stored = false;
    bool copyable = true;
    String bankName;
    int version = 0;
};
}
