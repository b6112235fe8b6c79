/*
 * Eight threads ask for the same singleton at once while its constructor is slowed by a sleep.
 * Each thread stores the address and the value it saw in its own slot, so the vectors need no
 * lock, and the slots are read after all threads are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/Singleton.h"
#include "core/Uncopyable.h"

namespace
{
// Atomic, so that overlapping constructions would still be counted exactly.
std::atomic<int> constructions{0};

class SlowToBuild : public Pyrix::Singleton<SlowToBuild>, public Pyrix::Uncopyable
{
public:
    int value = 0;

private:
    // The constructor is private, so the base needs friendship to build the instance.
    friend class Pyrix::Singleton<SlowToBuild>;
    SlowToBuild()
    {
        ++constructions;
        // Widens the window in which a second thread could start a second
        // construction.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        value = 42;
    }
};
}

TEST(Singleton, ConcurrentFirstCallsBuildOneInstance)
{
    std::vector<std::thread> threads;
    std::vector<SlowToBuild*> seen(8, nullptr);
    std::vector<int> values(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&seen, &values, t] {
            SlowToBuild& instance = SlowToBuild::getInstance();
            seen[static_cast<size_t>(t)] = &instance;
            values[static_cast<size_t>(t)] = instance.value;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
    {
        EXPECT_EQ(seen[static_cast<size_t>(t)], &SlowToBuild::getInstance());
        EXPECT_EQ(values[static_cast<size_t>(t)], 42);
    }
    EXPECT_EQ(constructions, 1);
}
