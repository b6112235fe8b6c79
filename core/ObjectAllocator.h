#pragma once

namespace Pyrix
{
// Deletion policy of the owning containers: runs the object's deleting
// destructor (virtual where the class has a virtual destructor); deleting a
// null pointer does nothing.
struct ObjectAllocator
{
    template <typename T>
    static void deleteObject(T* object) noexcept
    {
        static_assert(sizeof(T) > 0, "owned objects must be complete types where they are deleted");
        delete object;
    }
};
}
