#include "dsp/ConcurrentObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using Pyrix::ConcurrentObject;

namespace
{
struct Change
{
    std::int32_t index;
    float value;
};
} // namespace

TEST(ConcurrentObjectTest, DeliversOnlyNewValuesAndTheLatestWins)
{
    ConcurrentObject<Change> record(Change{3, -1.0f});
    Change c{0, 0.0f};
    EXPECT_FALSE(record.take(c));
    EXPECT_FALSE(record.hasPending());

    record.write(Change{3, 0.25f});
    record.write(Change{3, 0.75f});
    EXPECT_TRUE(record.hasPending());
    ASSERT_TRUE(record.take(c));
    EXPECT_EQ(c.index, 3);
    EXPECT_EQ(c.value, 0.75f);
    EXPECT_FALSE(record.take(c));

    // A write between two reads is never lost.
    for (int i = 0; i < 100; ++i)
    {
        record.write(Change{3, static_cast<float>(i)});
        ASSERT_TRUE(record.take(c));
        ASSERT_EQ(c.value, static_cast<float>(i));
    }
    EXPECT_EQ(record.peek().value, 99.0f);
}

// One writer, one reader running at the same time: the reader never sees a
// value older than one it has seen, and ends on the final value.
TEST(ConcurrentObjectTest, ReaderCrossingOneWriterEndsOnItsFinalValue)
{
    for (int round = 0; round < 20; ++round)
    {
        ConcurrentObject<std::uint64_t> record(0);
        std::atomic<bool> done{false};
        const std::uint64_t last = 20000;
        std::uint64_t seen = 0;
        bool ordered = true;

        std::thread reader([&] {
            std::uint64_t v = 0;
            for (;;)
            {
                const bool finished = done.load(std::memory_order_acquire);
                if (record.take(v))
                {
                    if (v < seen)
                        ordered = false;
                    seen = v;
                }
                if (finished)
                    break;
            }
        });
        std::thread writer([&] {
            for (std::uint64_t i = 1; i <= last; ++i)
                record.write(i);
            done.store(true, std::memory_order_release);
        });
        writer.join();
        reader.join();
        EXPECT_TRUE(ordered);
        EXPECT_EQ(seen, last);
    }
}

// Several writers (message thread, automation, MIDI on the audio thread) and
// the reader all at once: after the writers finish, the reader's last take
// holds the value written last.
TEST(ConcurrentObjectTest, ReaderEndsOnTheLastValueOfSeveralWriters)
{
    for (int round = 0; round < 20; ++round)
    {
        ConcurrentObject<Change> record(Change{1, -1.0f});
        std::atomic<int> writersRunning{3};
        std::atomic<bool> finalWritten{false};
        Change seen{1, -1.0f};

        std::thread reader([&] {
            Change c{};
            for (;;)
            {
                const bool finished = finalWritten.load(std::memory_order_acquire);
                if (record.take(c))
                    seen = c;
                if (finished)
                    break;
            }
        });
        std::vector<std::thread> writers;
        for (int w = 0; w < 3; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; i < 5000; ++i)
                    record.write(Change{1, static_cast<float>(w * 10000 + i)});
                writersRunning.fetch_sub(1);
            });
        for (auto& t : writers)
            t.join();
        // The final value, written after every other write.
        record.write(Change{1, 123456.0f});
        finalWritten.store(true, std::memory_order_release);
        reader.join();
        EXPECT_EQ(seen.index, 1);
        EXPECT_EQ(seen.value, 123456.0f);
    }
}
