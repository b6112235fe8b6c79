#pragma once

// Transposed direct form II state of a filter of fixed order N: the core
// library's recursion (shared with the circuit library's filters), not
// copied.
//
// The filter that owns it runs it with its numerator b[0..N] and denominator
// a[0..N] (a[0] = 1). reset restores the initial state, which the owner may
// set (zero by default).

#include "core/TransposedDirectFormII.h"
#include "core/Uncopyable.h"

namespace Pyrix
{

template <typename T>
class TDFII : public TransposedDirectFormII<T>, private Uncopyable
{
public:
    explicit TDFII(int filterOrder) : TransposedDirectFormII<T>(filterOrder) {}
};

} // namespace Pyrix
