#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace Pyrix::juce_ext
{
class AudioApplication;

// The message thread of an application: which thread it is, answered on
// any thread without a lock (JUCE's own check locks a mutex), and the timer
// on which it runs the work that other threads left in flags, records and
// queues (the application's handleMessageThreadWork). Other threads never
// wake it: posting a message takes a lock and may grow the message queue,
// which the audio thread must not do.
class MessageThreadWork : private juce::Timer
{
public:
    // How often the message thread looks for work that other threads left.
    static constexpr int intervalMs = 10;

    // Records the message manager's thread when a message manager exists.
    explicit MessageThreadWork(AudioApplication& owner);

    // Starts the timer once a message manager exists, unless stop was
    // called.
    void start();
    // For good: no tick starts afterwards, and one running on the message
    // thread is waited for (unless this is that tick's own thread).
    void stop() noexcept;

    // Whether the calling thread is the message thread; any thread, without
    // a lock (false while no message manager exists).
    bool isMessageThread() const noexcept;

private:
    void timerCallback() override;
    // Records the message manager's thread and starts the timer, once a
    // message manager exists.
    void attachToMessageThread();

    AudioApplication& owner;
    // The message manager's thread as recorded on the message thread; null
    // until a message manager exists.
    std::atomic<juce::Thread::ThreadID> messageThreadId{nullptr};
    // A tick runs only while it has announced itself and no stop was asked;
    // a stop waits for an announced tick to end.
    std::atomic<bool> messageThreadWorkStopped{false};
    std::atomic<bool> messageThreadTickRunning{false};
};
}
