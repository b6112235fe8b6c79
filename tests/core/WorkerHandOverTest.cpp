/*
 * Checks how numbered requests and answers pair up, first on one thread, then with a worker
 * answering while the test waits.
 */
#include "core/WorkerHandOver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Pyrix::WorkerHandOver;
using namespace std::chrono_literals;

TEST(WorkerHandOver, ARequestIsPendingUntilItOrALaterOneIsAnswered)
{
    WorkerHandOver handOver;
    EXPECT_FALSE(handOver.isPending());
    EXPECT_EQ(handOver.request(), 1u);
    EXPECT_EQ(handOver.request(), 2u);
    EXPECT_TRUE(handOver.isPending());
    // Request 2 is still open, so answering 1 does not clear the pending state.
    handOver.answer(1);
    EXPECT_TRUE(handOver.isPending());
    handOver.answer(2);
    EXPECT_FALSE(handOver.isPending());
    // An older answer arriving late changes nothing.
    handOver.answer(1);
    EXPECT_EQ(handOver.getLastAnswer(), 2u);
    EXPECT_TRUE(handOver.waitUntilAnswered(0ms));
}

TEST(WorkerHandOver, AWaiterWakesWhenTheWorkerAnswersAndGivesUpAtItsTimeout)
{
    WorkerHandOver handOver;
    const auto number = handOver.request();
    EXPECT_FALSE(handOver.waitUntilAnswered(20ms));
    std::thread worker([&] {
        std::this_thread::sleep_for(50ms);
        handOver.answer(number);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(handOver.waitUntilAnswered(10s));
    // The answer comes after about 50 ms, so 5 s tells a wake-up from a wait that ran its full 10
    // s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    worker.join();
    // A request made after the wait began is not waited for by it.
    handOver.request();
    EXPECT_TRUE(handOver.waitUntilAnswered(number, 0ms));
    // Without a number the wait covers request 2, still unanswered.
    EXPECT_FALSE(handOver.waitUntilAnswered(0ms));
}
