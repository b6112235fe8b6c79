#pragma once

#include <juce_events/juce_events.h>

// The JUCE message thread of the LV2 plug-in: LV2 hosts run no JUCE event
// loop, yet the processor hands work to its message thread (a locked amp
// model's cabinets, a state restored on another thread). One thread serves
// every instance of the process; it dispatches JUCE's message queue until
// the last instance goes. (An LV2 UI would drive the loop from the host's UI
// idle callback instead, as JUCE's own host-driven loop does.)
class Lv2MessageThread : public juce::Thread
{
public:
    Lv2MessageThread();
    ~Lv2MessageThread() override;

    void run() override;

private:
    juce::WaitableEvent started;
};
