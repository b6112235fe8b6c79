#pragma once

#include <cstdint>

namespace Pyrix
{
// Ordering of two elements for Array<T>::sort. Concrete comparators are
// stateless single instances of their owners (files, programs, list rows).
template <typename T>
class AbstractComparator
{
public:
    virtual ~AbstractComparator() = default;

    // Negative when a sorts before b, 0 when they are equivalent, positive
    // when a sorts after b.
    virtual int32_t compare(const T& a, const T& b) const = 0;

    // Whether a and b are the same item; sorting does not use it.
    virtual bool equals(const T& a, const T& b) const = 0;
};
}
