/*
 * Checks the array's sort through comparators that order numbers, keyed records and text handles,
 * in both directions. A counting comparator shows when no comparison is made, and an array
 * subclass overriding swap shows that exchanges go through the virtual call. The records carry a
 * tag next to their key, so the tests can also see where equal keys end up. Results are copied
 * into standard containers before comparing, which keeps the checks independent of the array's own
 * equality.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AbstractComparator.h"
#include "core/Array.h"
#include "core/String.h"

using Pyrix::AbstractComparator;
using Pyrix::Array;

namespace
{
// A record with a sort key and a tag that tells equal keys apart.
struct Item
{
    int key = 0;
    char tag = 0;
    bool operator==(const Item& o) const { return key == o.key && tag == o.tag; }
};

class ByKey : public AbstractComparator<Item>
{
public:
    // Mutable because compare is const and still has to count its calls.
    mutable int comparisons = 0;
    int32_t compare(const Item& a, const Item& b) const override
    {
        ++comparisons;
        // Branches rather than a subtraction, so keys far apart cannot overflow the result.
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
    bool equals(const Item& a, const Item& b) const override { return a.key == b.key; }
};

class Numeric : public AbstractComparator<int>
{
public:
    int32_t compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
    bool equals(const int& a, const int& b) const override { return a == b; }
};

// Counts the exchanges the sort makes through the virtual swap.
class SwapCountingArray : public Array<int>
{
public:
    using Array<int>::Array;
    int swaps = 0;
    // Counts first, then forwards to the base, so the order of the elements is the same as without
    // counting.
    void swap(int32_t i, int32_t j) override
    {
        ++swaps;
        Array<int>::swap(i, j);
    }
};

std::string tags(const Array<Item>& a)
{
    std::string s;
    for (const Item& item : a)
        s += item.tag;
    return s;
}

std::vector<int> values(const Array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

TEST(ArraySort, EmptyAndSingleElementArraysAreNotCompared)
{
    ByKey comparator;
    Array<Item> empty;
    empty.sort(comparator);
    Array<Item> one{{1, 'a'}};
    one.sort(comparator, false);
    EXPECT_EQ(comparator.comparisons, 0);
    EXPECT_EQ(tags(one), "a");
}

TEST(ArraySort, ThreeElementsInBothDirections)
{
    Numeric numeric;
    Array<int> up{3, 1, 2};
    up.sort(numeric, true);
    EXPECT_EQ(values(up), (std::vector<int>{1, 2, 3}));
    Array<int> down{3, 1, 2};
    down.sort(numeric, false);
    EXPECT_EQ(values(down), (std::vector<int>{3, 2, 1}));
}

TEST(ArraySort, AnAlreadySortedArrayStaysUnchanged)
{
    Numeric numeric;
    const std::vector<int> ascending{1, 2, 3, 4, 5, 6, 7};
    SwapCountingArray up{1, 2, 3, 4, 5, 6, 7};
    up.sort(numeric, true);
    EXPECT_EQ(values(up), ascending);
    EXPECT_GT(up.swaps, 0) << "exchanges go through the virtual swap, even of an element with itself";

    SwapCountingArray down{7, 6, 5, 4, 3, 2, 1};
    down.sort(numeric, false);
    EXPECT_EQ(values(down), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
}

TEST(ArraySort, EqualElementsEndInTheQuicksortsExactOrder)
{
    // Stored lists (files, programs) come out in this order, so the
    // placement of equivalent elements is part of the behaviour.
    ByKey comparator;
    const Array<Item> input{{1, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}, {1, 'e'}};

    Array<Item> up(input);
    up.sort(comparator, true);
    // A stable sort would give "bdace" here and "acebd" for the descending case, so these two
    // expectations pin the order of this particular algorithm. Replacing the sort with a stable
    // one fails them.
    EXPECT_EQ(tags(up), "dbeac");

    Array<Item> down(input);
    down.sort(comparator, false);
    EXPECT_EQ(tags(down), "ceadb");
}

TEST(ArraySort, LargerInputsComeOutOrdered)
{
    Numeric numeric;
    Array<int> a;
    unsigned state = 12345;
    for (int i = 0; i < 500; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the fixed seed yields the same 500 values on
        // each run. Reducing them to 0..49 forces many duplicates, which the non-strict
        // comparisons below allow for.
        state = state * 1103515245u + 12345u;
        a.add(static_cast<int>((state >> 16) % 50));
    }
    a.sort(numeric);
    for (int i = 1; i < a.size(); ++i)
        ASSERT_LE(a.get(i - 1), a.get(i));
    a.sort(numeric, false);
    for (int i = 1; i < a.size(); ++i)
        ASSERT_GE(a.get(i - 1), a.get(i));
}

TEST(ArraySort, QuickSortOfASubrangeLeavesTheRestAlone)
{
    Numeric numeric;
    Array<int> a{9, 5, 3, 4, 1, 0};
    // Both bounds are inclusive: indices 1 to 4 hold 5, 3, 4, 1 and become 1, 3, 4, 5, while 9 and
    // 0 outside stay put.
    a.quickSort(numeric, 1, 4, true);
    EXPECT_EQ(values(a), (std::vector<int>{9, 1, 3, 4, 5, 0}));
}

class ByText : public AbstractComparator<Pyrix::String>
{
public:
    int32_t compare(const Pyrix::String& a, const Pyrix::String& b) const override { return a.compare(b); }
    bool equals(const Pyrix::String& a, const Pyrix::String& b) const override { return a == b; }
};

TEST(ArraySort, SortsSharedTextHandles)
{
    ByText comparator;
    Array<Pyrix::String> names{"delta", "alpha", "charlie", "bravo"};
    names.sort(comparator);
    std::vector<std::string> out;
    for (const auto& s : names)
        out.push_back(s.toStdString());
    EXPECT_EQ(out, (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
}
}
