/*
 * Exercises the growable array: capacity growth, construction, copying, searching, removal, moving
 * and resizing. Small helpers turn arrays into standard vectors for comparison, and one reads the
 * raw bytes behind the last element to check that unused slots stay zero. An element type with
 * static counters reveals copies, moves and destructions, and a recording subclass reveals which
 * virtual methods the operations call on each other. Several tests pass an array, or one of its
 * own elements, back into its own methods, where an argument could change while it is being read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "core/Variant.h"

using Pyrix::Array;
using Pyrix::String;

namespace
{
// An element that counts its lifetime events, to show which operations copy
// and that every element is destroyed exactly once.
struct Tracked
{
    // The counters are shared by all instances, so a test has to call reset before it creates its
    // first element; a reset while elements live would drive this count below zero when they are
    // destroyed.
    static inline int live = 0;
    static inline int copies = 0;
    static inline int moves = 0;

    int value = 0;

    Tracked() { ++live; }
    Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value)
    {
        ++live;
        ++copies;
    }
    Tracked(Tracked&& o) noexcept : value(o.value)
    {
        ++live;
        ++moves;
        // Marks the source as moved from, so a value read from it by mistake shows up as -1.
        o.value = -1;
    }
    Tracked& operator=(const Tracked& o)
    {
        // Assignment leaves the live count alone, because it begins and ends no object's lifetime;
        // the constructors and the destructor account for that.
        value = o.value;
        ++copies;
        return *this;
    }
    Tracked& operator=(Tracked&& o) noexcept
    {
        value = o.value;
        o.value = -1;
        ++moves;
        return *this;
    }
    ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return value == o.value; }

    static void reset()
    {
        live = 0;
        copies = 0;
        moves = 0;
    }
};

std::vector<int> values(const Array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

std::vector<std::string> texts(const Array<String>& a)
{
    // A null string is written as a marker, so the expected lists can tell it from an empty
    // string.
    std::vector<std::string> out;
    for (const String& s : a)
        out.push_back(s.isNull() ? "<null>" : s.toStdString());
    return out;
}

// Builds one single-character string per character: "aba" becomes the three elements a, b, a.
Array<String> letters(const char* text)
{
    Array<String> a;
    for (const char* p = text; *p != 0; ++p)
        a.add(String(std::string(1, *p)));
    return a;
}

// Checks the bytes between the count and the capacity. For five ints with a capacity of 10 that is
// 5 * sizeof(int) bytes. Without any storage the length is zero and the loop does not run, so the
// null data pointer is not read.
template <typename T>
bool slotsPastCountAreZero(const Array<T>& a)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(a.data() + a.size());
    const std::size_t n = static_cast<std::size_t>(a.capacity() - a.size()) * sizeof(T);
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(Array, CapacityFollowsTheRequestedCountOneAdditionAtATime)
{
    // Capacity after the n-th addition: (3 * n) / 2 + 1 whenever n exceeds
    // the capacity, so 2, 5, 10, 17, 28, 44, 68, ...
    Array<int> a;
    EXPECT_EQ(a.capacity(), 0);
    std::vector<int> seen;
    for (int i = 1; i <= 45; ++i)
    {
        // Integer division shapes the steps: the third addition exceeds 2 and gives 9 / 2 + 1 = 5,
        // the sixth gives 18 / 2 + 1 = 10, the eleventh 33 / 2 + 1 = 17.
        a.add(i);
        if (seen.empty() || seen.back() != a.capacity())
            seen.push_back(a.capacity());
        EXPECT_TRUE(slotsPastCountAreZero(a)) << "after addition " << i;
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 5, 10, 17, 28, 44, 68}));
}

TEST(Array, ReserveAtLeastGrowsOnlyWhenNeeded)
{
    struct Case
    {
        int request;
        int capacity;
    };
    // The same formula applied to one request on an empty array: 17 gives 51 / 2 + 1 = 26. Jumping
    // there directly therefore differs from reaching 17 elements one at a time, where the capacity
    // is still 17.
    for (const Case c : {Case{1, 2}, Case{3, 5}, Case{6, 10}, Case{11, 17}, Case{17, 26}})
    {
        Array<double> a;
        a.reserveAtLeast(c.request);
        EXPECT_EQ(a.capacity(), c.capacity) << "request " << c.request;
        EXPECT_TRUE(slotsPastCountAreZero(a));
        a.reserveAtLeast(c.request - 1);
        a.reserveAtLeast(c.capacity);
        EXPECT_EQ(a.capacity(), c.capacity) << "a request at or below the capacity changes nothing";
    }

    // A request whose grown capacity would not fit a 32-bit count is refused.
    Array<char> huge{'x'};
    // One and a half times the largest 32-bit count does not fit that type. The refusal must leave
    // storage and contents as they were, which the next two checks confirm.
    EXPECT_FALSE(huge.reserveAtLeast(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(huge.capacity(), 1);
    EXPECT_EQ(huge.get(0), 'x');
}

TEST(Array, ConstructionForms)
{
    // In parentheses a single number is a capacity and adds no element; the braces further down
    // list elements. Zero and negative capacities both give an array without room.
    const Array<int> byCapacity(7);
    EXPECT_EQ(byCapacity.size(), 0);
    EXPECT_EQ(byCapacity.capacity(), 7);
    EXPECT_EQ(Array<int>(0).capacity(), 0);
    EXPECT_EQ(Array<int>(-3).capacity(), 0);

    const Array<int> listed{4, 5, 6};
    EXPECT_EQ(values(listed), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(listed.capacity(), 3);

    // A count and a value fill the array with copies of the value; a count of zero allocates
    // nothing.
    const Array<String> repeated(3, "x");
    EXPECT_EQ(texts(repeated), (std::vector<std::string>{"x", "x", "x"}));
    EXPECT_EQ(Array<String>(0, "x").capacity(), 0);
}

TEST(Array, CopyKeepsTheSourceCapacityAndAssignmentNeverShrinks)
{
    Array<String> source(10);
    source.add("a");
    source.add("b");
    source.add("c");
    const Array<String> copy(source);
    // The copy takes over the capacity of 10, not just room for the three elements.
    EXPECT_EQ(copy.capacity(), 10);
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"a", "b", "c"}));

    Array<String> target(20);
    target.add("z");
    // The target already has room for 20, so its storage size stays and the old "z" is replaced by
    // the three copied elements.
    target = copy;
    EXPECT_EQ(target.capacity(), 20);
    EXPECT_EQ(texts(target), (std::vector<std::string>{"a", "b", "c"}));

    // Assigning an array to itself must not destroy the elements before they are read.
    target = target;
    EXPECT_EQ(texts(target), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Array, EqualsComparesCountAndElementsInOrder)
{
    // Capacity plays no part: an empty array with room for five equals one without storage.
    EXPECT_TRUE(Array<int>().equals(Array<int>(5)));
    EXPECT_TRUE((Array<int>{1, 2}).equals(Array<int>{1, 2}));
    EXPECT_FALSE((Array<int>{1, 2}).equals(Array<int>{2, 1}));
    EXPECT_FALSE((Array<int>{1, 2}).equals(Array<int>{1, 2, 3}));

    // Pointers compare by address, not by pointee.
    int x = 1, y = 1;
    // Both integers hold 1, yet the arrays differ because the two addresses do.
    EXPECT_FALSE((Array<int*>{&x}).equals(Array<int*>{&y}));
    EXPECT_TRUE((Array<int*>{&x}).equals(Array<int*>{&x}));

    // Null strings equal nothing, so arrays holding them are never equal.
    EXPECT_FALSE((Array<String>{String()}).equals(Array<String>{String()}));
}

TEST(Array, ElementsWithoutEqualityEqualOnlyThemselves)
{
    // This type has no equality operator, so the array has to fall back on the identity of the
    // object.
    struct Record
    {
        double a;
        double b;
    };
    Array<Record> first{{1.0, 2.0}};
    const Array<Record> second{{1.0, 2.0}};
    EXPECT_FALSE(first.equals(second));
    EXPECT_TRUE(first.equals(first));
    EXPECT_EQ(first.indexOf(Record{1.0, 2.0}), -1);
    // This finds the element because get hands out a reference to the stored object; the
    // equal-valued temporary above has another address and is not found.
    EXPECT_EQ(first.indexOf(first.get(0)), 0);
    EXPECT_TRUE(Array<Record>().equals(Array<Record>()));
}

TEST(Array, InsertAndRemoveKeepOrderAndEmptyTheVacatedSlots)
{
    Array<int> a{1, 2, 3, 4, 5};
    EXPECT_TRUE(a.insert(2, 9));
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 9, 3, 4, 5}));
    EXPECT_TRUE(a.addFirst(0));
    // After addFirst the array is 0, 1, 2, 9, 3, 4, 5, so index 3 holds the inserted 9. The next
    // two removals take the 0 from the front and the 5 from the end.
    EXPECT_EQ(a.removeAt(3), 9);
    EXPECT_EQ(a.removeFirst(), 0);
    EXPECT_EQ(a.removeLast(), 5);
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(slotsPastCountAreZero(a));
    const int capacity = a.capacity();
    a.removeAt(0);
    EXPECT_EQ(a.capacity(), capacity) << "removal never reallocates";
}

TEST(Array, RemoveOccurrences)
{
    Array<String> one = letters("a");
    EXPECT_TRUE(one.removeLastOccurrence("a"));
    EXPECT_EQ(one.size(), 0);

    Array<String> aba = letters("aba");
    // Searches from the end: of a, b, a the final a goes, leaving a, b. A value that is not there
    // returns false and changes nothing.
    EXPECT_TRUE(aba.removeLastOccurrence("a"));
    EXPECT_EQ(texts(aba), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(aba.removeLastOccurrence("q"));

    Array<String> xyxx = letters("xyxx");
    // Neighbouring matches are the edge case here: after one x is removed the next slides into its
    // index, and it must not be skipped.
    EXPECT_TRUE(xyxx.removeAllOccurrences("x"));
    EXPECT_EQ(texts(xyxx), (std::vector<std::string>{"y"}));
    EXPECT_FALSE(xyxx.removeAllOccurrences("x"));

    Array<String> abcb = letters("abcb");
    EXPECT_TRUE(abcb.removeFirstOccurrence("b"));
    EXPECT_EQ(texts(abcb), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(abcb.countOccurrences("b"), 1);
    EXPECT_EQ(abcb.indexOf("c"), 1);
    EXPECT_EQ(abcb.indexOf("q"), -1);

    // Passing one of the array's own elements is safe even though the
    // removals move and destroy it.
    Array<String> own = letters("xaxbx");
    EXPECT_TRUE(own.removeAllOccurrences(own.get(0)));
    EXPECT_EQ(texts(own), (std::vector<std::string>{"a", "b"}));
}

TEST(Array, RemoveAllAndRetainAll)
{
    Array<int> a{1, 2, 3, 2, 4, 1};
    // Each listed value goes with all its duplicates: both 2s and both 1s disappear, and 3 and 4
    // keep their order.
    a.removeAll(Array<int>{2, 1});
    EXPECT_EQ(values(a), (std::vector<int>{3, 4}));

    Array<int> self{1, 2, 2, 3};
    // The argument shrinks along with the array while it is being walked, and the result must
    // still be empty.
    self.removeAll(self);
    EXPECT_EQ(self.size(), 0);

    Array<int> kept{5, 6, 7, 6, 8};
    kept.retainAll(Array<int>{6, 8});
    EXPECT_EQ(values(kept), (std::vector<int>{6, 6, 8}));

    Array<int> cleared{1, 2, 3};
    // Nothing is in the empty list, so nothing is retained.
    cleared.retainAll(Array<int>());
    EXPECT_EQ(cleared.size(), 0);
}

TEST(Array, RetainAllRemovesElementsThatEqualNothing)
{
    // A null string, a null variant and NaN are not equal even to
    // themselves: searching for them finds nothing, so they are removed at
    // their index instead of being searched for again and again.
    Array<String> strings{String("a"), String(), String("b"), String()};
    // The list of values to keep contains a null too, but it cannot match the nulls in the array,
    // so both of those go.
    strings.retainAll(Array<String>{String("a"), String("b"), String()});
    EXPECT_EQ(texts(strings), (std::vector<std::string>{"a", "b"}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    Array<double> numbers{nan, 1.0, nan, 2.0};
    numbers.retainAll(Array<double>{1.0, 2.0, nan});
    EXPECT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers.get(0), 1.0);
    EXPECT_EQ(numbers.get(1), 2.0);

    Array<Pyrix::Variant> variants{Pyrix::Variant(), Pyrix::Variant(3), Pyrix::Variant()};
    // Array and argument are the same object. The 3 finds itself and stays, while the null
    // variants do not and are removed.
    variants.retainAll(variants);
    ASSERT_EQ(variants.size(), 1);
    EXPECT_EQ(variants.get(0).getInt(), 3);
}

TEST(Array, AddAllAndInsertAll)
{
    Array<int> a{1, 2};
    // The two calls report an empty argument differently: addAll returns false, as nothing was
    // added, while insertAll returns true.
    EXPECT_FALSE(a.addAll(Array<int>()));
    EXPECT_TRUE(a.insertAll(1, Array<int>()));
    EXPECT_EQ(values(a), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a.addAll(Array<int>{3, 4}));
    EXPECT_TRUE(a.insertAll(1, Array<int>{7, 8, 9}));
    EXPECT_EQ(values(a), (std::vector<int>{1, 7, 8, 9, 2, 3, 4}));
    EXPECT_TRUE(slotsPastCountAreZero(a));

    Array<String> s = letters("ab");
    // Appending the array to itself doubles ab to abab, and inserting it at the front doubles that
    // to eight elements. The source count has to be fixed before copying, or the growing array
    // would feed itself.
    EXPECT_TRUE(s.addAll(s));
    EXPECT_TRUE(s.insertAll(0, s));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "b", "a", "b", "a", "b", "a", "b"}));
}

TEST(Array, RemoveRange)
{
    struct Case
    {
        int start;
        int end;
        bool includeEnd;
        std::vector<std::string> expected;
    };
    // With the end included, 1 to 3 removes b, c and d; without it, only b and c. Equal bounds
    // remove nothing when the end is excluded and exactly one element when it is included.
    for (const Case& c : {Case{1, 3, true, {"a", "e"}}, Case{1, 3, false, {"a", "d", "e"}}, Case{0, 5, false, {}},
                          Case{2, 2, false, {"a", "b", "c", "d", "e"}}, Case{4, 4, true, {"a", "b", "c", "d"}}})
    {
        Array<String> a = letters("abcde");
        a.removeRange(c.start, c.end, c.includeEnd);
        EXPECT_EQ(texts(a), c.expected) << c.start << ".." << c.end << (c.includeEnd ? " inclusive" : "");
        // Reads the slots past the count directly, to show that removed strings leave null handles
        // behind and not stale ones.
        for (int i = a.size(); i < a.capacity(); ++i)
            EXPECT_TRUE(a.data()[i].isNull());
    }
}

TEST(Array, ResizeDestroysOrExposesEmptyElements)
{
    Array<String> a = letters("abcde");
    a.resize(2);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "b"}));
    // Growing again must not bring back c and d: shrinking destroyed them, and the exposed slots
    // read as null strings, or as zero for the integers below.
    a.resize(4);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "b", "<null>", "<null>"}));

    Array<int> n{1, 2, 3};
    n.resize(1);
    n.resize(3);
    EXPECT_EQ(values(n), (std::vector<int>{1, 0, 0}));
}

TEST(Array, ClearElementsAndClearAndFree)
{
    Array<String> a = letters("ab");
    // Empties each element but keeps the count, unlike clearAndFree, which also drops the storage
    // and leaves a null data pointer. The array stays usable afterwards and allocates again on the
    // next addition.
    a.clearElements();
    EXPECT_EQ(texts(a), (std::vector<std::string>{"<null>", "<null>"}));
    a.clearAndFree();
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_TRUE(a.add("again"));
    EXPECT_EQ(a.size(), 1);
}

TEST(Array, MoveElementShiftsTheElementsBetween)
{
    struct Case
    {
        int from;
        int to;
        std::vector<std::string> expected;
    };
    // The second number is the element's final index. Moving 4 to 1 takes e out and shifts b, c
    // and d up by one; moving 1 to 4 shifts c, d and e down.
    for (const Case& c : {Case{4, 1, {"a", "e", "b", "c", "d"}}, Case{1, 4, {"a", "c", "d", "e", "b"}},
                          Case{2, 2, {"a", "b", "c", "d", "e"}}, Case{0, 4, {"b", "c", "d", "e", "a"}}})
    {
        Array<String> s = letters("abcde");
        s.moveElement(c.from, c.to);
        EXPECT_EQ(texts(s), c.expected) << c.from << " -> " << c.to;

        // The byte-moved path of plain elements gives the same order.
        Array<char> p{'a', 'b', 'c', 'd', 'e'};
        p.moveElement(c.from, c.to);
        std::vector<std::string> plain;
        for (char ch : p)
            plain.push_back(std::string(1, ch));
        EXPECT_EQ(plain, c.expected);
    }
}

TEST(Array, SetSwapAndAddIfAbsent)
{
    Array<String> s = letters("abc");
    EXPECT_TRUE(s.set(1, "x"));
    s.swap(0, 2);
    // Swapping an element with itself must leave it intact.
    s.swap(1, 1);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"c", "x", "a"}));
    EXPECT_FALSE(s.addIfAbsent("x"));
    EXPECT_TRUE(s.addIfAbsent("y"));
    // Unlike addIfAbsent, push adds without searching, so y is now present twice.
    EXPECT_TRUE(s.push("y"));
    EXPECT_EQ(s.countOccurrences("y"), 2);
}

TEST(Array, InsertingAnElementOfTheSameArraySurvivesReallocation)
{
    Array<String> s(2);
    s.add("first");
    s.add("second");
    ASSERT_EQ(s.capacity(), s.size());
    // The array is full, so the insertion has to reallocate while its argument refers to an
    // element in the old storage. The value must be secured before that storage is released, or
    // the new slot would be filled from freed memory.
    EXPECT_TRUE(s.insert(0, s.get(1)));
    EXPECT_TRUE(s.add(s.get(0)));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"second", "first", "second", "second"}));
}

TEST(Array, ShiftsAndGrowthMoveElementsAndEveryElementIsDestroyedOnce)
{
    Tracked::reset();
    {
        Array<Tracked> a;
        for (int i = 0; i < 20; ++i)
            a.add(Tracked(i));
        // Only the values handed in are copied; growth moves.
        EXPECT_EQ(Tracked::copies, 20);
        // Taken as a baseline, so that the operations below are counted apart from the 20
        // additions.
        const int copiesBefore = Tracked::copies;
        a.insert(0, Tracked(100));
        a.removeAt(5);
        a.removeRange(2, 4, false);
        a.moveElement(10, 1);
        a.swap(2, 3);
        // The removed element is moved out to the caller, so it adds no copy. This object outlives
        // the calls below and is the extra one in the live count.
        Tracked removed = a.removeFirst();
        EXPECT_EQ(removed.value, 100);
        EXPECT_EQ(Tracked::copies - copiesBefore, 1) << "the inserted value only";
        a.resize(25);
        a.clearElements();
        a.resize(3);
        EXPECT_EQ(Tracked::live, a.size() + 1);
    }
    // The scope has ended, so both the array and the removed element are gone. A positive count
    // would mean a leaked element, a negative one a double destruction.
    EXPECT_EQ(Tracked::live, 0);
}

// An array that records the virtual calls the shared operations make, to
// show that every call between operations goes through the virtual table.
class RecordingArray : public Array<int>
{
public:
    std::vector<std::string> calls;

    // Each override records its call before forwarding to the base, so an outer operation appears
    // in the list ahead of the ones it triggers.
    bool insert(int32_t index, const int& value) override
    {
        calls.push_back("insert@" + std::to_string(index));
        return Array<int>::insert(index, value);
    }
    bool add(const int& value) override
    {
        calls.push_back("add");
        return Array<int>::add(value);
    }
    int removeAt(int32_t index) override
    {
        calls.push_back("removeAt@" + std::to_string(index));
        return Array<int>::removeAt(index);
    }
    bool removeAllOccurrences(const int& value) override
    {
        calls.push_back("removeAllOccurrences");
        return Array<int>::removeAllOccurrences(value);
    }
};

TEST(Array, OperationsCallEachOtherThroughTheVirtualTable)
{
    RecordingArray a;
    // addFirst goes straight to insert, while push and addIfAbsent go through add, which inserts
    // at the end. The second addIfAbsent finds the 3 and calls nothing.
    a.addFirst(1);
    a.push(2);
    a.addIfAbsent(3);
    a.addIfAbsent(3);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"insert@0", "add", "insert@1", "add", "insert@2"}));

    a.calls.clear();
    // From 1, 2, 3 the first call removes index 0, the next removes index 1 of the remaining two,
    // and the last finds the 2 at index 0.
    a.removeFirst();
    a.removeLast();
    a.removeFirstOccurrence(2);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"removeAt@0", "removeAt@1", "removeAt@0"}));

    a.calls.clear();
    a.add(7);
    a.add(8);
    // Cleared a second time so that the two additions stay out of the expected list.
    a.calls.clear();
    // Both operations delegate to removeAllOccurrences, which removes by index: the 8 at index 1
    // first, then the remaining 7 at index 0.
    a.removeAll(Array<int>{8});
    a.retainAll(Array<int>());
    EXPECT_EQ(a.calls,
              (std::vector<std::string>{"removeAllOccurrences", "removeAt@1", "removeAllOccurrences", "removeAt@0"}));
}
}
