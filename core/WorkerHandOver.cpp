#include "core/WorkerHandOver.h"

namespace Pyrix
{
void WorkerHandOver::answer(std::uint64_t number)
{
    std::uint64_t now = answered.load(std::memory_order_acquire);
    while (now < number && !answered.compare_exchange_weak(now, number, std::memory_order_acq_rel))
    {}
    // Under the lock, so that a waiter between its test and its sleep is
    // not missed.
    {
        const std::lock_guard<std::mutex> guard(lock);
    }
    answeredChanged.notify_all();
}

bool WorkerHandOver::waitUntilAnswered(std::uint64_t number, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard(lock);
    return answeredChanged.wait_for(guard, timeout, [this, number] { return getLastAnswer() >= number; });
}
} // namespace Pyrix
