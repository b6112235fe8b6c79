#pragma once

#include <cstdint>
#include <cstring>

#include "core/Array.h"

namespace Pyrix
{
// An array of pointers that it does not own: destroying an element only
// clears its slot. Elements compare by address; a null pointer is a valid
// element and is the empty state of a slot.
template <typename T>
class PointersArray : public Array<T*>
{
public:
    using Array<T*>::Array;

    PointersArray() noexcept = default;
    PointersArray(const PointersArray&) = default;
    PointersArray(PointersArray&&) noexcept = default;
    PointersArray& operator=(const PointersArray&) = default;
    PointersArray& operator=(PointersArray&&) noexcept = default;

    // Moves the element at from to to. With fillGap, a move that crosses a
    // null slot shifts only the elements up to that slot (which absorbs the
    // shift) and leaves a null slot where the element came from, so the
    // other holes keep their number and places. Otherwise, and when no null
    // slot lies between, it is moveElement.
    virtual void moveAcrossEmpty(int32_t from, int32_t to, bool fillGap)
    {
        if (from == to)
            return;
        if (!fillGap)
        {
            this->moveElement(from, to);
            return;
        }
        T** d = this->storage.data;
        if (to < from)
        {
            int32_t gap = -1;
            for (int32_t i = to; i < from; ++i)
                if (d[i] == nullptr)
                {
                    gap = i;
                    break;
                }
            if (gap == -1)
            {
                this->moveElement(from, to);
                return;
            }
            T* taken = d[from];
            std::memmove(static_cast<void*>(d + to + 1), static_cast<const void*>(d + to),
                         static_cast<std::size_t>(gap - to) * sizeof(T*));
            d[to] = taken;
            d[from] = nullptr;
        }
        else
        {
            int32_t gap = -1;
            for (int32_t i = to; i > from; --i)
                if (d[i] == nullptr)
                {
                    gap = i;
                    break;
                }
            if (gap == -1)
            {
                this->moveElement(from, to);
                return;
            }
            T* taken = d[from];
            std::memmove(static_cast<void*>(d + gap), static_cast<const void*>(d + gap + 1),
                         static_cast<std::size_t>(to - gap) * sizeof(T*));
            d[to] = taken;
            d[from] = nullptr;
        }
    }

    // Sets the count to n: growing exposes null slots, shrinking drops the
    // pointers past n (their slots become null).
    virtual void setSize(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n < this->count)
        {
            this->destroyElements(n, this->count);
            this->count = n;
            return;
        }
        if (!this->reserveAtLeast(n))
            return;
        this->count = n;
    }
};
}
