#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/HashMap.h"
#include "core/String.h"
#include "support/BoundedChild.h"

using Pyrix::HashMap;
using Pyrix::String;

namespace
{
template <typename V>
std::vector<std::string> keysInOrder(const HashMap<String, V>& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key.toStdString());
    return keys;
}

std::vector<int> keysInOrder(const HashMap<int32_t, int>& map)
{
    std::vector<int> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    return keys;
}

// A map that records its hooks.
class HookedMap : public HashMap<int32_t, int>
{
public:
    std::vector<std::string> hooks;

protected:
    void entryAccessed(Entry* e) override { hooks.push_back("accessed " + std::to_string(e->key)); }
    void entryAdded(Entry* e) override { hooks.push_back("added " + std::to_string(e->key)); }
    void entryUpdated(Entry* e) override { hooks.push_back("updated " + std::to_string(e->key)); }
    void entryRemoved(Entry* e) override { hooks.push_back("removed " + std::to_string(e->key)); }
};

TEST(HashMap, BucketIndexOfAHash)
{
    struct Case
    {
        int64_t hash;
        int32_t buckets;
        int32_t index;
    };
    for (const Case c : {Case{5, 16, 5}, Case{-3, 16, 13}, Case{37, 16, 5}, Case{16, 32, 17}, Case{0, 1, 0},
                         Case{INT_MIN, 16, 0}, Case{96354, 16, 2}})
        EXPECT_EQ((HashMap<int32_t, int>::indexFor(c.hash, c.buckets)), c.index) << c.hash << " in " << c.buckets;
}

TEST(HashMap, CapacityRoundsUpToAPowerOfTwo)
{
    struct Case
    {
        int32_t capacity;
        int32_t buckets;
        int32_t threshold;
    };
    for (const Case c : {Case{16, 16, 12}, Case{17, 32, 24}, Case{1, 1, 0}, Case{3, 4, 3}, Case{0, 1, 0}})
    {
        const HashMap<int32_t, int> map(c.capacity, 0.75f);
        EXPECT_EQ(map.getBucketCount(), c.buckets) << c.capacity;
        EXPECT_EQ(map.getThreshold(), c.threshold) << c.capacity;
        EXPECT_EQ(map.size(), 0);
    }
}

TEST(HashMap, DoublesWhenAnInsertionFindsTheCountAtTheThreshold)
{
    HashMap<int32_t, int> map;
    for (int i = 0; i < 12; ++i)
        map.set(i, i);
    EXPECT_EQ(map.getBucketCount(), 16);
    map.set(12, 12);
    EXPECT_EQ(map.getBucketCount(), 32);
    EXPECT_EQ(map.getThreshold(), 24);
    for (int i = 13; i < 24; ++i)
        map.set(i, i);
    EXPECT_EQ(map.getBucketCount(), 32);
    map.set(24, 24);
    EXPECT_EQ(map.getBucketCount(), 64);
    EXPECT_EQ(map.getThreshold(), 48);
    for (int i = 0; i <= 24; ++i)
        EXPECT_EQ(map.get(i), i);

    HashMap<int32_t, int> tiny(1, 0.75f);
    tiny.set(1, 1);
    EXPECT_EQ(tiny.getBucketCount(), 2);
    EXPECT_EQ(tiny.getThreshold(), 1);
    tiny.set(2, 2);
    EXPECT_EQ(tiny.getBucketCount(), 4);
    EXPECT_EQ(tiny.getThreshold(), 3);
    EXPECT_EQ(tiny.get(1) + tiny.get(2), 3);
}

TEST(HashMap, NegatedKeysShareAChainAndBothAreFound)
{
    HashMap<int32_t, int> map;
    map.set(5, 50);
    map.set(-5, -50);
    map.set(INT_MIN, 1);
    EXPECT_EQ(map.get(5), 50);
    EXPECT_EQ(map.get(-5), -50);
    EXPECT_EQ(map.get(INT_MIN), 1);
    EXPECT_EQ(map.buckets.get(5)->key, -5) << "newest at the head";
    EXPECT_EQ(map.buckets.get(5)->next->key, 5);
    EXPECT_TRUE(map.remove(5));
    EXPECT_EQ(map.get(-5), -50);
    EXPECT_FALSE(map.containsKey(5));
}

TEST(HashMap, HooksRunForAddUpdateAccessAndRemove)
{
    HookedMap map;
    map.set(1, 10);
    map.set(1, 11);
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.get(1), 11);
    EXPECT_NE(map.findEntry(1), nullptr);
    EXPECT_FALSE(map.remove(2));
    EXPECT_EQ(map.size(), 1);
    EXPECT_TRUE(map.remove(1));
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map.hooks, (std::vector<std::string>{"added 1", "updated 1", "accessed 1", "removed 1"}));
}

TEST(HashMap, StringKeysIterateInBucketOrderNewestFirstWithinABucket)
{
    HashMap<String, int> map(16, 0.75f);
    const char* keys[] = {"Input Level", "Amp1 Gain",        "Routing",          "Cab2 Mic X",
                          "Preset BPM",  "GUIScalingFactor", "AmpCabinetLocked", "Tuner Status"};
    for (int i = 0; i < 8; ++i)
        map.set(keys[i], i);
    // "Input Level", "Preset BPM" and "AmpCabinetLocked" share bucket 14.
    EXPECT_EQ(keysInOrder(map),
              (std::vector<std::string>{"Amp1 Gain", "Routing", "Tuner Status", "GUIScalingFactor", "Cab2 Mic X",
                                        "AmpCabinetLocked", "Preset BPM", "Input Level"}));
    EXPECT_EQ(map.get("Routing"), 2);
    EXPECT_FALSE(map.containsKey(String()));
    EXPECT_FALSE(map.containsKey("routing"));
}

TEST(HashMap, RehashReversesEntriesThatShareANewBucket)
{
    HashMap<String, int> map;
    for (int i = 0; i < 12; ++i)
        map.set(String(("k" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(keysInOrder(map),
              (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4", "k10", "k5", "k11", "k6", "k7", "k8", "k9"}));
    map.set("k12", 12);
    EXPECT_EQ(map.getBucketCount(), 32);
    EXPECT_EQ(keysInOrder(map), (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4", "k5", "k10", "k6", "k11", "k7",
                                                          "k12", "k8", "k9"}));
}

TEST(HashMap, CopiesIterateExactlyLikeTheirSource)
{
    HashMap<int32_t, int> source;
    for (int k : {1, 17, 33, 2, -2})
        source.set(k, k * 10);
    const HashMap<int32_t, int> copy(source);
    EXPECT_EQ(keysInOrder(copy), keysInOrder(source));
    EXPECT_EQ(keysInOrder(source), (std::vector<int>{33, 17, 1, -2, 2}));

    HookedMap target;
    target.set(7, 7);
    target.set(8, 8);
    target.hooks.clear();
    HashMap<int32_t, int>& asMap = target;
    asMap = HashMap<int32_t, int>();
    EXPECT_EQ(target.hooks, (std::vector<std::string>{"removed 7", "removed 8"}));
    // Assignment puts the source's entries in its iteration order, so each
    // chain comes out reversed.
    asMap = source;
    EXPECT_EQ(keysInOrder(asMap), (std::vector<int>{1, 17, 33, 2, -2}));
    EXPECT_EQ(target.get(-2), -20);
    asMap = asMap;
    EXPECT_EQ(asMap.size(), 5);
}

TEST(HashMap, PointerAndByteKeys)
{
    int objects[3];
    HashMap<const void*, int> byAddress;
    for (int i = 0; i < 3; ++i)
        byAddress.set(&objects[i], i);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(byAddress.get(&objects[i]), i);

    HashMap<uint8_t, String> byByte;
    for (int b = 0; b < 256; ++b)
        byByte.set(static_cast<uint8_t>(b), String(b, "%i"));
    EXPECT_EQ(byByte.size(), 256);
    EXPECT_EQ(byByte.get(200).toStdString(), "200");
    EXPECT_TRUE(byByte.remove(200));
    EXPECT_FALSE(byByte.containsKey(200));
}

TEST(HashMap, ReplacingAValueKeepsTheEntry)
{
    HashMap<String, String> map;
    map.set("a", "1");
    auto* entry = map.findEntry("a");
    map.set("a", "2");
    EXPECT_EQ(map.findEntry("a"), entry);
    EXPECT_EQ(map.get("a").toStdString(), "2");
}
}

// Assigning a large map takes time linear in its size (a bank's metadata
// table of 80,000 entries once took 12 s to copy: each entry searched the
// target's chains, which grow while the target keeps its bucket count).
TEST(HashMap, AssigningALargeMapTakesLinearTime)
{
    if (PyrixTest::addressSanitizerBuild)
        GTEST_SKIP() << "the processor-time bound is set for an optimised build";
    HashMap<String, int> source;
    for (int i = 0; i < 400000; ++i)
        source.set(String(("key " + std::to_string(i)).c_str()), i);
    const std::string failure = PyrixTest::failureWithinBounds(uint64_t(1) << 30, 20, [&source] {
        HashMap<String, int> target;
        target.set(String("old"), -1);
        target = source;
        if (target.size() != source.size() || target.containsKey(String("old")))
            return false;
        for (int i = 0; i < 400000; i += 997)
            if (target.get(String(("key " + std::to_string(i)).c_str())) != i)
                return false;
        return true;
    });
    EXPECT_EQ(failure, "");
}
