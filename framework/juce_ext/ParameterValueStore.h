#pragma once

#include "framework/Program.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace Pyrix::juce_ext
{
// The host parameters of an application and their values as every thread
// sees them. Programs belong to the message thread; a value stored from any
// other thread (the audio thread under automation or MIDI) goes into a
// lock-free per-parameter record instead, and the message thread writes it
// into the current program shortly after (flushPendingValues).
//
// A value MIDI gives a parameter away from the message thread reaches the
// processing at once: the parameter takes it and the application's listener
// runs. JUCE's notification of the parameter's other listeners (the host's
// wrapper, an editor) locks the parameter's listener lock, so it waits,
// latest value per parameter, for the message thread
// (notifyPendingMidiValues), which sends it without running the
// application's listener again.
//
// Threads. The store does not know which thread calls it: its owner says so
// (storeOnMessageThread / storeFromOtherThread, setFromMidi's flag). The
// records are sized by set-up code (buildHostParameters, ensureRecords)
// before other threads store values; nothing an other thread calls here
// locks or allocates. Programs passed in are touched on the message thread
// only.
class ParameterValueStore
{
public:
    // processor: whose host parameters these are. applicationListener: the
    // application's parameter listener; it hears every change of a host
    // parameter except the notification of a MIDI value it has had already.
    ParameterValueStore(juce::AudioProcessor& processor, juce::AudioProcessorParameter::Listener& applicationListener);

    ParameterValueStore(const ParameterValueStore&) = delete;
    ParameterValueStore& operator=(const ParameterValueStore&) = delete;

    // Adds one host parameter per parameter of the prototype to the
    // processor, in index order, with the defaults of currentProgram (when
    // given), each heard by this store's listener; then sizes the records.
    void buildHostParameters(const Program& prototype, const Program* currentProgram);

    // The processor's host parameter at index, or null.
    juce::AudioProcessorParameter* getHostParameter(int index) const;

    // Set-up code (parameter building, prepare), before any other thread
    // stores values: one record per host parameter, holding program's value
    // (or the host parameter's when program has no such parameter). Records
    // only grow; when there are enough nothing changes.
    void ensureRecords(const Program* program);

    // The normalised value most recently stored for a parameter, on any
    // thread (0 for an index without a record).
    float getStoredValue(int index) const noexcept;

    // The record alone takes the value (a program being applied sets its
    // host parameters itself).
    void setStoredValue(int index, float value) noexcept;

    // A value for the current program: on the message thread into the record
    // and the program at once; from any other thread into the record, marked
    // for flushPendingValues. A value that is not finite is dropped.
    void storeOnMessageThread(int index, float value, Program* currentProgram);
    void storeFromOtherThread(int index, float value) noexcept;

    // Whether another thread stored a value since the last flush.
    bool hasPendingValues() const noexcept { return pendingValuesPosted.load(std::memory_order_acquire); }
    // Message thread: writes the values stored from other threads into the
    // program (null: they are just taken off the list).
    void flushPendingValues(Program* currentProgram);
    // Forgets which values still have to reach the program.
    void discardPendingValues() noexcept;

    // A MIDI-driven value for a host parameter. On the message thread (or for
    // a parameter without a record) the parameter is set and notified as
    // usual. Elsewhere it takes the value and the application's listener
    // runs at once; the other listeners hear of it in
    // notifyPendingMidiValues. Nothing for a missing parameter or a value
    // that is not finite.
    void setFromMidi(int index, float value, bool onMessageThread);

    // A value the host gave a host parameter away from the message thread
    // (an LV2 host's control port in its processing call): taken as
    // setFromMidi takes one, except that the edit filter never hears of it.
    // Nothing for a missing parameter or a value that is not finite.
    void setFromHostOffMessageThread(int index, float value);

    // Message thread: sends the parameter notifications that MIDI (or the
    // host) left for it, in index order.
    void notifyPendingMidiValues();

    // Looks at the changes of the host parameters before the application's
    // listener hears them (the application's host edit route).
    class EditFilter
    {
    public:
        virtual ~EditFilter() = default;
        // A change the application's listener is about to hear: true when it
        // must not hear it now.
        virtual bool holdChange(int index, float value) = 0;
        virtual void gestureChanged(int index, bool starting) = 0;
        // The listeners heard of a value MIDI gave the parameter on another
        // thread (the application plays it already).
        virtual void midiValueNotified(int index, float value) = 0;
    };
    // Null: every change goes to the application's listener. The filter
    // outlives its use; set on the message thread.
    void setEditFilter(EditFilter* filter) noexcept { editFilter.store(filter, std::memory_order_release); }

private:
    // The listener registered with every host parameter: forwards to the
    // application's listener, except for the notification of a value that
    // already went through it (see setFromMidi).
    class HostParameterListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit HostParameterListener(ParameterValueStore& owner_) : owner(owner_) {}
        void parameterValueChanged(int parameterIndex, float newValue) override;
        void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    private:
        ParameterValueStore& owner;
    };

    // The lock-free half of setFromMidi and setFromHostOffMessageThread.
    void setAwayFromMessageThread(juce::AudioProcessorParameter& parameter, int index, float value, bool fromMidi);

    bool hasRecord(int index) const noexcept
    {
        return index >= 0 && index < numRecords.load(std::memory_order_acquire);
    }

    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter::Listener& applicationListener;

    // Per host parameter: the last stored value and whether it still has to
    // reach the current program.
    std::unique_ptr<std::atomic<float>[]> storedValues;
    std::unique_ptr<std::atomic<bool>[]> pendingValues;
    std::atomic<int> numRecords{0};
    std::atomic<bool> pendingValuesPosted{false};
    // Per host parameter: the latest value MIDI gave it away from the message
    // thread and whether its listeners still have to hear of it.
    std::unique_ptr<std::atomic<float>[]> midiValues;
    std::unique_ptr<std::atomic<bool>[]> pendingMidiNotifications;
    std::unique_ptr<std::atomic<bool>[]> midiValueFromMidi;
    std::atomic<bool> midiNotificationsPosted{false};
    std::atomic<EditFilter*> editFilter{nullptr};
    // The parameter whose listeners are being told of a MIDI value, and the
    // thread telling them (-1 and null otherwise): that notification does
    // not reach the application's listener.
    std::atomic<int> notifyingMidiIndex{-1};
    std::atomic<juce::Thread::ThreadID> notifyingMidiThread{nullptr};
    HostParameterListener hostParameterListener{*this};
};
}
