#pragma once

#include <cstdint>
#include <utility>

#include "core/HashMap.h"
#include "core/LinkedList.h"

namespace Pyrix
{
// A hash map that also records its entries in insertion order (through the
// map's entry hooks). Lookups do not reorder; the order survives any number
// of rehashes. Iteration (begin/end, entryAt) follows the insertion order.
template <typename K, typename V, typename HashGenerator = DefaultHashGenerator>
class LinkedHashMap : public HashMap<K, V, HashGenerator>
{
    using Base = HashMap<K, V, HashGenerator>;

public:
    using Entry = typename Base::Entry;

    explicit LinkedHashMap(int32_t capacity = 16, float loadFactor_ = 0.75f) : Base(capacity, loadFactor_) {}

    // A copy with the same buckets, chains and order.
    LinkedHashMap(const LinkedHashMap& other) : Base(other)
    {
        // The chains were copied shape for shape: pair old and new entries
        // by position, then rebuild the order from the pairs.
        HashMap<const void*, Entry*> copyOf(other.entryCount > 0 ? other.entryCount * 2 : 16);
        for (int32_t b = 0; b < other.buckets.size(); ++b)
        {
            Entry* mine = this->buckets.get(b);
            for (const Entry* theirs = other.buckets.get(b); theirs != nullptr;
                 theirs = theirs->next, mine = mine->next)
                copyOf.set(theirs, mine);
        }
        for (auto* node = other.order.first(); node != nullptr; node = node->next)
            order.append(copyOf.get(node->value));
    }

    // Removes every entry, then adds the other's entries in its insertion
    // order.
    LinkedHashMap& operator=(const LinkedHashMap& other)
    {
        Base::operator=(other);
        return *this;
    }

    ~LinkedHashMap() override { order.clear(); }

    // The entry at a position of the insertion order (0 = first inserted);
    // not validated.
    Entry* entryAt(int32_t index) const noexcept { return order.get(index)->value; }

    class Iterator
    {
    public:
        explicit Iterator(typename LinkedList<Entry*>::Node* node_) noexcept : node(node_) {}
        Entry& operator*() const noexcept { return *node->value; }
        Entry* operator->() const noexcept { return node->value; }
        Iterator& operator++() noexcept
        {
            node = node->next;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return node == other.node; }

    private:
        typename LinkedList<Entry*>::Node* node;
    };

    Iterator begin() const noexcept { return Iterator(order.first()); }
    Iterator end() const noexcept { return Iterator(nullptr); }

    // The map's entries in insertion order.
    LinkedList<Entry*> order;

protected:
    void entryAccessed(Entry*) override {}
    void entryAdded(Entry* entry) override { order.append(entry); }
    void entryUpdated(Entry* entry) override { entryAccessed(entry); }

    // Finds the entry's node from the first node and removes it.
    void entryRemoved(Entry* entry) override
    {
        int32_t index = 0;
        for (auto* node = order.first(); node != nullptr; node = node->next, ++index)
        {
            if (node->value == entry)
            {
                order.removeAt(index);
                return;
            }
        }
    }

    // Rebuilds as a new linked map filled in insertion order, whose own
    // order list then takes this map's place.
    void rehash(int32_t newCapacity) override
    {
        LinkedHashMap table(newCapacity, this->loadFactor);
        for (auto* node = order.first(); node != nullptr; node = node->next)
            table.put(std::move(node->value->key), std::move(node->value->value));
        this->swapTables(table);
        order.swapWith(table.order);
    }

    void collectEntries(PointersArray<Entry>& out) const override
    {
        for (auto* node = order.first(); node != nullptr; node = node->next)
            out.add(node->value);
    }
};
}
