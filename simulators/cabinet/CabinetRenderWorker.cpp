#include "simulators/cabinet/CabinetRenderWorker.h"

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
    thread = std::thread([this] { run(); });
}

CabinetRenderWorker::~CabinetRenderWorker()
{
    stopping.store(true, std::memory_order_release);
    sem_post(&signal);
    if (thread.joinable())
        thread.join();
    sem_destroy(&signal);
}

void CabinetRenderWorker::add(Client* client)
{
    const std::lock_guard<std::mutex> guard(lock);
    const bool known =
        std::any_of(clients.begin(), clients.end(), [client](const Entry& entry) { return entry.client == client; });
    if (!known)
        clients.push_back({client, 0, 0});
}

void CabinetRenderWorker::remove(Client* client)
{
    std::unique_lock<std::mutex> guard(lock);
    clients.erase(
        std::remove_if(clients.begin(), clients.end(), [client](const Entry& entry) { return entry.client == client; }),
        clients.end());
    waitUntilNotServing(guard, client);
}

void CabinetRenderWorker::waitUntilNotServing(std::unique_lock<std::mutex>& guard, const Client* client)
{
    serviceEnded.wait(guard, [this, client] { return serving != client; });
}

void CabinetRenderWorker::wake()
{
    sem_post(&signal);
}

CabinetRenderWorker::Hold::Hold(CabinetRenderWorker& worker_, Client* client_) : worker(worker_), client(client_)
{
    std::unique_lock<std::mutex> guard(worker.lock);
    for (Entry& entry : worker.clients)
        if (entry.client == client)
            ++entry.holds;
    worker.waitUntilNotServing(guard, client);
}

CabinetRenderWorker::Hold::~Hold()
{
    {
        const std::lock_guard<std::mutex> guard(worker.lock);
        for (Entry& entry : worker.clients)
            if (entry.client == client && entry.holds > 0)
                --entry.holds;
    }
    // What was posted meanwhile is rendered now.
    worker.wake();
}

void CabinetRenderWorker::run()
{
    for (;;)
    {
        while (sem_wait(&signal) != 0 && errno == EINTR)
        {}
        if (stopping.load(std::memory_order_acquire))
            return;
        // Several wakes for one change are folded into one pass.
        while (sem_trywait(&signal) == 0)
        {}
        serve();
    }
}

void CabinetRenderWorker::serve()
{
    // One pass: every client not held, once, each without the lock, so that
    // requests, holds and removals are taken between two renders. A client
    // added during the pass is served in it; a held one when its hold ends.
    std::unique_lock<std::mutex> guard(lock);
    const std::uint64_t pass = ++passes;
    for (;;)
    {
        const auto next = std::find_if(clients.begin(), clients.end(),
                                       [pass](const Entry& entry) { return entry.pass != pass && entry.holds == 0; });
        if (next == clients.end())
            return;
        next->pass = pass;
        Client* client = next->client;
        serving = client;
        guard.unlock();
        try
        {
            client->serviceRenders();
        }
        catch (...)
        {
            // The client keeps what it played; its next request tries again.
        }
        guard.lock();
        serving = nullptr;
        serviceEnded.notify_all();
    }
}
} // namespace Pyrix
