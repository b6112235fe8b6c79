#pragma once

#include <cstdint>

#include "core/ObjectAllocator.h"
#include "core/OwnedPointersContainer.h"
#include "core/PointersArray.h"

namespace Pyrix
{
// A pointer array that owns its objects: a pointer handed to set, insert,
// add, push, addAll or insertAll becomes owned, and every operation that
// drops an element deletes its object (removals, resize, setSize, clearing,
// destruction). An object must never be held twice or by two owning
// containers.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersArray : public OwnedPointersContainer<PointersArray<T>, T, Deleter>
{
    using Base = PointersArray<T>;
    using Owning = OwnedPointersContainer<PointersArray<T>, T, Deleter>;

public:
    OwnedPointersArray() noexcept = default;
    explicit OwnedPointersArray(int32_t initialCapacity) noexcept : Owning(initialCapacity) {}

    ~OwnedPointersArray() override { deleteObjects(); }

    // Deletes every held object in ascending order and nulls its slot; the
    // count is unchanged.
    void deleteObjects() noexcept { this->deleteSlots(0, this->count); }

    // Deletes every object; the count becomes 0 and the storage stays.
    void clearAndFree() override
    {
        deleteObjects();
        this->count = 0;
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
        this->deleteSlots(n < 0 ? 0 : n, this->count);
        Base::setSize(n);
    }
};
}
