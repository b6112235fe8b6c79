#pragma once

#include "core/TransposedDirectFormII.h"

namespace PyrixLib
{
// Transposed direct form II of a given order: the core library's recursion,
// shared with the DSP building blocks' filters. The initial state is zero and
// never changes here, so a reset clears the state.
template <class T>
using TDFII = Pyrix::TransposedDirectFormII<T>;
} // namespace PyrixLib
