#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/Array.h"

namespace Pyrix
{
// An array that refuses an element equal to one it already holds (presence
// by indexOf with the element's equality; a null string equals nothing, so
// null strings are never refused). Removal, search, move and swap are the
// array's; push and addIfAbsent reach the set's add.
template <typename T>
class Set : public Array<T>
{
    using Base = Array<T>;

public:
    Set() noexcept = default;
    explicit Set(int32_t initialCapacity) noexcept : Base(initialCapacity) {}

    // The listed elements in order, duplicates left out.
    Set(std::initializer_list<T> elements) : Base(static_cast<int32_t>(elements.size()))
    {
        for (const T& element : elements)
            add(element);
    }

    Set(const Set&) = default;
    Set(Set&&) noexcept = default;
    Set& operator=(const Set&) = default;
    Set& operator=(Set&&) noexcept = default;

    // False when an equal element is present anywhere (index included).
    bool set(int32_t index, const T& value) override
    {
        if (this->indexOf(value) != -1)
            return false;
        return Base::set(index, value);
    }

    bool insert(int32_t index, const T& value) override
    {
        if (this->indexOf(value) != -1)
            return false;
        return Base::insert(index, value);
    }

    bool addFirst(const T& value) override
    {
        if (this->indexOf(value) != -1)
            return false;
        return insert(0, value);
    }

    bool add(const T& value) override
    {
        if (this->indexOf(value) != -1)
            return false;
        return insert(this->count, value);
    }

    // Element i of other goes to index + i whether or not earlier ones were
    // refused (a refused element leaves no gap); a position past the end is
    // taken as the end. True only when every element was inserted.
    bool insertAll(int32_t index, const Array<T>& other) override
    {
        if (&other == this)
        {
            const Array<T> snapshot(other);
            return insertAll(index, snapshot);
        }
        bool all = true;
        for (int32_t i = 0; i < other.size(); ++i)
        {
            int32_t position = index + i;
            if (position > this->count)
                position = this->count;
            if (!insert(position, other.get(i)))
                all = false;
        }
        return all;
    }

    // push of every element of other; true only when every one was added
    // (true for an empty other).
    bool addAll(const Array<T>& other) override
    {
        bool all = true;
        const int32_t n = other.size();
        for (int32_t i = 0; i < n; ++i)
            if (!this->push(other.get(i)))
                all = false;
        return all;
    }
};
}
