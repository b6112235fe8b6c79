#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"

namespace Pyrix
{
class NamedVariant;

// A tagged value: null, boolean, 32-bit integer, double, text, object (an
// ordered array of named values, kept in insertion order) or array of values.
// It is the value model of every JSON document and of all metadata values.
// Variants are values: copying one copies its whole tree (texts are shared by
// reference counting). A variant owns its heap payload exclusively.
//
// The all-zero bytes of a variant are the null value, so variants can sit in
// arrays as plain empty slots.
class Variant
{
public:
    enum class Type : int32_t
    {
        Null = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Object = 5,
        Array = 6
    };

    constexpr Variant() noexcept = default;

    // An empty value of the type: false, 0, 0.0, a null text, an empty object
    // (no storage reserved) or an empty array with room for 16 elements. Any
    // other tag is only stored.
    explicit Variant(Type type);

    Variant(bool value) noexcept;
    Variant(int32_t value) noexcept;
    Variant(double value) noexcept;
    Variant(const String& value);
    // UTF-8 text (never null).
    Variant(const char* value);
    Variant(const Array<NamedVariant>& members);
    Variant(const Array<Variant>& elements);

    // Deep copy.
    Variant(const Variant& other);
    // Takes the other's payload; the other becomes null.
    Variant(Variant&& other) noexcept;

    ~Variant();

    // Deep copy of the other (built before the old payload is freed, so the
    // source may even live inside this variant's tree).
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    Variant& operator=(bool value) noexcept;
    Variant& operator=(int32_t value) noexcept;
    Variant& operator=(double value) noexcept;
    // Assigns the held text when already a text value.
    Variant& operator=(const String& value);
    Variant& operator=(const char* value);
    // Refills the held object or array in place when already of that type.
    Variant& operator=(const Array<NamedVariant>& members);
    Variant& operator=(const Array<Variant>& elements);

    Type getType() const noexcept { return type; }
    bool isNull() const noexcept { return type == Type::Null; }
    bool isBool() const noexcept { return type == Type::Bool; }
    bool isInt() const noexcept { return type == Type::Int; }
    bool isNumber() const noexcept { return type == Type::Int || type == Type::Double; }
    bool isString() const noexcept { return type == Type::String; }
    bool isObject() const noexcept { return type == Type::Object; }
    bool isArray() const noexcept { return type == Type::Array; }

    // The payload read as that type without a type test (callers test the
    // type first); a null value reads as false, 0 and 0.0.
    bool getBool() const noexcept;
    int32_t getInt() const noexcept;
    double getDouble() const noexcept;

    // A string sharing the held text; the null string for other types.
    String getString() const;

    // A copy of the held member array (empty for other types).
    Array<NamedVariant> toObject() const;

    // The held object or array itself, to read and change in place. Only
    // for values of that type; for any other type the answer is a scratch
    // array that belongs to no value (emptied on every such call).
    Array<NamedVariant>& getObject() const;
    Array<Variant>& getArray() const;

    // An integer or double as float; 0 for every other type.
    float toFloat() const noexcept;

    // Different types are unequal; null equals nothing (not even null);
    // doubles compare numerically (NaN never equal, 0.0 == -0.0); texts
    // need both buffers and equal bytes; objects are the same held array or
    // pairwise-equal members in order; arrays are pairwise-equal elements.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // The shared null value: the answer for an absent member.
    static const Variant nullValue;

private:
    // Frees the payload of a text, object or array and leaves the null value.
    void freeValue() noexcept;
    void takeFrom(Variant& other) noexcept;

    Type type = Type::Null;
    union Payload
    {
        uint64_t raw;
        bool boolean;
        int32_t integer;
        double number;
        String* text;
        Array<NamedVariant>* object;
        Array<Variant>* array;
    } value{0};
};
}

// Object values are arrays of NamedVariant: users of Variant get both types.
#include "core/NamedVariant.h"
