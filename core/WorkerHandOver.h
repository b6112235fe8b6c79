#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Pyrix
{
/**
    The bookkeeping of work that a worker thread does for the audio thread
    and that the audio thread adopts at a block boundary (a rendered
    response, rebuilt tables).

    Every piece of work asked for is numbered by request(). The worker
    answers a number with answer() once the result of that request (and of
    every earlier one) is ready for adoption, or once it has given up on it
    and there is nothing to adopt. A request is pending until a number at
    least as large has been answered.

    In real time nobody waits: the audio thread adopts what is ready and
    leaves the rest to a later block. Where the output must not depend on
    the threads' timing - a host rendering offline, and preparation, which
    leaves the processor ready for its first block - the caller waits with
    waitUntilAnswered() for what was requested before it: the block then
    adopts at the same sample whatever the worker's speed.

    request(), isPending() and the getters neither lock nor allocate (any
    thread, the audio thread included). answer() takes a short lock to wake
    the waiters (a worker's call); waitUntilAnswered() blocks, so it is
    never called on the audio thread in real time.
*/
class WorkerHandOver
{
public:
    WorkerHandOver() = default;
    WorkerHandOver(const WorkerHandOver&) = delete;
    WorkerHandOver& operator=(const WorkerHandOver&) = delete;

    /** Numbers a new request: the one returned (the first is 1). */
    std::uint64_t request() noexcept { return requested.fetch_add(1, std::memory_order_acq_rel) + 1; }

    /** The number of the latest request (0: none yet). */
    std::uint64_t getLastRequest() const noexcept { return requested.load(std::memory_order_acquire); }

    /** The largest number answered. */
    std::uint64_t getLastAnswer() const noexcept { return answered.load(std::memory_order_acquire); }

    /** Whether a request has not been answered yet. */
    bool isPending() const noexcept { return getLastAnswer() < getLastRequest(); }

    /** Worker: request number (and every one before it) is answered. A
        smaller number than one answered before changes nothing. */
    void answer(std::uint64_t number);

    /** Not the audio thread in real time: waits until number is answered,
        at most timeout; whether it is. */
    bool waitUntilAnswered(std::uint64_t number, std::chrono::milliseconds timeout);

    /** The same for every request made before the call. */
    bool waitUntilAnswered(std::chrono::milliseconds timeout) { return waitUntilAnswered(getLastRequest(), timeout); }

private:
    std::atomic<std::uint64_t> requested{0};
    std::atomic<std::uint64_t> answered{0};
    std::mutex lock;
    std::condition_variable answeredChanged;
};
} // namespace Pyrix
