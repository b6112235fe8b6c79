#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "core/Variant.h"

namespace Pyrix
{
// A name and a value: one member of an object value. The all-zero bytes are
// the empty member (null name, null value).
class NamedVariant
{
public:
    NamedVariant() noexcept = default;
    NamedVariant(const String& name_, const Variant& value_) : name(name_), value(value_) {}
    NamedVariant(const String& name_, Variant&& value_) noexcept : name(name_), value(std::move(value_)) {}

    // Shares the name and deep-copies the value.
    NamedVariant(const NamedVariant& other) = default;
    NamedVariant(NamedVariant&& other) noexcept = default;
    NamedVariant& operator=(const NamedVariant& other);
    NamedVariant& operator=(NamedVariant&& other) noexcept;
    ~NamedVariant() = default;

    const String& getName() const noexcept { return name; }
    Variant& getValue() noexcept { return value; }
    const Variant& getValue() const noexcept { return value; }

    // Both names have a buffer with equal bytes, and the values are equal.
    bool operator==(const NamedVariant& other) const;
    bool operator!=(const NamedVariant& other) const { return !(*this == other); }

    String name;
    Variant value;
};

// Member access of object values (Array<NamedVariant>): by index unchecked,
// by name byte for byte (case kept), first member of that name.
template <>
String& Array<NamedVariant>::nameAt(int32_t index);
template <>
const String& Array<NamedVariant>::nameAt(int32_t index) const;
template <>
Variant& Array<NamedVariant>::valueAt(int32_t index);
template <>
const Variant& Array<NamedVariant>::valueAt(int32_t index) const;
// Some member's name has a buffer and equals name; false for a null name.
template <>
bool Array<NamedVariant>::containsName(const String& name) const;
// The first member's value of that name, else Variant::nullValue.
template <>
const Variant& Array<NamedVariant>::getValue(const String& name) const;
// Assigns the value of the first member of that name (its place kept), or
// appends a new member at the end.
template <>
void Array<NamedVariant>::setValue(const String& name, const Variant& value);
}
