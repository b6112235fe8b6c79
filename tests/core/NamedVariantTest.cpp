/*
 * Covers a name paired with a variant value, and arrays of such pairs used as the members of an
 * object. The first tests fix equality and copying of one pair; the others build on them, since
 * lookup, replacement and retainAll on an array depend on how names and values compare.
 */
#include <gtest/gtest.h>

#include "core/Array.h"
#include "core/NamedVariant.h"
#include "core/String.h"
#include "core/Variant.h"

using Pyrix::Array;
using Pyrix::NamedVariant;
using Pyrix::String;
using Pyrix::Variant;

namespace
{
TEST(NamedVariant, EqualityNeedsNamesWithBuffersAndEqualValues)
{
    EXPECT_TRUE(NamedVariant("a", Variant(1)) == NamedVariant("a", Variant(1)));
    EXPECT_FALSE(NamedVariant("a", Variant(1)) == NamedVariant("a", Variant(2)));
    EXPECT_FALSE(NamedVariant("a", Variant(1)) == NamedVariant("b", Variant(1)));
    // Two null names do not match each other, even with equal values.
    EXPECT_FALSE(NamedVariant(String(), Variant(1)) == NamedVariant(String(), Variant(1)));
    // A null value equals nothing, not even another null, so the pairs differ despite the same
    // name.
    EXPECT_FALSE(NamedVariant("a", Variant()) == NamedVariant("a", Variant()));
    EXPECT_TRUE(NamedVariant("a", Variant(1)) != NamedVariant("a", Variant(2)));
}

TEST(NamedVariant, CopyingSharesTheNameAndDeepCopiesTheValue)
{
    NamedVariant original("name", Variant(Array<Variant>{1}));
    NamedVariant copy(original);
    // Equal buffer addresses prove that the name is shared and not duplicated.
    EXPECT_EQ(copy.getName().getBuffer(), original.getName().getBuffer());
    // Growing the copy's array to two elements must leave the original's at one.
    copy.getValue().getArray().add(Variant(2));
    EXPECT_EQ(original.getValue().getArray().size(), 1);

    NamedVariant assigned;
    assigned = original;
    EXPECT_EQ(assigned.getName().toStdString(), "name");
    EXPECT_EQ(assigned.getValue().getArray().size(), 1);
    // Self-assignment must not release the array before reading it.
    assigned = assigned;
    EXPECT_EQ(assigned.getValue().getArray().size(), 1);
}

TEST(ObjectMembers, SetValueReplacesTheFirstMemberInPlaceOrAppends)
{
    Array<NamedVariant> object;
    object.setValue("a", Variant(1));
    object.setValue("b", Variant(2));
    // "a" exists at index 0, so its value becomes 3 there and the size stays 2.
    object.setValue("a", Variant(3));
    ASSERT_EQ(object.size(), 2);
    EXPECT_EQ(object.nameAt(0).toStdString(), "a");
    EXPECT_EQ(object.valueAt(0).getInt(), 3);

    // With two members of one name only the first changes.
    object.add(NamedVariant("a", Variant(9)));
    object.setValue("a", Variant(4));
    EXPECT_EQ(object.valueAt(0).getInt(), 4);
    // Index 2 holds the second "a", which keeps its 9.
    EXPECT_EQ(object.valueAt(2).getInt(), 9);
    EXPECT_EQ(object.getValue("a").getInt(), 4);
}

TEST(ObjectMembers, LookupByNameKeepsCaseAndAnswersTheSharedNullWhenAbsent)
{
    Array<NamedVariant> object;
    object.setValue("Name", Variant("x"));
    EXPECT_TRUE(object.containsName("Name"));
    EXPECT_FALSE(object.containsName("name"));
    EXPECT_FALSE(object.containsName(String()));
    // Compares addresses: a miss answers a reference to the one shared null object, which callers
    // can recognise by identity.
    EXPECT_EQ(&object.getValue("name"), &Variant::nullValue);
    EXPECT_EQ(&object.getValue(String()), &Variant::nullValue);
    EXPECT_EQ(object.getValue("Name").getString().toStdString(), "x");

    // A member with a null name is never found by name.
    object.add(NamedVariant(String(), Variant(1)));
    EXPECT_FALSE(object.containsName(String()));
}

TEST(ObjectMembers, RemovingAndRetainingMembersTerminates)
{
    // Members with null values equal nothing; retainAll removes them at
    // their index.
    Array<NamedVariant> object;
    object.setValue("a", Variant());
    object.setValue("b", Variant(2));
    // Even this full copy has no match for "a", as its null value equals nothing; only "b" with 2
    // is found and kept.
    Array<NamedVariant> keep(object);
    object.retainAll(keep);
    ASSERT_EQ(object.size(), 1);
    EXPECT_EQ(object.nameAt(0).toStdString(), "b");
}
}
