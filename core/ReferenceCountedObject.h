#pragma once

#include <atomic>
#include <cstdint>

#include "core/Uncopyable.h"

namespace Pyrix
{
// Base of heap objects shared through counted handles. A new object starts
// with a count of 0; every handle that holds it calls retain() once and
// release() once when it lets go. The release that takes the count from 1 to
// 0 calls onLastRelease() and then deletes the object; nothing else frees a
// shared object.
//
// The count is the only state shared between threads: handles on different
// threads may retain and release the same object at the same time.
template <typename T>
class ReferenceCountedObject : public Uncopyable
{
public:
    virtual ~ReferenceCountedObject() = default;

    // Called once, by the last release, just before the object is deleted.
    virtual void onLastRelease() {}

    void retain() noexcept { referenceCount.fetch_add(1, std::memory_order_relaxed); }

    void release() noexcept
    {
        // acq_rel: the deleting thread must see every write that other
        // holders made before they released their references.
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            onLastRelease();
            delete this;
        }
    }

    int32_t getReferenceCount() const noexcept { return referenceCount.load(std::memory_order_relaxed); }

protected:
    ReferenceCountedObject() = default;

private:
    std::atomic<int32_t> referenceCount{0};
};
}
