/*
 * Checks the duplicate rule of three set types: a string set refuses an element equal to one it
 * holds, while the two pointer sets compare addresses. The string tests pass a set through texts,
 * so that contents and order are compared in one step. The owning set is watched through Counted,
 * whose destructor logs its id in a static list. That list outlives a test, so the fixture empties
 * it before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OwnedPointersSet.h"
#include "core/PointersSet.h"
#include "core/Set.h"
#include "core/String.h"

using Pyrix::Array;
using Pyrix::OwnedPointersSet;
using Pyrix::PointersSet;
using Pyrix::Set;
using Pyrix::String;

namespace
{
// A null string becomes <null>, which keeps it apart from an empty one in the comparisons.
std::vector<std::string> texts(const Array<String>& a)
{
    std::vector<std::string> out;
    for (const String& s : a)
        out.push_back(s.isNull() ? "<null>" : s.toStdString());
    return out;
}

struct Counted
{
    // Ids in order of destruction; an id logged twice would reveal a double delete.
    static inline std::vector<int> deleted;
    int id;
    explicit Counted(int i) : id(i) {}
    ~Counted() { deleted.push_back(id); }
};

TEST(Set, RefusesEqualElementsButNotNullStrings)
{
    Set<String> names(16);
    EXPECT_TRUE(names.add("a"));
    EXPECT_FALSE(names.add(String("a")));
    EXPECT_TRUE(names.add(String()));
    EXPECT_TRUE(names.add(String())) << "a null string matches nothing";
    EXPECT_FALSE(names.push("a"));
    EXPECT_FALSE(names.addIfAbsent("a"));
    EXPECT_FALSE(names.addFirst("a"));
    EXPECT_FALSE(names.insert(1, "a"));
    EXPECT_TRUE(names.addFirst("b"));
    EXPECT_EQ(texts(names), (std::vector<std::string>{"b", "a", "<null>", "<null>"}));
}

TEST(Set, SetRefusesAValuePresentAnywhereIncludingTheIndex)
{
    Set<String> s{"x", "y"};
    // Even the value already at index 0 counts as present, so writing it back answers false.
    EXPECT_FALSE(s.set(0, "x"));
    EXPECT_FALSE(s.set(0, "y"));
    EXPECT_TRUE(s.set(0, "z"));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"z", "y"}));
}

TEST(Set, InsertAllPlacesElementIAtIndexPlusIEvenAfterARefusal)
{
    Set<String> s{"x", "y", "z"};
    // y is refused at 0, but w still goes to 0 + 1, between x and y.
    EXPECT_FALSE(s.insertAll(0, Array<String>{"y", "w"}));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"x", "w", "y", "z"}));

    Set<String> t{"a"};
    EXPECT_TRUE(t.insertAll(1, Array<String>{"b", "c"}));
    EXPECT_EQ(texts(t), (std::vector<std::string>{"a", "b", "c"}));

    // Refusals can push a later position past the end: it is taken as the end.
    Set<String> u{"a", "b"};
    // a and b are refused; q aims at 2 + 2 = 4 in a set of 2 and r at 5 in a set of 3, so both are
    // appended.
    EXPECT_FALSE(u.insertAll(2, Array<String>{"a", "b", "q", "r"}));
    EXPECT_EQ(texts(u), (std::vector<std::string>{"a", "b", "q", "r"}));
}

TEST(Set, AddAllIsTrueOnlyWhenEveryElementWasAdded)
{
    Set<String> s{"a"};
    EXPECT_TRUE(s.addAll(Array<String>()));
    EXPECT_FALSE(Array<String>().addAll(Array<String>())) << "a plain array answers false";
    EXPECT_FALSE(s.addAll(Array<String>{"b", "a", "c"}));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(s.addAll(Array<String>{"d"}));
    // Each element is already there, so adding a set to itself changes nothing.
    EXPECT_FALSE(s.addAll(s));
    EXPECT_EQ(s.size(), 4);
}

TEST(Set, ListConstructionLeavesDuplicatesOut)
{
    const Set<String> s{"a", "b", "a"};
    EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "b"}));
}

TEST(PointersSet, PresenceIsIdentity)
{
    int first = 1, second = 1;
    PointersSet<int> s;
    EXPECT_TRUE(s.add(&first));
    EXPECT_TRUE(s.add(&second)) << "equal pointees, different objects";
    EXPECT_FALSE(s.add(&first));
    EXPECT_TRUE(s.removeFirstOccurrence(&first));
    EXPECT_TRUE(s.add(&first));
    EXPECT_EQ(s.size(), 2);
}

class OwnedPointersSetTest : public ::testing::Test
{
protected:
    void SetUp() override { Counted::deleted.clear(); }
};

TEST_F(OwnedPointersSetTest, RefusesAHeldPointerAndDeletesOnRemoval)
{
    auto* one = new Counted(1);
    auto* two = new Counted(2);
    {
        OwnedPointersSet<Counted> s(16);
        EXPECT_TRUE(s.add(one));
        EXPECT_FALSE(s.add(one));
        EXPECT_FALSE(s.insert(0, one));
        EXPECT_TRUE(s.addFirst(two));
        // addFirst moved one to index 1. The object is deleted on removal, so the call answers
        // null instead of a dangling pointer.
        EXPECT_EQ(s.removeAt(1), nullptr);
        EXPECT_EQ(Counted::deleted, (std::vector<int>{1}));
        s.add(new Counted(3));
        s.add(new Counted(4));
    }
    // Destroying the set deletes what is left from front to back: 2, 3, 4.
    EXPECT_EQ(Counted::deleted, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(OwnedPointersSetTest, SetReplacesWithoutAPresenceTest)
{
    OwnedPointersSet<Counted> s;
    auto* a = new Counted(1);
    s.add(a);
    s.add(new Counted(2));
    // Storing the pointer that the slot already holds answers false and must not delete it, or the
    // slot would dangle.
    EXPECT_FALSE(s.set(0, a));
    EXPECT_TRUE(s.set(0, new Counted(5)));
    EXPECT_EQ(Counted::deleted, (std::vector<int>{1}));
}

TEST_F(OwnedPointersSetTest, EveryDroppingOperationDeletes)
{
    OwnedPointersSet<Counted> s;
    for (int i = 1; i <= 8; ++i)
        s.add(new Counted(i));
    s.resize(6);
    EXPECT_EQ(Counted::deleted, (std::vector<int>{7, 8}));
    s.removeRange(0, 1, false);
    EXPECT_EQ(Counted::deleted.back(), 1);
    PointersSet<Counted> remove;
    // Ids 2 to 6 are left, so index 0 holds 2.
    remove.add(s.get(0));
    s.removeAll(remove);
    EXPECT_EQ(Counted::deleted.back(), 2);
    PointersSet<Counted> keep;
    // Now 3, 4, 5 and 6 are left; index 1 holds 4, and the other three are deleted in order.
    keep.add(s.get(1));
    s.retainAll(keep);
    EXPECT_EQ(Counted::deleted, (std::vector<int>{7, 8, 1, 2, 3, 5, 6}));
    // Deletes the object but keeps its slot as null, whereas clearAndFree below also drops the
    // slots.
    s.clearElements();
    EXPECT_EQ(Counted::deleted.back(), 4);
    EXPECT_EQ(s.size(), 1);
    EXPECT_EQ(s.get(0), nullptr);
    s.add(new Counted(9));
    s.clearAndFree();
    EXPECT_EQ(Counted::deleted.back(), 9);
    EXPECT_EQ(s.size(), 0);
}
}
