#pragma once

// Runs the JUCE message loop of the calling (message) thread for a while, for
// tests that wait for posted messages, timers and asynchronous callbacks.
// The build forbids JUCE's modal loops (the product must never run one), and
// with them MessageManager::runDispatchLoopUntil; this is the same loop,
// built on the dispatch step JUCE's own message loop uses. Tests only.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace juce
{
// Defined by juce_events for each platform: dispatches one pending message,
// or waits for one unless told to return when none is pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace PyrixTest
{
// Runs for the time given, and on until every message posted before the
// call has run (for at most ten seconds more): one slow message, such as the
// first of a process that starts JUCE's desktop, does not leave the others
// behind it for later.
inline void runMessageLoop(int milliseconds)
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    auto reached = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([reached] { reached->store(true); });
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto end = start + milliseconds;
    const auto latest = end + 10000.0;
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now >= latest || (now >= end && reached->load()))
            break;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
}

// Runs the loop until the condition holds or the time is up; true when it
// holds. For waits on something that must happen (slow builds, sanitizers and
// a loaded machine make fixed waits too short).
template <typename Condition>
bool runMessageLoopUntil(Condition&& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        runMessageLoop(5);
    }
    return true;
}
}
