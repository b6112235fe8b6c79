#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <semaphore.h>

namespace PyrixLib
{

// The one thread of the process that rebuilds the pedal's lookup tables, so
// that the audio thread never does: a pedal whose settings changed marks the
// tables it wants and wakes the worker; the worker builds them into the
// pedal's idle copy, and the pedal adopts that copy at a block boundary.
//
// The worker serves its clients under a lock that add and remove take too,
// so a removed client is not served any more once remove returns. The audio
// thread only calls wake(), which neither locks nor allocates.
class TS999TableWorker
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        // Worker thread: builds what is pending, if anything.
        virtual void serviceTables() = 0;
    };

    // The process's worker, started on first use and kept until the process
    // ends (pedals held by static objects outlive any static's destruction).
    static TS999TableWorker& getInstance();

    TS999TableWorker();
    ~TS999TableWorker();

    TS999TableWorker(const TS999TableWorker&) = delete;
    TS999TableWorker& operator=(const TS999TableWorker&) = delete;

    // Not the audio thread.
    void add(Client* client);
    void remove(Client* client);

    // Any thread, the audio thread included.
    void wake();

private:
    void run();

    std::mutex lock;
    std::vector<Client*> clients;
    sem_t signal;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace PyrixLib
