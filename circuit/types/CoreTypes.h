#pragma once

// The circuit library's text, value and container types. They behave exactly
// as the core library's types of the same names, so they are the same types.

#include "core/Array.h"
#include "core/CharPointer.h"
#include "core/HeapBlock.h"
#include "core/NamedVariant.h"
#include "core/PointersArray.h"
#include "core/ReferenceCountedObject.h"
#include "core/String.h"
#include "core/Uncopyable.h"
#include "core/Variant.h"

namespace PyrixLib
{
using String = Pyrix::String;
template <int Encoding>
using CharPointer = Pyrix::CharPointer<Encoding>;
template <class T>
using ReferenceCountedObject = Pyrix::ReferenceCountedObject<T>;
using Uncopyable = Pyrix::Uncopyable;
using StandardAllocator = Pyrix::StandardAllocator;
template <class T, class Allocator = Pyrix::StandardAllocator>
using HeapBlock = Pyrix::HeapBlock<T, Allocator>;
template <class T>
using Array = Pyrix::Array<T>;
template <class T>
using PointersArray = Pyrix::PointersArray<T>;
using Variant = Pyrix::Variant;
using NamedVariant = Pyrix::NamedVariant;
} // namespace PyrixLib
