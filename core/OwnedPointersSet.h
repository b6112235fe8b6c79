#pragma once

#include <cstdint>

#include "core/ObjectAllocator.h"
#include "core/OwnedPointersContainer.h"
#include "core/PointersSet.h"

namespace Pyrix
{
// A pointer set that owns and deletes its objects: insertions refuse a
// pointer already held (identity), as the set does; every operation that
// drops an element deletes its object, as the owning array does.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersSet : public OwnedPointersContainer<PointersSet<T>, T, Deleter>
{
    using Owning = OwnedPointersContainer<PointersSet<T>, T, Deleter>;

public:
    OwnedPointersSet() noexcept = default;
    explicit OwnedPointersSet(int32_t initialCapacity) noexcept : Owning(initialCapacity) {}

    // Each object is deleted through this set's removeAt.
    ~OwnedPointersSet() override { clearAndFree(); }

    // Deletes every object, first to last; the storage stays. (One pass: a
    // removal from the front per object would move the rest each time.)
    void clearAndFree() override
    {
        this->deleteSlots(0, this->count);
        this->count = 0;
    }
};
}
