/*
 * Exercises a hash map that also remembers the order in which keys were first set. Each test fills
 * a map and reads the order back by iteration, mostly through keysInOrder, and compares it with
 * the order the calls imply. Lookups, the bucket count and the map's linked order list are checked
 * beside it, so that hashing and ordering cannot drift apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LinkedHashMap.h"
#include "core/String.h"
#include "core/Variant.h"

using Pyrix::LinkedHashMap;
using Pyrix::String;

namespace
{
template <typename V>
std::vector<std::string> keysInOrder(const LinkedHashMap<String, V>& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key.toStdString());
    return keys;
}

TEST(LinkedHashMap, KeepsInsertionOrderAcrossRehashes)
{
    LinkedHashMap<String, int> map;
    map.set("c", 1);
    map.set("a", 2);
    map.set("b", 3);
    EXPECT_EQ(keysInOrder(map), (std::vector<std::string>{"c", "a", "b"}));

    // Mirrors the map by hand: three keys already set, then forty more, 43 in all.
    std::vector<std::string> expected{"c", "a", "b"};
    for (int i = 0; i < 40; ++i)
    {
        const std::string key = "key" + std::to_string(i);
        map.set(key.c_str(), i);
        expected.push_back(key);
    }
    // 43 entries have led to 64 buckets here, and the order has to survive each regrouping on the
    // way.
    EXPECT_EQ(map.getBucketCount(), 64);
    EXPECT_EQ(keysInOrder(map), expected);
    EXPECT_EQ(map.get("a"), 2);
    EXPECT_EQ(map.get("key39"), 39);

    EXPECT_TRUE(map.remove("a"));
    // "a" was set second, so it sits at index 1 of the expected list.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(keysInOrder(map), expected);
    EXPECT_EQ(map.entryAt(0)->key.toStdString(), "c");
    EXPECT_EQ(map.entryAt(1)->key.toStdString(), "b");
    EXPECT_EQ(map.order.size(), map.size());
}

TEST(LinkedHashMap, UpdatesAndLookupsDoNotReorder)
{
    LinkedHashMap<String, int> map;
    map.set("x", 1);
    map.set("y", 2);
    // Setting a present key replaces its value but keeps its place, so "x" stays ahead of "y".
    map.set("x", 3);
    (void)map.get("x");
    EXPECT_EQ(keysInOrder(map), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(map.get("x"), 3);
}

TEST(LinkedHashMap, CopiesKeepBucketsAndOrder)
{
    LinkedHashMap<String, Pyrix::Variant> source;
    for (const char* key : {"zeta", "alpha", "mid", "beta"})
        source.set(key, Pyrix::Variant(key));
    const LinkedHashMap<String, Pyrix::Variant> copy(source);
    EXPECT_EQ(keysInOrder(copy), keysInOrder(source));
    EXPECT_EQ(copy.findEntry("mid")->value.getString().toStdString(), "mid");
    // Different addresses for the same key show that the copy has entries of its own.
    EXPECT_NE(copy.findEntry("mid"), source.findEntry("mid"));

    LinkedHashMap<String, Pyrix::Variant> assigned;
    // This earlier entry must be gone after the assignment, which replaces the content and does
    // not merge.
    assigned.set("old", Pyrix::Variant(1));
    assigned = source;
    EXPECT_EQ(keysInOrder(assigned), (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));
    EXPECT_FALSE(assigned.containsKey("old"));
}

TEST(LinkedHashMap, RemovingEveryEntryEmptiesTheOrder)
{
    LinkedHashMap<int32_t, int> map(1, 0.75f);
    for (int i = 0; i < 10; ++i)
        map.set(i, i);
    // Removes 9, 7, 5, 3, 1: the first is the last entry in order, the others lie between two
    // neighbours.
    for (int i = 9; i >= 0; i -= 2)
        EXPECT_TRUE(map.remove(i));
    std::vector<int> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<int>{0, 2, 4, 6, 8}));
    // Takes the first remaining entry each time; 8 is finally both first and last, so both ends
    // must be reset.
    for (int i = 0; i < 10; i += 2)
        EXPECT_TRUE(map.remove(i));
    EXPECT_EQ(map.order.size(), 0);
    EXPECT_EQ(map.order.getLast(), nullptr);
    EXPECT_TRUE(map.begin() == map.end());
}
}
