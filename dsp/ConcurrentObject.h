#pragma once

// Lock-free hand-over of the latest value of a setting to the audio thread.
//
// Any number of threads may write (the message thread, the host's automation
// thread, the audio thread itself for MIDI-bound changes); one thread reads,
// at the start of its blocks. The reader always ends on the last value
// written: a value is one atomic word, and every write bumps a version
// counter after storing the value. A reader that sees a version it has not
// taken yet loads the value; when all writers have finished, the reader's
// next look sees the final version and, through it, the final value. Two
// writes before the reader looks deliver only the second (the latest wins).
//
// Nothing is allocated or locked after construction; T must fit one
// lock-free atomic word (the parameter changes of the crossfaders are
// {int32 index, float value}, 64 bits).

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Pyrix
{

template <typename T>
class ConcurrentObject
{
    static_assert(std::is_trivially_copyable_v<T>, "the value is copied as one word");
    static_assert(std::atomic<T>::is_always_lock_free, "the value must be one lock-free atomic word");

public:
    explicit ConcurrentObject(const T& initial = T{}) : value(initial) {}

    ConcurrentObject(const ConcurrentObject&) = delete;
    ConcurrentObject& operator=(const ConcurrentObject&) = delete;

    // Any thread: publishes v as the latest value.
    void write(const T& v)
    {
        value.store(v, std::memory_order_release);
        version.fetch_add(1, std::memory_order_acq_rel);
    }

    // Reader thread: true and the latest value when something was written
    // since the last take; false (out untouched) otherwise.
    bool take(T& out)
    {
        const std::uint64_t v = version.load(std::memory_order_acquire);
        if (v == takenVersion)
            return false;
        takenVersion = v;
        out = value.load(std::memory_order_acquire);
        return true;
    }

    // Reader thread: whether a take would deliver something.
    bool hasPending() const { return version.load(std::memory_order_acquire) != takenVersion; }

    // Any thread: the latest value, without taking it.
    T peek() const { return value.load(std::memory_order_acquire); }

private:
    std::atomic<T> value;
    std::atomic<std::uint64_t> version{0};
    std::uint64_t takenVersion = 0; // the reader's own
};

} // namespace Pyrix
