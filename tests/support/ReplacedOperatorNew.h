#pragma once

// Replaces the test program's global operators new and delete, in every form
// (plain, array, nothrow, aligned, sized), with malloc and free around two
// hooks that the program defines: noteAllocation before each allocation
// (it may count it, or throw std::bad_alloc to make it fail; a nothrow form
// then returns null) and noteRelease for each release of a block that is not
// null. Include this header in exactly one source file of a test program.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace PyrixTest
{
void noteAllocation(std::size_t size);
void noteRelease(void* p) noexcept;

namespace replaced_operator_new
{
inline void* allocate(std::size_t size)
{
    noteAllocation(size);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    noteAllocation(size);
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, ((size == 0 ? 1 : size) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

template <typename Allocate>
void* allocateOrNull(Allocate&& allocate) noexcept
{
    try
    {
        return allocate();
    }
    catch (...)
    {
        return nullptr;
    }
}

inline void release(void* p) noexcept
{
    if (p != nullptr)
        noteRelease(p);
    std::free(p);
}
} // namespace replaced_operator_new
} // namespace PyrixTest

// The replacements work on malloc and free, which GCC cannot see through when
// it inlines the calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    return PyrixTest::replaced_operator_new::allocate(size);
}
void* operator new[](std::size_t size)
{
    return PyrixTest::replaced_operator_new::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return PyrixTest::replaced_operator_new::allocateOrNull(
        [&] { return PyrixTest::replaced_operator_new::allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return PyrixTest::replaced_operator_new::allocateOrNull(
        [&] { return PyrixTest::replaced_operator_new::allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return PyrixTest::replaced_operator_new::allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return PyrixTest::replaced_operator_new::allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return PyrixTest::replaced_operator_new::allocateOrNull(
        [&] { return PyrixTest::replaced_operator_new::allocateAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return PyrixTest::replaced_operator_new::allocateOrNull(
        [&] { return PyrixTest::replaced_operator_new::allocateAligned(size, alignment); });
}

void operator delete(void* p) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete[](void* p) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    PyrixTest::replaced_operator_new::release(p);
}
