#include "amps/ts999/TS999TableWorker.h"

#include <algorithm>
#include <cerrno>

namespace PyrixLib
{

TS999TableWorker& TS999TableWorker::getInstance()
{
    // Never destroyed: a pedal owned by a static object is destroyed at exit,
    // possibly after a function-local static first used later would be, and
    // it still takes itself off the list then. The thread waits on its
    // semaphore until the process ends.
    static TS999TableWorker* const instance = new TS999TableWorker;
    return *instance;
}

TS999TableWorker::TS999TableWorker()
{
    sem_init(&signal, 0, 0);
    thread = std::thread([this] { run(); });
}

TS999TableWorker::~TS999TableWorker()
{
    stopping.store(true, std::memory_order_release);
    sem_post(&signal);
    if (thread.joinable())
        thread.join();
    sem_destroy(&signal);
}

void TS999TableWorker::add(Client* client)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (std::find(clients.begin(), clients.end(), client) == clients.end())
        clients.push_back(client);
}

void TS999TableWorker::remove(Client* client)
{
    const std::lock_guard<std::mutex> guard(lock);
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

void TS999TableWorker::wake()
{
    sem_post(&signal);
}

void TS999TableWorker::run()
{
    for (;;)
    {
        while (sem_wait(&signal) != 0 && errno == EINTR)
        {}
        if (stopping.load(std::memory_order_acquire))
            return;
        // Several wakes for one change fold into one pass.
        while (sem_trywait(&signal) == 0)
        {}
        const std::lock_guard<std::mutex> guard(lock);
        for (Client* client : clients)
            client->serviceTables();
    }
}

} // namespace PyrixLib
