/*
 * Contrasts an array that merely holds pointers with one that owns the objects behind them.
 * Objects of type Logged write their name to a shared log when destroyed, so a test can compare
 * what is left in the array with what was deleted, in which order and how often. The log is static
 * and must be cleared before a test relies on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OwnedPointersArray.h"
#include "core/PointersArray.h"

using Pyrix::Array;
using Pyrix::OwnedPointersArray;
using Pyrix::PointersArray;

namespace
{
// Owned objects that log their deletion by name.
struct Logged
{
    // Shared by all Logged objects, so that entries outlive the objects which wrote them.
    static inline std::vector<std::string> deleted;
    std::string name;
    explicit Logged(std::string n) : name(std::move(n)) {}
    // Virtual, so that deleting a DerivedLogged through a Logged pointer also runs the derived
    // destructor.
    virtual ~Logged() { deleted.push_back(name); }
};

struct DerivedLogged : Logged
{
    // Counted apart from the names, because the base destructor alone would also log the name.
    static inline int derivedDestroyed = 0;
    using Logged::Logged;
    ~DerivedLogged() override { ++derivedDestroyed; }
};

class OwnedPointersArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { Logged::deleted.clear(); }

    // An owned array of objects named by the letters of names.
    static void fill(OwnedPointersArray<Logged>& a, const char* names)
    {
        // Allocates one object per letter, which the array must delete; "ab" gives objects "a" and
        // "b" at indices 0 and 1.
        for (const char* p = names; *p != 0; ++p)
            a.add(new Logged(std::string(1, *p)));
    }

    static std::string namesOf(const Array<Logged*>& a)
    {
        std::string s;
        // Shows an empty slot as "_", so "a__" means one object followed by two null slots.
        for (Logged* p : a)
            s += p != nullptr ? p->name : std::string("_");
        return s;
    }

    static std::string deletedNames()
    {
        std::string s;
        for (const auto& n : Logged::deleted)
            s += n;
        return s;
    }
};

TEST(PointersArray, MoveAcrossEmptyShiftsOnlyUpToTheHole)
{
    int a = 0, b = 0, c = 0, d = 0;
    struct Case
    {
        int from;
        int to;
        bool fillGap;
        std::vector<int*> before;
        std::vector<int*> after;
    };
    // In the first case d goes from 4 to 1 and b moves into the hole at 2, so c keeps its place
    // and slot 4 turns null. Without fillGap the same move shifts everything between, and the hole
    // travels along to index 3.
    const std::vector<Case> cases{
        {4, 1, true, {&a, &b, nullptr, &c, &d}, {&a, &d, &b, &c, nullptr}},
        {4, 1, false, {&a, &b, nullptr, &c, &d}, {&a, &d, &b, nullptr, &c}},
        {0, 3, true, {&a, nullptr, &b, &c, &d}, {nullptr, &b, &c, &a, &d}},
        {0, 3, true, {&a, &b, &c, &d}, {&b, &c, &d, &a}},           // no hole: moveElement
        {3, 0, true, {nullptr, &b, &c, &d}, {&d, &b, &c, nullptr}}, // the hole at to absorbs
        {2, 2, true, {&a, nullptr, &b}, {&a, nullptr, &b}},
    };
    for (const Case& k : cases)
    {
        PointersArray<int> p;
        // The pointers serve as identities only; the integers behind them are not read.
        for (int* q : k.before)
            p.add(q);
        p.moveAcrossEmpty(k.from, k.to, k.fillGap);
        EXPECT_EQ(std::vector<int*>(p.begin(), p.end()), k.after) << k.from << " -> " << k.to;
    }
}

TEST(PointersArray, SetSizeExposesNullSlotsAndDropsPointersPastTheEnd)
{
    int x = 0;
    PointersArray<int> p;
    p.setSize(3);
    EXPECT_EQ(p.size(), 3);
    // Growing to 3 reserves 5 slots, so there is storage beyond the count.
    EXPECT_EQ(p.capacity(), 5);
    for (int* q : p)
        EXPECT_EQ(q, nullptr);
    p.set(2, &x);
    p.setSize(2);
    EXPECT_EQ(p.size(), 2);
    // Slot 2 is past the count but still in the storage. It must be cleared, or growing again
    // would bring the old pointer back.
    EXPECT_EQ(p.data()[2], nullptr);
    p.setSize(3);
    EXPECT_EQ(p.get(2), nullptr);
}

TEST(PointersArray, DestroyingItLeavesThePointeesAlone)
{
    auto* object = new Logged("kept");
    // This test does not use the fixture, so it has to empty the shared log itself.
    Logged::deleted.clear();
    {
        PointersArray<Logged> p;
        p.add(object);
        p.removeAt(0);
        p.add(object);
    }
    EXPECT_TRUE(Logged::deleted.empty());
    // The array never owned the object, so the test must delete it.
    delete object;
}

TEST_F(OwnedPointersArrayTest, ResizeDeletesTheDroppedObjectsOnceEach)
{
    OwnedPointersArray<Logged> a(16);
    fill(a, "abcde");
    // Drops indices 2 to 4, deleted in rising order.
    a.resize(2);
    EXPECT_EQ(namesOf(a), "ab");
    EXPECT_EQ(deletedNames(), "cde");
    a.resize(4);
    EXPECT_EQ(namesOf(a), "ab__");
}

TEST_F(OwnedPointersArrayTest, SetReplacesAndDeletesTheOldObject)
{
    OwnedPointersArray<Logged> a;
    fill(a, "ab");
    Logged* b = a.get(1);
    // Setting the pointer a slot already holds answers false and must not delete the object, which
    // would leave the slot dangling.
    EXPECT_FALSE(a.set(1, b));
    EXPECT_TRUE(Logged::deleted.empty());
    EXPECT_TRUE(a.set(1, new Logged("x")));
    EXPECT_EQ(deletedNames(), "b");
    EXPECT_EQ(namesOf(a), "ax");
}

TEST_F(OwnedPointersArrayTest, RemovalsDeleteAndAnswerNull)
{
    OwnedPointersArray<Logged> a;
    fill(a, "abcdef");
    // Answers null because the object is already deleted and no pointer to it may be handed out.
    EXPECT_EQ(a.removeFirst(), nullptr);
    EXPECT_EQ(a.removeLast(), nullptr);
    // After both removals the array is b, c, d, e, so index 1 is c.
    EXPECT_TRUE(a.removeFirstOccurrence(a.get(1)));
    EXPECT_EQ(namesOf(a), "bde");
    EXPECT_EQ(deletedNames(), "afc");
}

TEST_F(OwnedPointersArrayTest, ClearingAndRangeRemovalDeleteWhatTheyDrop)
{
    OwnedPointersArray<Logged> a;
    fill(a, "abc");
    // Deletes the objects but keeps the count, leaving three null slots.
    a.clearElements();
    EXPECT_EQ(namesOf(a), "___");
    EXPECT_EQ(deletedNames(), "abc");

    Logged::deleted.clear();
    OwnedPointersArray<Logged> r;
    fill(r, "abcde");
    // b, c and d at indices 1 to 3 go, and e closes up behind a.
    r.removeRange(1, 3, true);
    EXPECT_EQ(namesOf(r), "ae");
    EXPECT_EQ(deletedNames(), "bcd");

    Logged::deleted.clear();
    const int capacity = r.capacity();
    r.clearAndFree();
    EXPECT_EQ(r.size(), 0);
    EXPECT_EQ(r.capacity(), capacity) << "the storage stays allocated";
    EXPECT_EQ(deletedNames(), "ae");
}

TEST_F(OwnedPointersArrayTest, RemoveAllAndRetainAllDeleteTheRemovedObjects)
{
    OwnedPointersArray<Logged> a;
    fill(a, "abcd");
    PointersArray<Logged> which;
    // Listed as c, then a: the deletions follow this list and not the array, hence "ca".
    // Afterwards its pointers dangle, which is harmless to a non-owning array as long as nobody
    // follows them.
    which.add(a.get(2));
    which.add(a.get(0));
    a.removeAll(which);
    EXPECT_EQ(namesOf(a), "bd");
    EXPECT_EQ(deletedNames(), "ca");

    Logged::deleted.clear();
    PointersArray<Logged> keep;
    // The array is b, d by now, so index 1 keeps d.
    keep.add(a.get(1));
    a.retainAll(keep);
    EXPECT_EQ(namesOf(a), "d");
    EXPECT_EQ(deletedNames(), "b");

    Logged::deleted.clear();
    // With nothing to retain, every object is removed and deleted.
    a.retainAll(PointersArray<Logged>());
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(deletedNames(), "d");
}

TEST_F(OwnedPointersArrayTest, SetSizeDeletesWhenShrinking)
{
    OwnedPointersArray<Logged> a;
    fill(a, "abcd");
    // Shrinking this way must delete as well; merely lowering the count would leak b, c and d.
    a.setSize(1);
    EXPECT_EQ(deletedNames(), "bcd");
    a.setSize(3);
    EXPECT_EQ(namesOf(a), "a__");
}

TEST_F(OwnedPointersArrayTest, AddAllTakesOwnership)
{
    OwnedPointersArray<Logged> a;
    EXPECT_TRUE(a.addAll(PointersArray<Logged>()));
    // A non-owning array carries the new objects over, so its own destruction does not delete them
    // a second time.
    PointersArray<Logged> handed;
    handed.add(new Logged("p"));
    handed.add(new Logged("q"));
    EXPECT_TRUE(a.addAll(handed));
    EXPECT_FALSE(a.addAll(a)) << "its own objects would be held twice";
    EXPECT_EQ(namesOf(a), "pq");
}

TEST_F(OwnedPointersArrayTest, DestructionDeletesEveryObjectThroughItsVirtualDestructor)
{
    DerivedLogged::derivedDestroyed = 0;
    {
        OwnedPointersArray<Logged> a;
        fill(a, "ab");
        a.add(new DerivedLogged("d"));
        a.add(nullptr);
        // Turns a, b, d, null into d, a, b, null; the swap then gives d, null, b, a. Deletion
        // follows that final order and passes over the null, hence "dba".
        a.moveElement(2, 0);
        a.swap(1, 3);
    }
    EXPECT_EQ(deletedNames(), "dba");
    EXPECT_EQ(DerivedLogged::derivedDestroyed, 1);
}

TEST_F(OwnedPointersArrayTest, DeleteObjectsKeepsTheCount)
{
    OwnedPointersArray<Logged> a;
    fill(a, "xy");
    // Like clearElements, empties the slots without removing them.
    a.deleteObjects();
    EXPECT_EQ(namesOf(a), "__");
    EXPECT_EQ(deletedNames(), "xy");
}
}
