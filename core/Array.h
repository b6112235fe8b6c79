#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/AbstractComparator.h"
#include "core/HeapBlock.h"

namespace Pyrix
{
class String;
class Variant;
class NamedVariant;

namespace ArrayElements
{
// Element types that are moved and emptied as plain bytes (pointers, numbers,
// plain records). Every other type is moved with its move constructor and
// assignment.
template <typename T>
inline constexpr bool isBitwise = std::is_trivially_copyable_v<T>;

// Element equality: the type's == where it has one (identity for pointers);
// an element type without == equals only itself.
template <typename T>
bool equal(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == b;
    else if constexpr (requires {
                           {
                               a == b
                               } -> std::convertible_to<bool>;
                       })
        return static_cast<bool>(a == b);
    else
        return &a == &b;
}

// Brings a vacated (zero-byte) slot to the empty element value.
template <typename T>
void constructEmpty(T* slot)
{
    if constexpr (!isBitwise<T> && std::is_default_constructible_v<T>)
        new (slot) T();
}

// Destroys a live element and zero-fills its slot.
template <typename T>
void destroy(T* slot)
{
    if constexpr (!std::is_trivially_destructible_v<T>)
        slot->~T();
    std::memset(static_cast<void*>(slot), 0, sizeof(T));
}

// Moves a live element into a vacated slot; the source slot is left vacated
// (destroyed and zero-filled).
template <typename T>
void relocate(T* destination, T* source)
{
    new (destination) T(std::move(*source));
    destroy(source);
}

template <typename T>
void moveAssign(T& destination, T& source)
{
    if constexpr (std::is_move_assignable_v<T>)
        destination = std::move(source);
    else
    {
        T* slot = &destination;
        destroy(slot);
        new (slot) T(std::move(source));
    }
}

template <typename T>
void copyAssign(T& destination, const T& source)
{
    if constexpr (std::is_copy_assignable_v<T>)
        destination = source;
    else if (&destination != &source)
    {
        T copy(source);
        T* slot = &destination;
        destroy(slot);
        new (slot) T(std::move(copy));
    }
}
}

// The dynamic array of the library and the base of the set, pointer-array and
// hash-map bucket containers. Elements 0 .. count-1 are live and in order;
// every slot from count up to the capacity is zero bytes (the empty state).
// Capacity grows to (3 * requested) / 2 + 1 and never shrinks except through
// clearAndFree. Every mutating operation is virtual so that the variants can
// change single operations (refuse duplicates, delete owned objects); calls
// between the operations go through the virtual table. Indexes are not
// validated: a valid index is the caller's duty.
template <typename T>
class Array
{
public:
    using ElementType = T;

    Array() noexcept = default;

    // Count 0, zero-filled storage for initialCapacity elements (none when < 1).
    explicit Array(int32_t initialCapacity) noexcept : storage(initialCapacity > 0 ? initialCapacity : 0) {}

    Array(std::initializer_list<T> elements) : storage(static_cast<int64_t>(elements.size()))
    {
        int32_t i = 0;
        for (const T& element : elements)
            new (storage.data + i++) T(element);
        count = i;
    }

    // count elements, each constructed from the same arguments and added
    // through push (none when count < 1).
    template <typename A0, typename... Args>
    requires std::is_constructible_v<T, A0, Args...> Array(int32_t elementCount, A0&& firstArgument,
                                                           Args&&... arguments)
        : storage(elementCount > 0 ? elementCount : 0)
    {
        for (int32_t i = 0; i < elementCount; ++i)
            Array::push(T(firstArgument, arguments...));
    }

    // The copy has the other's capacity (not only its count).
    Array(const Array& other) : storage(other.capacity())
    {
        copyConstructElements(storage.data, other.storage.data, other.count);
        count = other.count;
    }

    Array(Array&& other) noexcept
    {
        storage.swapWith(other.storage);
        std::swap(count, other.count);
    }

    // Destroys every element, grows to the other's count if needed (never
    // shrinks) and copies the other's elements in order.
    Array& operator=(const Array& other)
    {
        if (this == &other)
            return *this;
        destroyElements(0, count);
        count = 0;
        if (!reserveAtLeast(other.count))
            return *this;
        copyConstructElements(storage.data, other.storage.data, other.count);
        count = other.count;
        return *this;
    }

    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            destroyElements(0, count);
            count = 0;
            storage.freeStorage();
            storage.swapWith(other.storage);
            std::swap(count, other.count);
        }
        return *this;
    }

    virtual ~Array() { destroyElements(0, count); }

    // ---- accessors -------------------------------------------------------

    int32_t size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    int32_t capacity() const noexcept { return static_cast<int32_t>(storage.size); }
    T* data() const noexcept { return storage.data; }
    T& get(int32_t index) noexcept { return storage.data[index]; }
    const T& get(int32_t index) const noexcept { return storage.data[index]; }
    T& operator[](int32_t index) noexcept { return storage.data[index]; }
    const T& operator[](int32_t index) const noexcept { return storage.data[index]; }
    T* begin() noexcept { return storage.data; }
    T* end() noexcept { return storage.data + count; }
    const T* begin() const noexcept { return storage.data; }
    const T* end() const noexcept { return storage.data + count; }

    // ---- non-virtual operations -----------------------------------------

    // Grows the storage to (3 * minCount) / 2 + 1 elements when the capacity
    // is below minCount; the new slots are zero bytes. False when the new
    // capacity would not fit a signed 32-bit count (minCount above
    // 1431655764) or the allocator fails; the array is then unchanged.
    bool reserveAtLeast(int32_t minCount) noexcept
    {
        if (storage.size >= minCount)
            return true;
        const int64_t grownCapacity = (3 * static_cast<int64_t>(minCount)) / 2 + 1;
        if (grownCapacity > std::numeric_limits<int32_t>::max())
            return false;
        const auto newCapacity = static_cast<int32_t>(grownCapacity);
        if constexpr (ArrayElements::isBitwise<T>)
            return storage.setSize(newCapacity);
        else
        {
            HeapBlock<T> grown(newCapacity);
            if (grown.data == nullptr)
                return false;
            relocateElements(grown.data, storage.data, count);
            storage.swapWith(grown);
            return true;
        }
    }

    // Index of the first element equal to value, or -1.
    int32_t indexOf(const T& value) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (ArrayElements::equal(storage.data[i], value))
                return i;
        return -1;
    }

    bool contains(const T& value) const { return indexOf(value) != -1; }

    // Exchanges contents (storage and count) with another array, without
    // touching any element.
    void swapContents(Array& other) noexcept
    {
        storage.swapWith(other.storage);
        std::swap(count, other.count);
    }

    // In-place quicksort of the whole array (nothing for fewer than two
    // elements). Equivalent elements may change their relative order.
    void sort(const AbstractComparator<T>& comparator, bool ascending = true)
    {
        if (count > 1)
            quickSort(comparator, 0, count - 1, ascending);
    }

    // Sorts elements first .. last; exchanges go through the virtual swap.
    void quickSort(const AbstractComparator<T>& comparator, int32_t first, int32_t last, bool ascending)
    {
        if (first >= last)
            return;
        const T pivot(storage.data[(first + last) >> 1]);
        int32_t i = first;
        int32_t j = last;
        while (i <= j)
        {
            if (ascending)
            {
                while (comparator.compare(storage.data[i], pivot) < 0)
                    ++i;
                while (comparator.compare(storage.data[j], pivot) > 0)
                    --j;
            }
            else
            {
                while (comparator.compare(storage.data[i], pivot) > 0)
                    ++i;
                while (comparator.compare(storage.data[j], pivot) < 0)
                    --j;
            }
            if (i <= j)
            {
                swap(i, j);
                ++i;
                --j;
            }
        }
        if (first < j)
            quickSort(comparator, first, j, ascending);
        if (i < last)
            quickSort(comparator, i, last, ascending);
    }

    // Destroys elements start .. end-1 and zero-fills their slots; the count
    // is not changed.
    void destroyElements(int32_t start, int32_t end) noexcept
    {
        if (start >= end)
            return;
        if constexpr (std::is_trivially_destructible_v<T>)
            std::memset(static_cast<void*>(storage.data + start), 0, static_cast<std::size_t>(end - start) * sizeof(T));
        else
            for (int32_t i = start; i < end; ++i)
                ArrayElements::destroy(storage.data + i);
    }

    // n copy constructions into vacated slots, in ascending order.
    static void copyConstructElements(T* destination, const T* source, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            new (destination + i) T(source[i]);
    }

    // Moves n live elements from source to destination (ranges may overlap;
    // destination slots outside the source range must be vacated), then
    // leaves every source slot that the destination does not cover vacated
    // and zero-filled. Plain types move as bytes, others with their move
    // constructor.
    static void relocateElements(T* destination, T* source, int32_t n) noexcept
    {
        if (n <= 0 || destination == source)
            return;
        if constexpr (ArrayElements::isBitwise<T>)
        {
            std::memmove(static_cast<void*>(destination), static_cast<const void*>(source),
                         static_cast<std::size_t>(n) * sizeof(T));
            T* clearStart = source;
            T* clearEnd = source + n;
            if (destination > source && destination < source + n)
                clearEnd = destination;
            else if (destination < source && destination + n > source)
                clearStart = destination + n;
            if (clearEnd > clearStart)
                std::memset(static_cast<void*>(clearStart), 0,
                            static_cast<std::size_t>(clearEnd - clearStart) * sizeof(T));
        }
        else
        {
            if (std::less<T*>()(source, destination))
                for (int32_t i = n - 1; i >= 0; --i)
                    ArrayElements::relocate(destination + i, source + i);
            else
                for (int32_t i = 0; i < n; ++i)
                    ArrayElements::relocate(destination + i, source + i);
        }
    }

    // n copy assignments between live elements, from the highest index down
    // (backward) or from the lowest up (forward).
    static void copyElementsBackward(T* destination, const T* source, int32_t n)
    {
        for (int32_t i = n - 1; i >= 0; --i)
            ArrayElements::copyAssign(destination[i], source[i]);
    }

    static void copyElementsForward(T* destination, const T* source, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            ArrayElements::copyAssign(destination[i], source[i]);
    }

    // Operations that Array<NamedVariant> (the members of an object value)
    // provides; defined with NamedVariant, and only for that element type.
    String& nameAt(int32_t index);
    const String& nameAt(int32_t index) const;
    Variant& valueAt(int32_t index);
    const Variant& valueAt(int32_t index) const;
    bool containsName(const String& name) const;
    const Variant& getValue(const String& name) const;
    void setValue(const String& name, const Variant& value);

    // ---- virtual operations ---------------------------------------------

    // Same count and pairwise equal elements; two empty arrays are equal.
    virtual bool equals(const Array& other) const
    {
        if (count != other.count)
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (!ArrayElements::equal(storage.data[i], other.storage.data[i]))
                return false;
        return true;
    }

    virtual bool set(int32_t index, const T& value)
    {
        ArrayElements::copyAssign(storage.data[index], value);
        return true;
    }

    // For each element of other, in order: removeAllOccurrences of it.
    virtual void removeAll(const Array& other)
    {
        if (&other == this)
        {
            const Array snapshot(other);
            removeAll(snapshot);
            return;
        }
        for (int32_t i = 0; i < other.count; ++i)
            removeAllOccurrences(other.storage.data[i]);
    }

    // Removes every element that other does not contain. An element that
    // equals nothing, not even itself (a null string, a null variant, NaN),
    // is removed at its index, since searching for it finds nothing.
    virtual void retainAll(const Array& other)
    {
        int32_t i = 0;
        while (i < count)
        {
            if (other.indexOf(storage.data[i]) != -1)
            {
                ++i;
                continue;
            }
            const T copy(storage.data[i]);
            if (!removeAllOccurrences(copy))
                removeAt(i);
        }
    }

    // Destroys every element and frees the storage.
    virtual void clearAndFree()
    {
        destroyElements(0, count);
        count = 0;
        storage.freeStorage();
    }

    // Destroys every element and leaves count empty values.
    virtual void clearElements()
    {
        for (int32_t i = 0; i < count; ++i)
        {
            ArrayElements::destroy(storage.data + i);
            ArrayElements::constructEmpty(storage.data + i);
        }
    }

    // Inserts a copy of value at index (0 .. count); false only when the
    // storage could not grow.
    virtual bool insert(int32_t index, const T& value)
    {
        std::optional<T> aliasCopy;
        const T* source = &value;
        if (holds(source))
            source = &aliasCopy.emplace(value);
        if (!reserveAtLeast(count + 1))
            return false;
        if (index < count)
            relocateElements(storage.data + index + 1, storage.data + index, count - index);
        new (storage.data + index) T(*source);
        ++count;
        return true;
    }

    virtual bool addFirst(const T& value) { return insert(0, value); }

    virtual bool add(const T& value) { return insert(count, value); }

    // Inserts copies of the other's elements at index, index+1, ...
    virtual bool insertAll(int32_t index, const Array& other)
    {
        if (&other == this)
        {
            const Array snapshot(other);
            return insertAll(index, snapshot);
        }
        const int32_t k = other.count;
        if (k == 0)
            return true;
        if (!reserveAtLeast(count + k))
            return false;
        if (index < count)
            relocateElements(storage.data + index + k, storage.data + index, count - index);
        copyConstructElements(storage.data + index, other.storage.data, k);
        count += k;
        return true;
    }

    // Removes element index and returns it.
    virtual T removeAt(int32_t index)
    {
        T removed(std::move(storage.data[index]));
        ArrayElements::destroy(storage.data + index);
        relocateElements(storage.data + index, storage.data + index + 1, count - index - 1);
        --count;
        return removed;
    }

    // Removes start .. end-1 (start .. end when includeEnd).
    virtual void removeRange(int32_t start, int32_t end, bool includeEnd)
    {
        const int32_t stop = includeEnd ? end + 1 : end;
        if (stop <= start)
            return;
        destroyElements(start, stop);
        relocateElements(storage.data + start, storage.data + stop, count - stop);
        count -= stop - start;
    }

    // Shrinking destroys the elements past newCount; growing exposes empty
    // elements.
    virtual void resize(int32_t newCount)
    {
        if (newCount < count)
        {
            destroyElements(newCount, count);
            count = newCount;
        }
        else if (newCount > count)
        {
            if (!reserveAtLeast(newCount))
                return;
            for (int32_t i = count; i < newCount; ++i)
                ArrayElements::constructEmpty(storage.data + i);
            count = newCount;
        }
    }

    virtual bool removeFirstOccurrence(const T& value)
    {
        const int32_t index = indexOf(value);
        if (index == -1)
            return false;
        removeAt(index);
        return true;
    }

    virtual bool removeLastOccurrence(const T& value)
    {
        for (int32_t i = count - 1; i >= 0; --i)
        {
            if (ArrayElements::equal(storage.data[i], value))
            {
                removeAt(i);
                return true;
            }
        }
        return false;
    }

    // Removes every element equal to value; true when one was removed.
    virtual bool removeAllOccurrences(const T& value)
    {
        std::optional<T> aliasCopy;
        const T* wanted = &value;
        if (holds(wanted))
            wanted = &aliasCopy.emplace(value);
        bool removed = false;
        int32_t i = 0;
        while (i < count)
        {
            if (ArrayElements::equal(storage.data[i], *wanted))
            {
                removeAt(i);
                removed = true;
            }
            else
                ++i;
        }
        return removed;
    }

    virtual T removeFirst() { return removeAt(0); }

    virtual T removeLast() { return removeAt(count - 1); }

    virtual bool push(const T& value) { return add(value); }

    virtual bool addIfAbsent(const T& value)
    {
        if (indexOf(value) != -1)
            return false;
        return push(value);
    }

    // Appends copies of the other's elements; false without change when
    // other is empty.
    virtual bool addAll(const Array& other)
    {
        if (other.count == 0)
            return false;
        if (&other == this)
        {
            const Array snapshot(other);
            return addAll(snapshot);
        }
        if (!reserveAtLeast(count + other.count))
            return false;
        copyConstructElements(storage.data + count, other.storage.data, other.count);
        count += other.count;
        return true;
    }

    // The element at from ends at to; the elements between shift one place
    // toward from.
    virtual void moveElement(int32_t from, int32_t to)
    {
        if (from == to)
            return;
        T* d = storage.data;
        if constexpr (ArrayElements::isBitwise<T>)
        {
            const T saved = d[from];
            if (to < from)
                std::memmove(static_cast<void*>(d + to + 1), static_cast<const void*>(d + to),
                             static_cast<std::size_t>(from - to) * sizeof(T));
            else
                std::memmove(static_cast<void*>(d + from), static_cast<const void*>(d + from + 1),
                             static_cast<std::size_t>(to - from) * sizeof(T));
            d[to] = saved;
        }
        else
        {
            T saved(std::move(d[from]));
            if (to < from)
                for (int32_t i = from; i > to; --i)
                    ArrayElements::moveAssign(d[i], d[i - 1]);
            else
                for (int32_t i = from; i < to; ++i)
                    ArrayElements::moveAssign(d[i], d[i + 1]);
            ArrayElements::moveAssign(d[to], saved);
        }
    }

    virtual void swap(int32_t i, int32_t j)
    {
        if (i == j)
            return;
        T temporary(std::move(storage.data[i]));
        ArrayElements::moveAssign(storage.data[i], storage.data[j]);
        ArrayElements::moveAssign(storage.data[j], temporary);
    }

    virtual int32_t countOccurrences(const T& value) const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            if (ArrayElements::equal(storage.data[i], value))
                ++n;
        return n;
    }

protected:
    // Whether p points at one of this array's live elements (a value passed
    // in from the array itself, which a reallocation or removal would move).
    bool holds(const T* p) const noexcept
    {
        return std::less_equal<const T*>()(storage.data, p) && std::less<const T*>()(p, storage.data + count);
    }

    int32_t count = 0;
    HeapBlock<T> storage;
};
}
