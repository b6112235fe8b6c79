/*
 * Runs one thread that sleeps on a semaphore and, once woken, serves every registered client under
 * the lock that also guards the client list.
 */
#include "simulators/CabinetRenderWorker.h"

#include <algorithm>
#include <cerrno>

namespace Pyrix
{
CabinetRenderWorker& CabinetRenderWorker::getInstance()
{
    static CabinetRenderWorker instance;
    return instance;
}

CabinetRenderWorker::CabinetRenderWorker()
{
    sem_init(&signal, 0, 0);
    // The semaphore has to exist before the thread waits on it.
    thread = std::thread([this] { run(); });
}

CabinetRenderWorker::~CabinetRenderWorker()
{
    // Set before the post, so the woken thread sees it and returns.
    stopping.store(true, std::memory_order_release);
    sem_post(&signal);
    if (thread.joinable())
        thread.join();
    sem_destroy(&signal);
}

void CabinetRenderWorker::add(Client* client)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (std::find(clients.begin(), clients.end(), client) == clients.end())
        clients.push_back(client);
}

void CabinetRenderWorker::remove(Client* client)
{
    const std::lock_guard<std::mutex> guard(lock);
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

void CabinetRenderWorker::wake()
{
    sem_post(&signal);
}

void CabinetRenderWorker::run()
{
    for (;;)
    {
        // A signal handler can interrupt the wait; that is no wake.
        while (sem_wait(&signal) != 0 && errno == EINTR)
        {}
        if (stopping.load(std::memory_order_acquire))
            return;
        // Several wakes for one change are folded into one pass.
        while (sem_trywait(&signal) == 0)
        {}
        // Draining comes before the pass: a wake posted during it stays counted and brings
        // another. The mutex is not recursive, so serviceRenders must not call add or remove.
        const std::lock_guard<std::mutex> guard(lock);
        for (Client* client : clients)
            client->serviceRenders();
    }
}
} // namespace Pyrix
