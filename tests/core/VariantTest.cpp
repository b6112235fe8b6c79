/*
 * Exercises a value that holds null, a bool, a number, a text, an object or an array, from
 * construction through comparison, copying, moving and retyping. Ownership is the main thread:
 * copies get their own containers, moves empty the source, and assigning to a variant that already
 * holds the same kind of container refills it in place. The checks compare addresses as well as
 * contents, because equal contents alone would not show whether something was shared, kept or
 * rebuilt.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/Array.h"
#include "core/NamedVariant.h"
#include "core/String.h"
#include "core/Variant.h"

using Pyrix::Array;
using Pyrix::NamedVariant;
using Pyrix::String;
using Pyrix::Variant;
using Type = Pyrix::Variant::Type;

namespace
{
// Builds an object's member list in the order given. The order matters to the callers, since
// objects with the same members in another order compare unequal.
Array<NamedVariant> members(std::initializer_list<std::pair<const char*, Variant>> list)
{
    Array<NamedVariant> out;
    for (const auto& [name, value] : list)
        out.add(NamedVariant(name, value));
    return out;
}

TEST(Variant, ConstructionByTypeGivesTheEmptyValueOfThatType)
{
    EXPECT_TRUE(Variant().isNull());
    EXPECT_FALSE(Variant(Type::Bool).getBool());
    EXPECT_EQ(Variant(Type::Int).getInt(), 0);
    EXPECT_EQ(Variant(Type::Double).getDouble(), 0.0);
    const Variant text(Type::String);
    EXPECT_TRUE(text.isString());
    // The text of a variant made from the type alone is null, not empty. The two differ in
    // comparison: null texts are unequal to each other, empty ones are equal.
    EXPECT_TRUE(text.getString().isNull());
    const Variant object(Type::Object);
    EXPECT_TRUE(object.isObject());
    EXPECT_EQ(object.getObject().size(), 0);
    // An empty object starts with no room reserved, whereas an empty array starts with 16 slots.
    EXPECT_EQ(object.getObject().capacity(), 0);
    const Variant array(Type::Array);
    EXPECT_TRUE(array.isArray());
    EXPECT_EQ(array.getArray().size(), 0);
    EXPECT_EQ(array.getArray().capacity(), 16);
    EXPECT_EQ(Variant(Type::Null).getType(), Type::Null);
}

TEST(Variant, ValueConstructionAndQueries)
{
    EXPECT_TRUE(Variant(true).getBool());
    EXPECT_TRUE(Variant(true).isBool());
    EXPECT_EQ(Variant(-7).getInt(), -7);
    EXPECT_TRUE(Variant(-7).isInt());
    EXPECT_TRUE(Variant(-7).isNumber());
    EXPECT_TRUE(Variant(2.5).isNumber());
    EXPECT_FALSE(Variant(2.5).isInt());
    EXPECT_EQ(Variant(2.5).getDouble(), 2.5);
    EXPECT_EQ(Variant("text").getString().toStdString(), "text");
    const String shared("shared");
    const Variant holder(shared);
    EXPECT_EQ(holder.getString().getBuffer(), shared.getBuffer()) << "the text is shared, not copied";
    const Variant object(members({{"a", Variant(1)}}));
    EXPECT_TRUE(object.isObject());
    EXPECT_EQ(object.toObject().size(), 1);
    // Reading a null variant as a bool or an int is allowed and gives false or 0.
    EXPECT_FALSE(Variant().getBool());
    EXPECT_EQ(Variant().getInt(), 0);
}

TEST(Variant, ToFloatConvertsNumbersOnly)
{
    EXPECT_EQ(Variant(3).toFloat(), 3.0f);
    // 0.1 is stored as a double and narrowed on reading, which gives exactly the float 0.1f.
    EXPECT_EQ(Variant(0.1).toFloat(), 0.1f);
    EXPECT_EQ(Variant("3").toFloat(), 0.0f);
    EXPECT_EQ(Variant(true).toFloat(), 0.0f);
    EXPECT_EQ(Variant().toFloat(), 0.0f);
}

TEST(Variant, Equality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        Variant a;
        Variant b;
        bool equal;
        const char* what;
    };
    // The type is part of the value, so 1 and 1.0 differ. Null equals nothing, not even null, and
    // this carries into containers: two separately built objects that each have a null member are
    // unequal. Doubles follow the usual floating-point rules for NaN and signed zeros.
    const Case cases[] = {
        {Variant(), Variant(), false, "two nulls"},
        {Variant(), Variant(0), false, "null and a value"},
        {Variant(Type::String), Variant(Type::String), false, "two null texts"},
        {Variant(""), Variant(""), true, "two empty texts"},
        {Variant("a"), Variant("a"), true, "equal texts"},
        {Variant("a"), Variant("A"), false, "case matters"},
        {Variant(1), Variant(1.0), false, "int and double"},
        {Variant(0.0), Variant(-0.0), true, "signed zeros"},
        {Variant(nan), Variant(nan), false, "NaN"},
        {Variant(true), Variant(true), true, "booleans"},
        {Variant(true), Variant(1), false, "bool and int"},
        {Variant(members({{"a", 1}, {"b", 2}})), Variant(members({{"a", 1}, {"b", 2}})), true, "same members"},
        {Variant(members({{"a", 1}, {"b", 2}})), Variant(members({{"b", 2}, {"a", 1}})), false, "member order"},
        {Variant(members({{"a", Variant()}})), Variant(members({{"a", Variant()}})), false, "a null member"},
        {Variant(Type::Object), Variant(Type::Object), true, "empty objects"},
        {Variant(Type::Array), Variant(Type::Array), true, "empty arrays"},
        {Variant(Array<Variant>{1, 2}), Variant(Array<Variant>{1, 2}), true, "equal arrays"},
        {Variant(Array<Variant>{1, 2}), Variant(Array<Variant>{1}), false, "array lengths"},
    };
    // Both operators are checked because != has to be the exact complement: two nulls give false
    // for == and true for !=.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }

    // An object is equal to itself (the same held array) even with a null
    // member; a copy of it is not.
    const Variant withNull(members({{"a", Variant()}}));
    EXPECT_TRUE(withNull == withNull);
    const Variant copy(withNull);
    EXPECT_FALSE(withNull == copy);
}

TEST(Variant, CopiesAreDeepAndIndependent)
{
    Variant original(members({{"list", Variant(Array<Variant>{1, "two"})}, {"n", 3}}));
    Variant copy(original);
    // The change goes into a nested array, which a shallow copy would share. The copy's list grows
    // from 2 to 3 elements while the original's stays at 2.
    copy.getObject().valueAt(0).getArray().add(Variant(4.0));
    copy.getObject().setValue("n", Variant(30));
    EXPECT_EQ(original.getObject().valueAt(0).getArray().size(), 2);
    EXPECT_EQ(original.getObject().getValue("n").getInt(), 3);
    EXPECT_EQ(copy.getObject().valueAt(0).getArray().size(), 3);
    // The containers must be separate objects, although the name texts inside them may share one
    // buffer.
    EXPECT_NE(&original.getObject(), &copy.getObject());
    EXPECT_EQ(original.getObject().nameAt(0).getBuffer(), copy.getObject().nameAt(0).getBuffer()) << "names are shared";

    Variant assigned(5);
    assigned = original;
    EXPECT_TRUE(assigned.isObject());
    EXPECT_TRUE(assigned.getObject().equals(original.getObject()));
    // Self-assignment must not release the object before it has been read.
    assigned = assigned;
    EXPECT_TRUE(assigned.isObject());
}

TEST(Variant, AssigningAPartOfItsOwnTreeIsSafe)
{
    Variant tree(members({{"inner", Variant(members({{"x", 1}}))}}));
    // The right-hand side lives inside the object that tree is about to give up. It has to be
    // secured before the old payload goes, or the assignment would read freed memory.
    tree = tree.getObject().valueAt(0);
    ASSERT_TRUE(tree.isObject());
    EXPECT_EQ(tree.getObject().nameAt(0).toStdString(), "x");

    Variant list(Array<Variant>{Variant(Array<Variant>{7})});
    // The same hazard with a move: the element is moved out of the very array that the assignment
    // replaces.
    list = std::move(list.getArray().get(0));
    ASSERT_TRUE(list.isArray());
    EXPECT_EQ(list.getArray().get(0).getInt(), 7);
}

TEST(Variant, TypedAssignmentRetypesAndFreesThePayload)
{
    // One variant passes through the types in turn, so each assignment meets a payload of a
    // different type left by the one before, starting with an array.
    Variant v(Type::Array);
    v = 4;
    EXPECT_TRUE(v.isInt());
    EXPECT_EQ(v.getInt(), 4);
    v = 2.5;
    EXPECT_EQ(v.getType(), Type::Double);
    v = true;
    EXPECT_TRUE(v.getBool());
    v = String("t");
    EXPECT_EQ(v.getString().toStdString(), "t");
    // A literal is a pointer and could convert to bool; reading "u" back shows that it is taken as
    // text.
    v = "u";
    EXPECT_EQ(v.getString().toStdString(), "u");
    Variant o(Type::Object);
    o = 1;
    EXPECT_TRUE(o.isInt());
}

TEST(Variant, AssigningAnObjectOrArrayRefillsTheHeldOne)
{
    Variant v(Type::Object);
    // The address is kept to show that assigning an object to an object reuses the held array, so
    // a reference from getObject stays valid across it.
    Array<NamedVariant>* held = &v.getObject();
    v = members({{"a", 1}, {"b", 2}});
    EXPECT_EQ(&v.getObject(), held);
    EXPECT_EQ(v.getObject().size(), 2);
    // Source and target are the same array here. A refill that cleared the target first would lose
    // both members.
    v = v.getObject();
    EXPECT_EQ(v.getObject().size(), 2);

    Variant a(Type::Array);
    Array<Variant>* heldArray = &a.getArray();
    a = Array<Variant>{1, 2, 3};
    EXPECT_EQ(&a.getArray(), heldArray);
    EXPECT_EQ(a.getArray().size(), 3);
    // A change between object and array cannot refill the held container, so both directions are
    // covered.
    a = members({{"x", 1}});
    EXPECT_TRUE(a.isObject());
    a = Array<Variant>{4};
    EXPECT_TRUE(a.isArray());
    EXPECT_EQ(a.getArray().get(0).getInt(), 4);
}

TEST(Variant, MovingLeavesTheSourceNull)
{
    Variant source("moved");
    Variant target(std::move(source));
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(target.getString().toStdString(), "moved");
    Variant other(Type::Array);
    // The target holds an array before the move, so the moved text also has to replace an existing
    // payload.
    other = std::move(target);
    EXPECT_TRUE(other.isString());
    EXPECT_TRUE(target.isNull());
}

TEST(Variant, TheNullValueIsAllZeroBytes)
{
    // Arrays keep unused slots as zero bytes and treat them as null values.
    alignas(Variant) unsigned char zero[sizeof(Variant)] = {};
    // No constructor runs here: the zeroed bytes are read directly as a Variant. This holds only
    // while the null type is represented by zero and no member needs another value when null.
    const Variant& fromZeroBytes = *std::launder(reinterpret_cast<const Variant*>(zero));
    EXPECT_TRUE(fromZeroBytes.isNull());
    EXPECT_EQ(fromZeroBytes.getInt(), 0);
    EXPECT_TRUE(Variant::nullValue.isNull());
    Array<Variant> slots;
    slots.resize(3);
    for (const Variant& v : slots)
        EXPECT_TRUE(v.isNull());
}

TEST(Variant, ReadingAnotherTypeAsObjectOrArrayChangesNothingStored)
{
    // The variant is const and holds an int, yet getObject and getArray still return something
    // that can be written to. The sizes read afterwards are 0, so what was added is not kept, and
    // the int stays an int.
    const Variant number(3);
    number.getObject().setValue("x", Variant(1));
    number.getArray().add(Variant(1));
    EXPECT_TRUE(number.isInt());
    EXPECT_EQ(number.getObject().size(), 0);
    EXPECT_EQ(number.getArray().size(), 0);
    EXPECT_EQ(number.toObject().size(), 0);
    EXPECT_TRUE(number.getString().isNull());
}
}
