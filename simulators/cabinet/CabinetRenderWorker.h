#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <semaphore.h>

namespace Pyrix
{
/**
    The one thread of the process that renders cabinet responses, so that
    neither the audio thread nor the message thread does: a microphone-
    position renderer posts a request (a new position, a new cabinet filter)
    and wakes the worker; the worker renders the response into the
    renderer's idle core, and the audio thread adopts the finished core at a
    block boundary.

    The worker serves its clients one at a time and holds no lock while a
    client renders, so nobody who posts a request waits for a render. Only
    two operations wait for a render of one client to end, both off the
    audio thread: remove() (a removed client is no longer served, and a
    render of it that runs meanwhile has finished when remove returns), and
    a Hold, which keeps the worker away from a client while its owner
    changes what the renders use (preparation for a rate or a block size).
    The audio thread only calls wake(), which neither locks nor allocates.
*/
class CabinetRenderWorker
{
public:
    /** A renderer the worker serves. */
    class Client
    {
    public:
        virtual ~Client() = default;
        /** Worker thread, never for two clients at once: renders what is
            pending, if anything. */
        virtual void serviceRenders() = 0;
    };

    /** While alive, the worker does not serve the client; a render of it
        that runs when the hold is taken has ended before the constructor
        returns. Not the audio thread. The worker looks again when the hold
        ends. */
    class Hold
    {
    public:
        Hold(CabinetRenderWorker& worker, Client* client);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CabinetRenderWorker& worker;
        Client* client;
    };

    /** The process's worker, started on first use. */
    static CabinetRenderWorker& getInstance();

    CabinetRenderWorker();
    ~CabinetRenderWorker();

    CabinetRenderWorker(const CabinetRenderWorker&) = delete;
    CabinetRenderWorker& operator=(const CabinetRenderWorker&) = delete;

    /** Not the audio thread. */
    void add(Client* client);
    void remove(Client* client);

    /** Any thread, the audio thread included: lets the worker look for
        pending renders. */
    void wake();

private:
    struct Entry
    {
        Client* client;
        int holds;
        std::uint64_t pass; // the last pass that served it
    };

    void run();
    void serve();
    // Under lock: until the worker is not serving client.
    void waitUntilNotServing(std::unique_lock<std::mutex>& guard, const Client* client);

    std::mutex lock;
    std::condition_variable serviceEnded;
    std::vector<Entry> clients;
    Client* serving = nullptr;
    std::uint64_t passes = 0;
    sem_t signal;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
} // namespace Pyrix
