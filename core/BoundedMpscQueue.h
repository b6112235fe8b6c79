#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Pyrix
{
// A fixed-capacity first-in first-out queue of plain records for any number
// of producer threads and one consumer thread. Neither side takes a lock or
// allocates once the queue is built, so a real-time thread may push into it.
//
// Every slot carries a sequence number that says whose turn the slot is:
// equal to a producer's claimed position when the slot is free for it, one
// more once the record is written, and a whole lap further once the consumer
// has taken it out. Producers claim positions with a compare-and-swap on the
// shared write position; the consumer alone moves the read position.
//
// A push into a full queue drops the new record and counts it; it never
// waits. A record that a producer has claimed but not finished writing holds
// back the records behind it until it is written, so the consumer sees them
// in claim order.
//
// T must be default-constructible and movable without throwing. The consumer
// resets a slot to T() when it takes the record, so anything the record owns
// is released on the consumer's thread.
template <typename T>
class BoundedMpscQueue
{
public:
    // The capacity is rounded up to a power of two (at least 2).
    explicit BoundedMpscQueue(int minimumCapacity)
    {
        std::size_t size = 2;
        while (size < static_cast<std::size_t>(minimumCapacity > 0 ? minimumCapacity : 0))
            size *= 2;
        mask = size - 1;
        slots = std::make_unique<Slot[]>(size);
        for (std::size_t i = 0; i < size; ++i)
            slots[i].sequence.store(i, std::memory_order_relaxed);
    }

    BoundedMpscQueue(const BoundedMpscQueue&) = delete;
    BoundedMpscQueue& operator=(const BoundedMpscQueue&) = delete;

    int getCapacity() const noexcept { return static_cast<int>(mask + 1); }

    // Any thread. Moves the record into the queue; false, with the record
    // left to the caller and the drop counted, when the queue is full.
    template <typename U>
    bool tryPush(U&& record) noexcept
    {
        std::size_t position = writePosition.load(std::memory_order_relaxed);
        Slot* slot = nullptr;
        for (;;)
        {
            slot = &slots[position & mask];
            const std::size_t sequence = slot->sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<std::ptrdiff_t>(sequence - position);
            if (difference == 0)
            {
                if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
            {
                // The slot still holds the record of the previous lap.
                dropped.fetch_add(1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                position = writePosition.load(std::memory_order_relaxed);
            }
        }
        slot->value = std::forward<U>(record);
        slot->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread only. Moves the oldest record out; false when there
    // is none ready.
    bool tryPop(T& record) noexcept
    {
        Slot& slot = slots[readPosition & mask];
        const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
        if (static_cast<std::ptrdiff_t>(sequence - (readPosition + 1)) < 0)
            return false;
        record = std::move(slot.value);
        slot.value = T();
        slot.sequence.store(readPosition + mask + 1, std::memory_order_release);
        ++readPosition;
        return true;
    }

    // The number of records dropped because the queue was full.
    std::uint64_t getNumDropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    struct Slot
    {
        std::atomic<std::size_t> sequence{0};
        T value{};
    };

    std::unique_ptr<Slot[]> slots;
    std::size_t mask = 1;
    alignas(64) std::atomic<std::size_t> writePosition{0};
    std::atomic<std::uint64_t> dropped{0};
    alignas(64) std::size_t readPosition = 0;
};
}
