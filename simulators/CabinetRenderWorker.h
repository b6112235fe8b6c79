#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <semaphore.h>

namespace Pyrix
{
/**
    The one thread of the process that renders cabinet responses, so that
    the audio thread never does: a microphone-position renderer posts a new
    position and wakes the worker; the worker renders the response into the
    renderer's idle core, and the audio thread adopts the finished core at a
    block boundary.

    Every render runs under renderLock(): the worker holds it while it
    serves its clients, and a client's own render-side calls (preparation,
    cabinet filters, synchronous renders) take it too, so no two renders of
    one client overlap. The audio thread never takes it: it only calls
    wake(), which neither locks nor allocates.
*/
class CabinetRenderWorker
{
public:
    /** A renderer the worker serves. */
    class Client
    {
    public:
        virtual ~Client() = default;
        /** Worker thread or a client's own render-side call, under
            renderLock(): renders what is pending, if anything. */
        virtual void serviceRenders() = 0;
    };

    /** The process's worker, started on first use. */
    static CabinetRenderWorker& getInstance();

    CabinetRenderWorker();
    ~CabinetRenderWorker();

    CabinetRenderWorker(const CabinetRenderWorker&) = delete;
    CabinetRenderWorker& operator=(const CabinetRenderWorker&) = delete;

    /** Not the audio thread. A removed client is no longer served; a render
        of it that runs meanwhile has finished when remove returns. */
    void add(Client* client);
    void remove(Client* client);

    /** Any thread, the audio thread included: lets the worker look for
        pending renders. */
    void wake();

    std::mutex& renderLock() { return lock; }

private:
    void run();

    std::mutex lock;
    std::vector<Client*> clients;
    sem_t signal;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
} // namespace Pyrix
