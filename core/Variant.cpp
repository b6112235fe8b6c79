#include "core/Variant.h"

#include <cstring>

#include "core/NamedVariant.h"

namespace Pyrix
{
constinit const Variant Variant::nullValue;

namespace
{
// What getObject / getArray answer for a value of another type: an empty
// array owned by no value, so a caller's mistake changes nothing stored.
template <typename A>
A& scratchArray()
{
    thread_local A scratch;
    scratch.clearAndFree();
    return scratch;
}
}

Variant::Variant(Type type_) : type(type_)
{
    switch (type)
    {
        case Type::String:
            value.text = new String();
            break;
        case Type::Object:
            value.object = new Array<NamedVariant>();
            break;
        case Type::Array:
            value.array = new Array<Variant>(16);
            break;
        default:
            break; // false, 0 and 0.0 are the zero payload; other tags hold nothing
    }
}

Variant::Variant(bool b) noexcept : type(Type::Bool)
{
    value.boolean = b;
}

Variant::Variant(int32_t i) noexcept : type(Type::Int)
{
    value.integer = i;
}

Variant::Variant(double d) noexcept : type(Type::Double)
{
    value.number = d;
}

Variant::Variant(const String& s) : type(Type::String)
{
    value.text = new String(s);
}

Variant::Variant(const char* s) : type(Type::String)
{
    value.text = new String(s);
}

Variant::Variant(const Array<NamedVariant>& members) : type(Type::Object)
{
    value.object = new Array<NamedVariant>(members);
}

Variant::Variant(const Array<Variant>& elements) : type(Type::Array)
{
    value.array = new Array<Variant>(elements);
}

Variant::Variant(const Variant& other) : type(other.type)
{
    switch (type)
    {
        case Type::String:
            value.text = new String(*other.value.text);
            break;
        case Type::Object:
            value.object = new Array<NamedVariant>(*other.value.object);
            break;
        case Type::Array:
            value.array = new Array<Variant>(*other.value.array);
            break;
        case Type::Bool:
        case Type::Int:
        case Type::Double:
            value.raw = other.value.raw;
            break;
        default:
            break;
    }
}

Variant::Variant(Variant&& other) noexcept
{
    takeFrom(other);
}

Variant::~Variant()
{
    freeValue();
}

void Variant::freeValue() noexcept
{
    switch (type)
    {
        case Type::String:
            delete value.text;
            break;
        case Type::Object:
            delete value.object;
            break;
        case Type::Array:
            delete value.array;
            break;
        default:
            break;
    }
    type = Type::Null;
    value.raw = 0;
}

void Variant::takeFrom(Variant& other) noexcept
{
    type = other.type;
    value.raw = other.value.raw;
    other.type = Type::Null;
    other.value.raw = 0;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this == &other)
        return *this;
    Variant copy(other);
    freeValue();
    takeFrom(copy);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this == &other)
        return *this;
    Variant taken(std::move(other));
    freeValue();
    takeFrom(taken);
    return *this;
}

Variant& Variant::operator=(bool b) noexcept
{
    if (type != Type::Bool)
    {
        freeValue();
        type = Type::Bool;
    }
    value.raw = 0;
    value.boolean = b;
    return *this;
}

Variant& Variant::operator=(int32_t i) noexcept
{
    if (type != Type::Int)
    {
        freeValue();
        type = Type::Int;
    }
    value.raw = 0;
    value.integer = i;
    return *this;
}

Variant& Variant::operator=(double d) noexcept
{
    if (type != Type::Double)
    {
        freeValue();
        type = Type::Double;
    }
    value.number = d;
    return *this;
}

Variant& Variant::operator=(const String& s)
{
    if (type == Type::String)
    {
        *value.text = s;
        return *this;
    }
    auto* text = new String(s);
    freeValue();
    type = Type::String;
    value.text = text;
    return *this;
}

Variant& Variant::operator=(const char* s)
{
    return *this = String(s);
}

Variant& Variant::operator=(const Array<NamedVariant>& members)
{
    if (type == Type::Object)
    {
        if (value.object != &members)
            *value.object = members;
        return *this;
    }
    auto* object = new Array<NamedVariant>(members);
    freeValue();
    type = Type::Object;
    value.object = object;
    return *this;
}

Variant& Variant::operator=(const Array<Variant>& elements)
{
    if (type == Type::Array)
    {
        if (value.array != &elements)
            *value.array = elements;
        return *this;
    }
    auto* array = new Array<Variant>(elements);
    freeValue();
    type = Type::Array;
    value.array = array;
    return *this;
}

bool Variant::getBool() const noexcept
{
    unsigned char firstByte = 0;
    std::memcpy(&firstByte, &value, 1);
    return firstByte != 0;
}

int32_t Variant::getInt() const noexcept
{
    int32_t i = 0;
    std::memcpy(&i, &value, sizeof(i));
    return i;
}

double Variant::getDouble() const noexcept
{
    double d = 0.0;
    std::memcpy(&d, &value, sizeof(d));
    return d;
}

String Variant::getString() const
{
    return type == Type::String ? *value.text : String();
}

Array<NamedVariant> Variant::toObject() const
{
    return type == Type::Object ? *value.object : Array<NamedVariant>();
}

Array<NamedVariant>& Variant::getObject() const
{
    return type == Type::Object ? *value.object : scratchArray<Array<NamedVariant>>();
}

Array<Variant>& Variant::getArray() const
{
    return type == Type::Array ? *value.array : scratchArray<Array<Variant>>();
}

float Variant::toFloat() const noexcept
{
    switch (type)
    {
        case Type::Int:
            return static_cast<float>(value.integer);
        case Type::Double:
            return static_cast<float>(value.number);
        default:
            return 0.0f;
    }
}

bool Variant::operator==(const Variant& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
        case Type::Bool:
            return value.boolean == other.value.boolean;
        case Type::Int:
            return value.integer == other.value.integer;
        case Type::Double:
            return value.number == other.value.number;
        case Type::String:
            return *value.text == *other.value.text;
        case Type::Object:
            return value.object == other.value.object || value.object->equals(*other.value.object);
        case Type::Array:
            return value.array->equals(*other.value.array);
        default:
            return false; // null (and any unknown tag) equals nothing
    }
}
}
