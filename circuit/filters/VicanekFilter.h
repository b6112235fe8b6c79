#pragma once

// The circuit library's matched second-order equaliser filter is the core
// library's record: one design serves the DSP building blocks and the circuit
// models, and arrays of it are the library's filter arrays.

#include "core/Array.h"
#include "core/VicanekFilter.h"

namespace PyrixLib
{

template <class T>
using VicanekFilter = Pyrix::VicanekFilter<T>;

// The filters run in series over a block: the first from in to out, every
// further one in place on out; in may equal out.
using Pyrix::processVicanekCascade;

// The filter array of the bass amp model.
using VicanekFilterArray = Pyrix::Array<Pyrix::VicanekFilter<double>>;

} // namespace PyrixLib
