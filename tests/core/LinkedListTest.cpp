/*
 * Exercises a doubly linked list through its index operations and its copies. The helpers walk it
 * once by the next pointers and once by the previous pointers; equal results show that an
 * insertion or removal has repaired both chains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LinkedList.h"
#include "core/String.h"

using Pyrix::LinkedList;

namespace
{
std::vector<int> forward(const LinkedList<int>& list)
{
    std::vector<int> out;
    for (auto* node = list.first(); node != nullptr; node = node->next)
        out.push_back(node->value);
    return out;
}

// Puts each value in front of those already read, so the result is in list order and can be
// compared directly with forward().
std::vector<int> backward(const LinkedList<int>& list)
{
    std::vector<int> out;
    for (auto* node = list.getLast(); node != nullptr; node = node->previous)
        out.insert(out.begin(), node->value);
    return out;
}

TEST(LinkedList, InsertAtAndRemoveAtKeepBothDirectionsLinked)
{
    LinkedList<int> list;
    list.insertAt(0, 2); // index == count appends
    list.append(4);
    list.insertAt(0, 1);
    // The list is 1, 2, 4 here, so index 2 puts 3 between 2 and 4.
    list.insertAt(2, 3);
    list.insertAt(4, 5);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(backward(list), forward(list));
    EXPECT_EQ(list.size(), 5);
    EXPECT_EQ(list.get(0)->value, 1);
    EXPECT_EQ(list.get(3)->value, 4);

    EXPECT_EQ(list.removeAt(4), 5);
    EXPECT_EQ(list.getLast()->value, 4);
    // Removing the head leaves 2, 3, 4, which is why index 1 then answers 3.
    EXPECT_EQ(list.removeAt(0), 1);
    EXPECT_EQ(list.removeAt(1), 3);
    EXPECT_EQ(forward(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(backward(list), forward(list));
}

TEST(LinkedList, RemovingTheOnlyNodeLeavesAnEmptyList)
{
    LinkedList<int> list;
    list.append(7);
    EXPECT_EQ(list.removeAt(0), 7);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.getLast(), nullptr);
    EXPECT_EQ(list.first(), nullptr);
    // Appending after the list ran empty would fail if either end still pointed to the removed
    // node.
    list.append(8);
    EXPECT_EQ(forward(list), (std::vector<int>{8}));
}

TEST(LinkedList, CopiesAreIndependent)
{
    LinkedList<Pyrix::String> list;
    list.append("a");
    list.append("b");
    LinkedList<Pyrix::String> copy(list);
    copy.removeAt(0);
    copy.append("c");
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.get(0)->value.toStdString(), "a");
    EXPECT_EQ(copy.get(0)->value.toStdString(), "b");
    list = copy;
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.get(1)->value.toStdString(), "c");
    // Self-assignment must not drop the nodes before they are copied.
    list = list;
    EXPECT_EQ(list.size(), 2);
}
}
