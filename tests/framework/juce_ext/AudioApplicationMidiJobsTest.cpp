#include "support/TestApplication.h"

#include "core/JSON.h"
#include "core/BoundedMpscQueue.h"
#include "support/TestEnvironment.h"
#include "support/ReplacedOperatorNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <new>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

// Counts the allocations and the mutex locks (std::mutex and JUCE's critical
// sections end in pthread_mutex_lock) made by a watched thread of this test
// program.
namespace
{
thread_local bool watchedThread = false;
std::atomic<long> allocations{0};
std::atomic<long> locks{0};
} // namespace

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock realLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (watchedThread)
        locks.fetch_add(1);
    return realLock(mutex);
}
#endif

void PyrixTest::noteAllocation(std::size_t)
{
    if (watchedThread)
        allocations.fetch_add(1);
}
void PyrixTest::noteRelease(void*) noexcept
{}

using namespace Pyrix;
using PyrixTest::TestApplication;

namespace
{
Variant parse(const std::string& json)
{
    Variant value;
    EXPECT_TRUE(JSON::parseJsonText(String(json), value).ok) << json;
    return value;
}

MidiBinding command(int target, const Variant& data = Variant())
{
    return MidiBinding(MidiBinding::globalScope, target, MidiBinding::controlChange, 1, 0.0f, 1.0f, data, false);
}

class AudioApplicationMidiJobsTest : public ::testing::Test
{
protected:
    AudioApplicationMidiJobsTest()
    {
        folder = PyrixTest::makeTemporaryFolder("midijobs");
        handler = app->installHandler(folder + "/bindings.json");
        app->applyCurrentProgram();
    }

    int selections() const { return static_cast<int>(std::count(app->log.begin(), app->log.end(), "selected")); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
    MidiLearnHandler* handler = nullptr;
    std::string folder;
};
}

TEST_F(AudioApplicationMidiJobsTest, PostingCommandsAndTapsFromTheAudioThreadAllocatesNothing)
{
    ASSERT_TRUE(
        handler
            ->readBindings(parse("{ \"CC\" : [ "
                                 "{ \"40\" : \"Preset - User selected\", \"Min\" : 0, \"Max\" : 1, "
                                 "\"Data\" : { \"Bank\" : \"Factory\", \"Preset\" : \"Lead\" }, \"Tap\" : false }, "
                                 "{ \"41\" : \"Preset - Next\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, "
                                 "\"Tap\" : false }, "
                                 "{ \"42\" : \"Level\", \"Min\" : 0, \"Max\" : 1000, \"Data\" : null, "
                                 "\"Tap\" : true } ] }"),
                           false)
            .ok);
    const auto userSelected = juce::MidiMessage::controllerEvent(1, 40, 127);
    const auto next = juce::MidiMessage::controllerEvent(1, 41, 127);
    const auto tap = juce::MidiMessage::controllerEvent(1, 42, 127);
    const MidiBinding directTap(MidiBinding::globalScope, 2, MidiBinding::controlChange, 43, 0.0f, 1000.0f, Variant(),
                                true);
    const MidiBinding directCommand =
        command(MidiBinding::presetUserSelected, parse("{ \"Bank\" : \"Factory\", \"Preset\" : \"Crunch\" }"));

    // Once through every path first: what is made on first use (the tap
    // detector, JUCE's message queue) is made here.
    std::thread warmUp([&] {
        for (const auto* message : {&userSelected, &next, &tap})
            app->handleMidiMessage(*message);
    });
    warmUp.join();
    TestApplication::runMessageLoop();
    ASSERT_EQ(app->current().getName().toStdString(), "Clean"); // Lead, then the next one

    // Far ahead of the wall-clock taps above, so these start a sequence.
    const std::int64_t start = juce::Time::currentTimeMillis() + 3'600'000;
    allocations = 0;
    std::thread audio([&] {
        watchedThread = true;
        app->handleMidiMessage(next);           // Crunch
        app->handleMidiMessage(next);           // Lead
        app->triggerMidiCommand(directCommand); // Crunch
        app->handleMidiMessage(userSelected);   // Lead
        app->handleMidiMessage(tap);
        app->postTap(directTap);
        for (int i = 0; i < 3; ++i)
            app->postTapAt(directTap, start + 500 * i);
        watchedThread = false;
    });
    audio.join();
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(app->getNumDroppedMidiJobs(), 0u);

    app->clearLog();
    TestApplication::runMessageLoop();
    // Every job ran, in posting order.
    EXPECT_EQ(selections(), 4);
    EXPECT_EQ(app->current().getName().toStdString(), "Lead");
    EXPECT_NEAR(app->hostValue(2), 0.5f, 1e-6);
}

TEST_F(AudioApplicationMidiJobsTest, WhatTheAudioThreadHandsToTheMessageThreadTakesNoLock)
{
    const MidiBinding next = command(MidiBinding::presetNext);
    const MidiBinding tap(MidiBinding::globalScope, 2, MidiBinding::controlChange, 43, 0.0f, 1000.0f, Variant(), true);
    const auto learned = juce::MidiMessage::controllerEvent(1, 33, 64);
    // Far ahead of any earlier tap, so that each round starts a sequence.
    std::int64_t tapTime = juce::Time::currentTimeMillis() + 3'600'000;
    auto taps = [&] {
        tapTime += 100'000;
        for (int i = 0; i < 3; ++i)
            app->postTapAt(tap, tapTime + 500 * i);
    };
    auto learn = [this] { app->startMidiLearn(MidiBinding::globalScope, 1, 0.0f, 1.0f, Variant(), false, nullptr); };
    struct Case
    {
        const char* what;
        std::function<void()> post;
        std::function<bool()> arrived;
    };
    const Case cases[] = {
        {"a parameter value", [&] { app->storeParameterValue(1, 0.25f); },
         [&] { return app->current().getParameterValue(1) == 0.25f; }},
        {"a command", [&] { app->triggerMidiCommand(next); },
         [&] { return app->current().getName().toStdString() == "Lead"; }},
        {"taps", taps, [&] { return std::abs(app->hostValue(2) - 0.5f) < 1e-6f; }},
        {"a message to learn", [&] { app->feedMidiLearn(learned, true); },
         [&] { return handler->hasControlChangeBindings(33); }},
    };
    // Once through every path first, so that what is made on first use is
    // made outside the count (the command moves on to Crunch).
    learn();
    std::thread([&] {
        for (const Case& c : cases)
            c.post();
    }).join();
    TestApplication::runMessageLoop();
    ASSERT_EQ(app->current().getName().toStdString(), "Crunch");
    ASSERT_TRUE(handler->removeGlobalBinding(1, {MidiBinding::controlChange, 33}).target == 1);
    app->getHostParameter(2)->setValueNotifyingHost(0.0f);

    learn();
    for (const Case& c : cases)
    {
        locks = 0;
        std::thread([&] {
            watchedThread = true;
            c.post();
            watchedThread = false;
        }).join();
#if !defined(__SANITIZE_THREAD__)
        EXPECT_EQ(locks.load(), 0) << c.what;
#endif
        TestApplication::runMessageLoop();
        EXPECT_TRUE(c.arrived()) << c.what << " did not reach the message thread";
    }
}

TEST_F(AudioApplicationMidiJobsTest, AFullQueueDropsTheNewestJobsAndCountsThem)
{
    const int capacity = TestApplication::midiJobCapacity;
    const MidiBinding next = command(MidiBinding::presetNext);
    const MidiBinding lead =
        command(MidiBinding::presetUserSelected, parse("{ \"Bank\" : \"Factory\", \"Preset\" : \"Lead\" }"));
    const MidiBinding crunch =
        command(MidiBinding::presetUserSelected, parse("{ \"Bank\" : \"Factory\", \"Preset\" : \"Crunch\" }"));
    app->clearLog();
    // The message thread is not running meanwhile, so the queue fills up.
    std::thread audio([&] {
        for (int i = 0; i < capacity - 1; ++i)
            app->triggerMidiCommand(next);
        app->triggerMidiCommand(lead); // the last free slot
        app->triggerMidiCommand(crunch);
        app->triggerMidiCommand(next);
        app->postTapAt(MidiBinding(1, 2, 0, 30, 0.0f, 1000.0f, Variant(), true), 0);
    });
    audio.join();
    EXPECT_EQ(app->getNumDroppedMidiJobs(), 3u);
    EXPECT_TRUE(app->log.empty());

    TestApplication::runMessageLoop();
    // Every accepted job ran once, and none of the dropped ones did.
    EXPECT_EQ(selections(), capacity);
    EXPECT_EQ(app->current().getName().toStdString(), "Lead");

    // Drained, the queue takes jobs again.
    app->triggerMidiCommand(crunch);
    TestApplication::runMessageLoop();
    EXPECT_EQ(app->current().getName().toStdString(), "Crunch");
    EXPECT_EQ(app->getNumDroppedMidiJobs(), 3u);
}

TEST(BoundedMpscQueue, ManyProducersOneConsumerLoseNothingAndKeepEachProducersOrder)
{
    struct Record
    {
        int producer = -1;
        int sequence = -1;
        std::shared_ptr<int> payload; // must be released by the consumer
    };
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    BoundedMpscQueue<Record> queue(64);
    ASSERT_EQ(queue.getCapacity(), 64);

    std::atomic<int> accepted{0};
    std::atomic<bool> producing{true};
    std::vector<int> lastSeen(producers, -1);
    std::vector<int> received(producers, 0);
    bool inOrder = true;
    std::thread consumer([&] {
        Record record;
        auto drain = [&] {
            while (queue.tryPop(record))
            {
                const int p = record.producer;
                if (p < 0 || p >= producers || record.sequence <= lastSeen[p] || !record.payload ||
                    *record.payload != record.sequence)
                    inOrder = false;
                else
                    lastSeen[p] = record.sequence;
                ++received[p >= 0 && p < producers ? p : 0];
                record = Record();
            }
        };
        while (producing.load())
            drain();
        drain();
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i)
                if (queue.tryPush(Record{p, i, std::make_shared<int>(i)}))
                    accepted.fetch_add(1);
        });
    for (auto& t : threads)
        t.join();
    producing = false;
    consumer.join();

    EXPECT_TRUE(inOrder);
    int total = 0;
    for (int r : received)
        total += r;
    EXPECT_EQ(total, accepted.load());
    EXPECT_EQ(static_cast<std::uint64_t>(total) + queue.getNumDropped(),
              static_cast<std::uint64_t>(producers) * perProducer);
    EXPECT_GT(total, 0);
}

TEST(BoundedMpscQueue, CapacityIsAPowerOfTwoAndAFullQueueRefusesWithoutLosingOldRecords)
{
    struct Case
    {
        int requested;
        int capacity;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{1000, 1024}, Case{1024, 1024}})
    {
        BoundedMpscQueue<int> queue(c.requested);
        ASSERT_EQ(queue.getCapacity(), c.capacity) << c.requested;
        // Twice round, so the slots' sequence numbers wrap into a new lap.
        for (int lap = 0; lap < 2; ++lap)
        {
            for (int i = 0; i < c.capacity; ++i)
                EXPECT_TRUE(queue.tryPush(lap * 10000 + i));
            EXPECT_FALSE(queue.tryPush(-1));
            int value = 0;
            for (int i = 0; i < c.capacity; ++i)
            {
                ASSERT_TRUE(queue.tryPop(value));
                EXPECT_EQ(value, lap * 10000 + i);
            }
            EXPECT_FALSE(queue.tryPop(value));
        }
        EXPECT_EQ(queue.getNumDropped(), 2u);
    }
}
