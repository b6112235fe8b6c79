#pragma once

#include <cstdint>

#include "core/Set.h"

namespace Pyrix
{
// A set of pointers that it does not own; presence is by identity.
template <typename T>
class PointersSet : public Set<T*>
{
public:
    PointersSet() noexcept = default;
    explicit PointersSet(int32_t initialCapacity) noexcept : Set<T*>(initialCapacity) {}
    PointersSet(std::initializer_list<T*> elements) : Set<T*>(elements) {}
};
}
