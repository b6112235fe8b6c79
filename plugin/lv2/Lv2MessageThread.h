#pragma once

#include <juce_events/juce_events.h>

// The JUCE message thread of the LV2 plug-in: LV2 hosts run no JUCE event
// loop, yet the processor hands work to its message thread (a locked amp
// model's cabinets, a state restored on another thread) and the UI's editor
// lives there. One thread serves every instance of the process; it sleeps
// in JUCE's message queue until a message, a timer's tick (the editor's
// refresh while it is open) or an X event arrives, and ends when the last
// instance goes.
class Lv2MessageThread : public juce::Thread
{
public:
    Lv2MessageThread();
    ~Lv2MessageThread() override;

    void run() override;

private:
    juce::WaitableEvent started;
};
