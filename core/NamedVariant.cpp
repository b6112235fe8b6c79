#include "core/NamedVariant.h"

namespace Pyrix
{
NamedVariant& NamedVariant::operator=(const NamedVariant& other)
{
    if (this != &other)
    {
        name = other.name;
        value = other.value;
    }
    return *this;
}

NamedVariant& NamedVariant::operator=(NamedVariant&& other) noexcept
{
    if (this != &other)
    {
        name = std::move(other.name);
        value = std::move(other.value);
    }
    return *this;
}

bool NamedVariant::operator==(const NamedVariant& other) const
{
    return name == other.name && value == other.value;
}

template <>
String& Array<NamedVariant>::nameAt(int32_t index)
{
    return storage.data[index].name;
}

template <>
const String& Array<NamedVariant>::nameAt(int32_t index) const
{
    return storage.data[index].name;
}

template <>
Variant& Array<NamedVariant>::valueAt(int32_t index)
{
    return storage.data[index].value;
}

template <>
const Variant& Array<NamedVariant>::valueAt(int32_t index) const
{
    return storage.data[index].value;
}

template <>
bool Array<NamedVariant>::containsName(const String& name) const
{
    for (int32_t i = 0; i < count; ++i)
        if (storage.data[i].name == name)
            return true;
    return false;
}

template <>
const Variant& Array<NamedVariant>::getValue(const String& name) const
{
    for (int32_t i = 0; i < count; ++i)
        if (storage.data[i].name == name)
            return storage.data[i].value;
    return Variant::nullValue;
}

template <>
void Array<NamedVariant>::setValue(const String& name, const Variant& value)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (storage.data[i].name == name)
        {
            storage.data[i].value = value;
            return;
        }
    }
    add(NamedVariant(name, value));
}
}
