#pragma once

#include "core/BoundedMpscQueue.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/MidiBinding.h"
#include "framework/MidiBindingChangeListener.h"
#include "framework/MidiLearnHandler.h"
#include "framework/MidiLearnRequest.h"
#include "framework/Program.h"
#include "framework/ProgramBankAggregator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace Pyrix::juce_ext
{
// The MIDI side of an application: it owns the MIDI-learn handler, feeds it
// what it learns, keeps the preset bindings in step with the current
// program, and sends bound control and program changes to their parameters,
// commands and taps.
//
// A bound parameter takes its value at once, on the thread of the message.
// Commands ("Preset - Next", "Preset - Previous", "Preset - User selected")
// and taps change programs and host parameters, which belong to the message
// thread: they travel as plain records through a fixed-size lock-free queue
// and run when the owner's message-thread tick calls runJobs. A job left in
// the queue when the dispatcher goes never runs.
//
// Threads. dispatch, feedLearn, postCommand and postTap are for the audio
// thread (any thread): no lock, no allocation, no posted message. The rest
// is for the message thread.
class MidiBindingDispatcher
{
public:
    // The application the dispatcher works for.
    class Owner
    {
    public:
        virtual ~Owner() = default;

        // Audio thread: the three roads of a bound message. A command and a
        // tap go through the owner, which may add its own work to them, and
        // normally come back to postCommand and postTap.
        virtual void routeCommand(const MidiBinding& binding) = 0;
        virtual void routeTap(const MidiBinding& binding) = 0;
        virtual void setParameterFromMidi(int index, float value) = 0;
        // Any thread, without a lock: the host parameter of an index (null
        // when there is none) and its most recently stored normalised value.
        virtual juce::AudioProcessorParameter* getHostParameter(int index) const = 0;
        virtual float getStoredParameterValue(int index) const noexcept = 0;

        // Message thread: what commands read and change.
        virtual ProgramBankAggregator& getProgramBanks() = 0;
        // The current program of the current bank; null when there is none.
        virtual Program* getCurrentProgram() = 0;
        // Values stored from other threads are not to reach the program.
        virtual void discardPendingParameterValues() = 0;
        virtual void selectProgram(int index, bool force) = 0;
    };

    // Commands and taps waiting for the message thread: at most this many;
    // one posted while the queue is full is dropped and counted.
    static constexpr int jobCapacity = 1024;

    explicit MidiBindingDispatcher(Owner& owner);
    ~MidiBindingDispatcher();

    MidiBindingDispatcher(const MidiBindingDispatcher&) = delete;
    MidiBindingDispatcher& operator=(const MidiBindingDispatcher&) = delete;

    // ---- The learn handler (message thread) --------------------------------
    // Takes ownership of the handler (null changes nothing; a previous one is
    // let go of and deleted) and registers listener with it. Learned
    // messages wait in the handler until handlePendingLearnWork: the audio
    // thread has nobody to wake.
    void setHandler(MidiLearnHandler* handler, MidiBindingChangeListener* listener);
    MidiLearnHandler* getHandler() const noexcept { return handler.get(); }
    // Learns what the audio thread handed over, when there is any.
    void handlePendingLearnWork();

    // Learning a binding shaped by the arguments, replacing the binding of
    // replace when given; or asked for by a listener (scopes 0 and 1 only).
    void startLearning(int scope, int target, float minimum, float maximum, const Variant& data, bool tap,
                       const MidiLearnHandler::MessageKey* replace);
    void startLearning(const MidiLearnRequest& request);
    void stopLearning();

    // The current program's preset bindings into the handler; a program
    // without the handler's key keeps the bindings there are.
    void loadProgramBindings();
    // The handler's preset bindings into the current program, when handler
    // is the dispatcher's.
    void storeProgramBindings(MidiLearnHandler* handler);

    // ---- Audio thread ----------------------------------------------------------
    // A control or program change becomes a learn event that the handler
    // learns on the message thread (the first one ends the learn when
    // stopAfterThis is set). Other messages are ignored.
    void feedLearn(const juce::MidiMessage& message, bool stopAfterThis);
    // Sends a control or program change through the bindings: commands and
    // taps to the owner's roads, parameters to setParameterFromMidi (a
    // control change over the binding's range, a program change toggling
    // between its ends).
    void dispatch(const juce::MidiMessage& message);
    // Queues the command of the binding, or a tap of it at timeMs.
    void postCommand(const MidiBinding& binding);
    void postTap(const MidiBinding& binding, std::int64_t timeMs);
    std::uint64_t getNumDroppedJobs() const noexcept { return jobs.getNumDropped(); }

    // ---- Message thread ------------------------------------------------------------
    // Runs the queued commands and taps in posting order, at most one
    // queue's worth.
    void runJobs();

private:
    // A posted command or tap. Plain data: filling one on the audio thread
    // only shares texts by reference count.
    struct Job
    {
        // A tap, or else the command with this id.
        bool tap = false;
        int command = 0;
        // Tap: the target parameter index, the binding's range and the time.
        int target = 0;
        float minimum = 0.0f;
        float maximum = 0.0f;
        std::int64_t timeMs = 0;
        // "Preset - User selected": the "Bank" and "Preset" texts of the
        // binding's data; null when the data is not an object with both.
        String bankName;
        String programName;
    };

    void detachHandler();
    void runCommand(int command, const String& bankText, const String& programText);
    void stepProgram(int direction);
    void runTap(std::int64_t timeMs, float minimum, float maximum, int target);

    Owner& owner;
    std::unique_ptr<MidiLearnHandler> handler;
    MidiBindingChangeListener* handlerListener = nullptr;
    // Filled by any thread, emptied by the message thread.
    BoundedMpscQueue<Job> jobs{jobCapacity};
};
}
