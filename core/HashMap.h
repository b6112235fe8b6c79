#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/DefaultHashGenerator.h"
#include "core/PointersArray.h"

namespace Pyrix
{
// A chained hash table. The bucket array holds the head of each chain; a new
// entry goes to the head of its bucket's chain, and the table doubles when an
// insertion finds the entry count already at the threshold (bucket count x
// load factor). Iteration runs through the buckets in ascending order, each
// chain from its head: stored output that walks a map follows that order, so
// the hash, the bucket index and the growth rule are fixed.
//
// The four entry hooks are empty here; LinkedHashMap fills them to keep the
// insertion order.
template <typename K, typename V, typename HashGenerator = DefaultHashGenerator>
class HashMap
{
public:
    struct Entry
    {
        K key;
        V value;
        Entry* next = nullptr; // next entry of the same bucket
    };

    static constexpr int32_t maximumBucketCount = 1 << 30;

    // The bucket count is capacity rounded up to a power of two (at most
    // 2^30; a capacity below 1 gives one bucket); the threshold is bucket
    // count x loadFactor, truncated.
    explicit HashMap(int32_t capacity = 16, float loadFactor_ = 0.75f) : buckets(16), loadFactor(loadFactor_)
    {
        const int32_t n = bucketCountFor(capacity);
        threshold = static_cast<int32_t>(static_cast<float>(n) * loadFactor);
        buckets.setSize(n);
    }

    // Copies every chain entry by entry in the same order, so the copy
    // iterates exactly like its source; no hook runs.
    HashMap(const HashMap& other)
        : buckets(16), entryCount(other.entryCount), threshold(other.threshold), loadFactor(other.loadFactor)
    {
        buckets.setSize(other.buckets.size());
        for (int32_t b = 0; b < other.buckets.size(); ++b)
        {
            Entry** tail = &buckets.get(b);
            for (const Entry* e = other.buckets.get(b); e != nullptr; e = e->next)
            {
                *tail = new Entry{e->key, e->value, nullptr};
                tail = &(*tail)->next;
            }
        }
    }

    // Removes every entry (entryRemoved runs for each; the bucket count
    // stays), takes the other's load factor and threshold, then puts all of
    // the other's entries in its iteration order.
    HashMap& operator=(const HashMap& other)
    {
        if (this == &other)
            return *this;
        for (int32_t b = 0; b < buckets.size(); ++b)
        {
            while (Entry* e = buckets.get(b))
            {
                buckets.get(b) = e->next;
                --entryCount;
                entryRemoved(e);
                delete e;
            }
        }
        loadFactor = other.loadFactor;
        threshold = other.threshold;
        // putAll's result, built without its search for each key: the table
        // is empty and the other's keys are distinct, so every one is new.
        // (The search would walk chains that grow with the entries: the table
        // keeps its bucket count while the other's threshold holds.)
        PointersArray<Entry> entries(other.entryCount);
        other.collectEntries(entries);
        for (int32_t i = 0; i < entries.size(); ++i)
            insertNew(entries.get(i)->key, entries.get(i)->value);
        return *this;
    }

    virtual ~HashMap() { deleteAllEntries(); }

    int32_t size() const noexcept { return entryCount; }
    bool isEmpty() const noexcept { return entryCount == 0; }
    int32_t getBucketCount() const noexcept { return buckets.size(); }
    int32_t getThreshold() const noexcept { return threshold; }
    float getLoadFactor() const noexcept { return loadFactor; }

    // The bucket of a key with hash h in a table of n buckets (a power of
    // two): the signed remainder, then two rounds of shift-and-xor mixing.
    static int32_t indexFor(int64_t hash, int32_t n) noexcept
    {
        const auto r = static_cast<int32_t>(hash % n);
        const int32_t g = r ^ (r >> 20) ^ (r >> 12);
        return (g ^ (g >> 7) ^ (g >> 4)) & (n - 1);
    }

    // The key's entry, or null; no hook runs.
    Entry* findEntry(const K& key) const
    {
        for (Entry* e = buckets.get(indexFor(HashGenerator::generate(key), buckets.size())); e != nullptr; e = e->next)
            if (e->key == key)
                return e;
        return nullptr;
    }

    bool containsKey(const K& key) const { return findEntry(key) != nullptr; }

    // The value of a present key (entryAccessed runs). An absent key is a
    // caller error: it answers a default value that is not part of the map.
    V& get(const K& key)
    {
        Entry* e = findEntry(key);
        if (e == nullptr)
        {
            static_assert(std::is_default_constructible_v<V>, "HashMap values need a default value");
            thread_local V absent;
            absent = V();
            return absent;
        }
        entryAccessed(e);
        return e->value;
    }

    // Replaces the value of a present key (entryUpdated), or adds a new entry
    // at the head of its bucket (entryAdded) and doubles the table when the
    // count before the insertion had reached the threshold.
    void set(const K& key, const V& value) { put(key, value); }

    // False when the key is absent; otherwise unlinks the entry, runs
    // entryRemoved and deletes it.
    bool remove(const K& key)
    {
        Entry** link = &buckets.get(indexFor(HashGenerator::generate(key), buckets.size()));
        for (Entry* e = *link; e != nullptr; link = &e->next, e = e->next)
        {
            if (e->key == key)
            {
                *link = e->next;
                --entryCount;
                entryRemoved(e);
                delete e;
                return true;
            }
        }
        return false;
    }

    // set for every entry of the other map, in the other map's iteration
    // order.
    void putAll(const HashMap& other)
    {
        if (&other == this)
            return;
        PointersArray<Entry> entries(other.entryCount);
        other.collectEntries(entries);
        for (int32_t i = 0; i < entries.size(); ++i)
            set(entries.get(i)->key, entries.get(i)->value);
    }

    // Iteration in bucket order, each chain from its head.
    class Iterator
    {
    public:
        Iterator(const HashMap* map_, int32_t bucket_, Entry* entry_) noexcept
            : map(map_), bucket(bucket_), entry(entry_)
        {
            if (entry == nullptr)
                advanceBucket();
        }
        Entry& operator*() const noexcept { return *entry; }
        Entry* operator->() const noexcept { return entry; }
        Iterator& operator++() noexcept
        {
            entry = entry->next;
            if (entry == nullptr)
            {
                ++bucket;
                advanceBucket();
            }
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return entry == other.entry; }

    private:
        void advanceBucket() noexcept
        {
            while (bucket < map->buckets.size() && (entry = map->buckets.get(bucket)) == nullptr)
                ++bucket;
        }

        const HashMap* map;
        int32_t bucket;
        Entry* entry;
    };

    Iterator begin() const noexcept { return Iterator(this, 0, nullptr); }
    Iterator end() const noexcept { return Iterator(this, buckets.size(), nullptr); }

    // Bucket heads (the count is the bucket count), entry count, threshold
    // and load factor; readable for walks over the table.
    PointersArray<Entry> buckets;
    int32_t entryCount = 0;
    int32_t threshold = 0;
    float loadFactor = 0.75f;

protected:
    // Hooks run by get (accessed), set (added or updated) and remove
    // (removed, after the unlink and before the deletion).
    virtual void entryAccessed(Entry*) {}
    virtual void entryAdded(Entry*) {}
    virtual void entryUpdated(Entry*) {}
    virtual void entryRemoved(Entry*) {}

    // Rebuilds the table with newCapacity buckets: the old entries, buckets
    // in ascending order and chains from their heads, are inserted by the
    // set rule into a new table, which then takes this table's place. Every
    // entry is a new object afterwards; entries sharing a new bucket appear
    // in the reverse of their visiting order.
    virtual void rehash(int32_t newCapacity)
    {
        HashMap table(newCapacity, loadFactor);
        for (int32_t b = 0; b < buckets.size(); ++b)
            for (Entry* e = buckets.get(b); e != nullptr; e = e->next)
                table.put(std::move(e->key), std::move(e->value));
        swapTables(table);
    }

    // The entries in iteration order (used by putAll).
    virtual void collectEntries(PointersArray<Entry>& out) const
    {
        for (int32_t b = 0; b < buckets.size(); ++b)
            for (Entry* e = buckets.get(b); e != nullptr; e = e->next)
                out.add(e);
    }

    template <typename KeyArgument, typename ValueArgument>
    void put(KeyArgument&& key, ValueArgument&& value)
    {
        if (Entry* e = findEntry(key))
        {
            e->value = std::forward<ValueArgument>(value);
            entryUpdated(e);
            return;
        }
        insertNew(std::forward<KeyArgument>(key), std::forward<ValueArgument>(value));
    }

    // put's insertion of a key known to be absent.
    template <typename KeyArgument, typename ValueArgument>
    void insertNew(KeyArgument&& key, ValueArgument&& value)
    {
        Entry*& head = buckets.get(indexFor(HashGenerator::generate(key), buckets.size()));
        auto* fresh = new Entry{std::forward<KeyArgument>(key), std::forward<ValueArgument>(value), head};
        head = fresh;
        entryAdded(fresh);
        const int32_t before = entryCount++;
        if (before >= threshold && buckets.size() < maximumBucketCount)
            rehash(buckets.size() * 2);
    }

    void swapTables(HashMap& other) noexcept
    {
        buckets.swapContents(other.buckets);
        std::swap(entryCount, other.entryCount);
        std::swap(threshold, other.threshold);
        std::swap(loadFactor, other.loadFactor);
    }

private:
    static int32_t bucketCountFor(int32_t capacity) noexcept
    {
        int32_t n = 1;
        while (n < capacity && n < maximumBucketCount)
            n <<= 1;
        return n;
    }

    void deleteAllEntries() noexcept
    {
        for (int32_t b = 0; b < buckets.size(); ++b)
        {
            Entry* e = buckets.get(b);
            while (e != nullptr)
            {
                Entry* next = e->next;
                delete e;
                e = next;
            }
            buckets.get(b) = nullptr;
        }
        entryCount = 0;
    }
};
}
