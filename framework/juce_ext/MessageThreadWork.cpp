#include "framework/juce_ext/MessageThreadWork.h"

#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
MessageThreadWork::MessageThreadWork(AudioApplication& owner_) : owner(owner_)
{
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThreadId.store(messageManager->getCurrentMessageThread(), std::memory_order_release);
}

void MessageThreadWork::attachToMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageThreadId.load(std::memory_order_acquire) == nullptr)
        messageThreadId.store(messageManager->getCurrentMessageThread(), std::memory_order_release);
    if (!isTimerRunning())
        startTimer(intervalMs);
}

void MessageThreadWork::start()
{
    if (!messageThreadWorkStopped.load())
        attachToMessageThread();
}

void MessageThreadWork::stop() noexcept
{
    messageThreadWorkStopped.store(true);
    stopTimer();
    // A tick that began before the stop finishes first (unless this is that
    // tick's own thread).
    while (messageThreadTickRunning.load() && !isMessageThread())
        juce::Thread::yield();
}

bool MessageThreadWork::isMessageThread() const noexcept
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    const auto id = messageThreadId.load(std::memory_order_acquire);
    return id != nullptr && id == juce::Thread::getCurrentThreadId();
}

void MessageThreadWork::timerCallback()
{
    // The timer runs on the message thread, whichever thread that is now.
    messageThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_release);
    // Announced before the stop flag is read, and the stop sets its flag
    // before it reads this one: either the tick sees the stop, or the stop
    // sees the tick and waits for it.
    messageThreadTickRunning.store(true);
    if (!messageThreadWorkStopped.load())
        owner.handleMessageThreadWork();
    messageThreadTickRunning.store(false);
}
}
