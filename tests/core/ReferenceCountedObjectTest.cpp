/*
 * Checks an intrusive reference count: the last release must call a hook and then delete the
 * object, exactly once, also when several threads hold it. As the object is gone by then, it
 * reports to an Events record owned by the test, which has to outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/ReferenceCountedObject.h"

namespace
{
struct Events
{
    std::atomic<int> lastReleases{0};
    std::atomic<int> destructions{0};
    bool destroyedAfterHook = false;
};

class Counted : public Pyrix::ReferenceCountedObject<Counted>
{
public:
    explicit Counted(Events& events) : events(events) {}
    ~Counted() override
    {
        // True only if the hook ran exactly once before destruction began.
        events.destroyedAfterHook = events.lastReleases == 1;
        ++events.destructions;
    }
    void onLastRelease() override { ++events.lastReleases; }

private:
    Events& events;
};
}

TEST(ReferenceCountedObject, LastReleaseCallsTheHookThenDeletes)
{
    Events events;
    auto* object = new Counted(events);
    // A new object counts no holders; its creator must retain it as well.
    EXPECT_EQ(object->getReferenceCount(), 0);
    object->retain();
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2);
    object->release();
    EXPECT_EQ(events.lastReleases, 0);
    EXPECT_EQ(events.destructions, 0);
    object->release();
    EXPECT_EQ(events.lastReleases, 1);
    EXPECT_EQ(events.destructions, 1);
    EXPECT_TRUE(events.destroyedAfterHook);
}

TEST(ReferenceCountedObject, ConcurrentHoldersReleaseExactlyOnce)
{
    Events events;
    auto* object = new Counted(events);
    // This extra hold keeps the count at 1 or more, so no thread's release can be the last.
    object->retain();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 50000; ++i)
            {
                object->retain();
                object->release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Read after all joins: 200000 balanced pairs must leave just the first hold, and a lost
    // update would show here.
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_EQ(events.destructions, 0);
    object->release();
    EXPECT_EQ(events.lastReleases, 1);
    EXPECT_EQ(events.destructions, 1);
}
