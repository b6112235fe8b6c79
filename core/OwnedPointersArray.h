#pragma once

#include <cstdint>

#include "core/ObjectAllocator.h"
#include "core/PointersArray.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// A pointer array that owns its objects: a pointer handed to set, insert,
// add, push, addAll or insertAll becomes owned, and every operation that
// drops an element deletes its object (removals, resize, setSize, clearing,
// destruction). An object must never be held twice or by two owning
// containers.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersArray : public PointersArray<T>, public Uncopyable
{
    using Base = PointersArray<T>;

public:
    OwnedPointersArray() noexcept = default;
    explicit OwnedPointersArray(int32_t initialCapacity) noexcept : Base(initialCapacity) {}

    ~OwnedPointersArray() override { deleteObjects(); }

    // Deletes every held object in ascending order and nulls its slot; the
    // count is unchanged.
    void deleteObjects() noexcept
    {
        T** d = this->storage.data;
        for (int32_t i = 0; i < this->count; ++i)
        {
            T* object = d[i];
            d[i] = nullptr;
            Deleter::deleteObject(object);
        }
    }

    // Stores object at index and deletes the object it replaces; false (and
    // nothing deleted) when that very pointer is already there.
    bool set(int32_t index, T* const& object) override
    {
        T*& slot = this->storage.data[index];
        if (slot == object)
            return false;
        T* replaced = slot;
        slot = object;
        Deleter::deleteObject(replaced);
        return true;
    }

    // For each pointer of other, in order: the first identical element is
    // removed and deleted.
    void removeAll(const Array<T*>& other) override
    {
        if (&other == this)
        {
            const Array<T*> snapshot(other);
            removeAll(snapshot);
            return;
        }
        for (int32_t i = 0; i < other.size(); ++i)
        {
            const int32_t index = this->indexOf(other.get(i));
            if (index != -1)
                removeAt(index);
        }
    }

    // Removes and deletes every element that other does not hold.
    void retainAll(const Array<T*>& other) override
    {
        int32_t i = 0;
        while (i < this->count)
        {
            if (other.indexOf(this->storage.data[i]) == -1)
                removeAt(i);
            else
                ++i;
        }
    }

    // Deletes every object; the count becomes 0 and the storage stays.
    void clearAndFree() override
    {
        deleteObjects();
        this->count = 0;
    }

    // Deletes every object and leaves count null slots.
    void clearElements() override { deleteObjects(); }

    // Removes the element and deletes its object; the result is null.
    T* removeAt(int32_t index) override
    {
        Deleter::deleteObject(Base::removeAt(index));
        return nullptr;
    }

    // Deletes the objects of the range, then closes the gap.
    void removeRange(int32_t start, int32_t end, bool includeEnd) override
    {
        const int32_t stop = includeEnd ? end + 1 : end;
        T** d = this->storage.data;
        for (int32_t i = start; i < stop; ++i)
        {
            T* object = d[i];
            d[i] = nullptr;
            Deleter::deleteObject(object);
        }
        Base::removeRange(start, end, includeEnd);
    }

    // Shrinking removes and deletes the elements newCount .. count-1 in
    // ascending order; growing exposes null slots.
    void resize(int32_t newCount) override
    {
        if (newCount < 0)
            newCount = 0;
        while (this->count > newCount)
            removeAt(newCount);
        if (newCount > this->count)
            Base::resize(newCount);
    }

    // Appends every pointer of other through push, taking ownership. An
    // array is never appended to itself (its objects would be held twice).
    bool addAll(const Array<T*>& other) override
    {
        if (&other == this)
            return false;
        const int32_t n = other.size();
        for (int32_t i = 0; i < n; ++i)
            this->push(other.get(i));
        return true;
    }

    // Deletes the objects at n .. count-1 (ascending) when shrinking, then
    // sets the count as the pointer array does.
    void setSize(int32_t n) override
    {
        T** d = this->storage.data;
        for (int32_t i = n < 0 ? 0 : n; i < this->count; ++i)
        {
            T* object = d[i];
            d[i] = nullptr;
            Deleter::deleteObject(object);
        }
        Base::setSize(n);
    }
};
}
