#include "plugin/lv2/Lv2MessageThread.h"

namespace juce
{
// JUCE's Linux message queue, one message at a time (juce_events).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

// The name fits the 15 characters a Linux thread name has.
Lv2MessageThread::Lv2MessageThread() : juce::Thread("LV2 messages")
{
    startThread();
    started.wait(10000);
}

Lv2MessageThread::~Lv2MessageThread()
{
    signalThreadShouldExit();
    // The thread waits in the queue: one message wakes it to see the exit.
    juce::MessageManager::callAsync([] {});
    stopThread(5000);
}

void Lv2MessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    started.signal();
    while (!threadShouldExit())
        juce::dispatchNextMessageOnSystemQueue(false);
}
