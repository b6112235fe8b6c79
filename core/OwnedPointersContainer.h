#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// The owning behaviour shared by OwnedPointersArray and OwnedPointersSet,
// layered over their non-owning pointer container Base: every operation
// here that drops an element deletes its object through Deleter.
template <typename Base, typename T, typename Deleter>
class OwnedPointersContainer : public Base, public Uncopyable
{
public:
    OwnedPointersContainer() noexcept = default;
    explicit OwnedPointersContainer(int32_t initialCapacity) noexcept : Base(initialCapacity) {}

    // Stores object at index and deletes the object it replaces (no presence
    // test); false (and nothing deleted) when that very pointer is already
    // there.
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

    // Deletes every object and leaves count null slots.
    void clearElements() override { deleteSlots(0, this->count); }

    // Removes the element and deletes its object; the result is null.
    T* removeAt(int32_t index) override
    {
        Deleter::deleteObject(Base::removeAt(index));
        return nullptr;
    }

    // Deletes the objects of the range, then closes the gap.
    void removeRange(int32_t start, int32_t end, bool includeEnd) override
    {
        deleteSlots(start, includeEnd ? end + 1 : end);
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

protected:
    // Deletes the objects of slots from .. to-1 in ascending order and nulls
    // each slot; the count is unchanged.
    void deleteSlots(int32_t from, int32_t to) noexcept
    {
        T** d = this->storage.data;
        for (int32_t i = from; i < to; ++i)
        {
            T* object = d[i];
            d[i] = nullptr;
            Deleter::deleteObject(object);
        }
    }
};
}
