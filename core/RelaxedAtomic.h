#pragma once

#include <atomic>

namespace Pyrix
{
// A value that several threads read and write without a lock: every read is
// a relaxed atomic load and every write a relaxed atomic store, so a reader
// sees one of the values written (never a torn one) and the last store wins.
// It orders nothing else. Copies take the current value; it reads and
// assigns like the plain value.
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic(T initial = T()) noexcept : value(initial) {}
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : value(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept
    {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T newValue) noexcept
    {
        store(newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio thread may take no lock");
    std::atomic<T> value;
};
}
