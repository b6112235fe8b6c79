#pragma once

// Runs the JUCE message loop of the calling (message) thread for a while, for
// tests that wait for posted messages, timers and asynchronous callbacks.
// The build forbids JUCE's modal loops (the product must never run one), and
// with them MessageManager::runDispatchLoopUntil; this is the same loop,
// built on the dispatch step JUCE's own message loop uses. Tests only.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce
{
// Defined by juce_events for each platform: dispatches one pending message,
// or waits for one unless told to return when none is pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace PyrixTest
{
inline void runMessageLoop(int milliseconds)
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    do
    {
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    } while (juce::Time::getMillisecondCounterHiRes() < end);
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
