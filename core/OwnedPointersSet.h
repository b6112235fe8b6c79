#pragma once

#include <cstdint>

#include "core/ObjectAllocator.h"
#include "core/PointersSet.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// A pointer set that owns and deletes its objects: insertions refuse a
// pointer already held (identity), as the set does; every operation that
// drops an element deletes its object, as the owning array does.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersSet : public PointersSet<T>, public Uncopyable
{
    using Base = PointersSet<T>;

public:
    OwnedPointersSet() noexcept = default;
    explicit OwnedPointersSet(int32_t initialCapacity) noexcept : Base(initialCapacity) {}

    // Each object is deleted through this set's removeAt.
    ~OwnedPointersSet() override
    {
        while (this->count > 0)
            removeAt(0);
    }

    // Stores object at index and deletes the object it replaces (no presence
    // test); false when that very pointer is already there.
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

    // Deletes every object (through removeAt); the storage stays.
    void clearAndFree() override
    {
        while (this->count > 0)
            removeAt(0);
    }

    // Deletes every object and leaves count null slots.
    void clearElements() override
    {
        T** d = this->storage.data;
        for (int32_t i = 0; i < this->count; ++i)
        {
            T* object = d[i];
            d[i] = nullptr;
            Deleter::deleteObject(object);
        }
    }

    T* removeAt(int32_t index) override
    {
        Deleter::deleteObject(Base::removeAt(index));
        return nullptr;
    }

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

    // Shrinking deletes the elements newCount .. count-1 in ascending order;
    // growing exposes null slots.
    void resize(int32_t newCount) override
    {
        if (newCount < 0)
            newCount = 0;
        while (this->count > newCount)
            removeAt(newCount);
        if (newCount > this->count)
            Base::resize(newCount);
    }
};
}
