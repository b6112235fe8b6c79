#pragma once

#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/MidiBinding.h"
#include "framework/MidiBindingChangeListener.h"
#include "framework/MidiLearnHandler.h"
#include "framework/MidiLearnListener.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"
#include "framework/juce_ext/ApplicationMetadata.h"
#include "framework/juce_ext/ApplicationMidiBindingOwner.h"
#include "framework/juce_ext/ApplicationState.h"
#include "framework/juce_ext/ApplicationUndoRedoHandler.h"
#include "framework/juce_ext/AudioBlockFrame.h"
#include "framework/juce_ext/Event.h"
#include "framework/juce_ext/HostEditFilter.h"
#include "framework/juce_ext/HostEditRoute.h"
#include "framework/juce_ext/MessageThreadWork.h"
#include "framework/juce_ext/MidiBindingDispatcher.h"
#include "framework/juce_ext/ParameterValueStore.h"
#include "framework/juce_ext/ProgramSelection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace Pyrix
{
class ProgramReadListener;
}

namespace Pyrix::juce_ext
{
// The framework's base of a preset-driven plug-in processor. It owns the bank
// list with the current bank and program, the three kinds of named metadata
// (program metadata in the current program, session metadata saved with the
// plug-in state, runtime metadata never saved), the undo history, the MIDI
// learn handler and the play-position record, and turns program and bank
// selection into a fixed sequence of hook calls that the product fills with
// its processing:
//   applying a program = every parameter to its host parameter and then to
//   applyParameterChange (index order); every metadata entry validated and
//   applied; the preset MIDI bindings loaded; the undo history cleared.
//
// The host sees one program named "Default"; presets live only in the bank
// list.
//
// Each concern is a class of its own, which the application wires together
// and to which its operations go (the class keeps every operation, so a
// product overrides them here):
// - ProgramSelection: the bank list, selecting programs and banks, storing
//   a program into the list;
// - ApplicationMetadata: the three kinds of metadata;
// - ApplicationUndoRedoHandler (UndoRedoHandler): the undo history;
// - ApplicationState: the plug-in state the host keeps;
// - AudioBlockFrame: prepare, release, the block entry, the play position;
// - ParameterValueStore: the host parameters with their values across
//   threads;
// - HostEditFilter: the road of the changes while a host keeps the values;
// - MidiBindingDispatcher: the MIDI side, the learn handler, the bound
//   dispatch and the queued commands and taps, which reaches the
//   application through ApplicationMidiBindingOwner;
// - MessageThreadWork: the message thread's identity and timer.
// The parts that run the application's hooks or reach its other parts are
// its friends; applying the current program, which touches all of them,
// stays here.
//
// Threads. Programs, banks, metadata and undo belong to the message thread.
// The audio thread (and any other thread that moves a host parameter) never
// touches a program: a value stored from such a thread goes into a lock-free
// per-parameter record, and the message thread writes it into the current
// program shortly after. MIDI commands, taps and learned messages run on the
// message thread as posted jobs, which do nothing once the application is
// gone. Commands and taps travel as plain records through a fixed-size
// lock-free queue, so posting them from the audio thread allocates nothing.
//
// A parameter moved by MIDI on another thread (a bound controller or program
// change) reaches the processing at once: its host parameter takes the value
// and the application's parameter listener runs, as for any change. The
// notification of the parameter's other listeners waits for the message
// thread (see ParameterValueStore).
//
// Nothing that the audio thread calls here takes a lock or posts a message:
// whether a call runs on the message thread is answered from the thread id
// recorded at construction (JUCE's own check locks a mutex), and the work
// for the message thread waits in flags, records and the queue until a
// message-thread timer of the application drains them.
class AudioApplication : public juce::AudioProcessor,
                         public juce::AudioProcessorParameter::Listener,
                         public MidiLearnListener,
                         public Pyrix::MidiBindingChangeListener
{
public:
    // The undo history of the application: parameter gestures and undoable
    // program metadata changes.
    using UndoRedoHandler = ApplicationUndoRedoHandler;

    // The play position as JUCE's classic record (tempo, time signature,
    // times, PPQ positions, frame rate, transport flags, loop).
    using PlayPosition = AudioBlockFrame::PlayPosition;

    // Selects nothing and applies nothing; the product fills the bank list,
    // builds the host parameters, installs a MIDI-learn handler, defines its
    // session metadata and applies the current program.
    explicit AudioApplication(const ApplicationDescriptor* descriptor);
    ~AudioApplication() override;

    // ---- juce::AudioProcessor -------------------------------------------
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    // Denormals flushed for the block; output channels beyond the inputs
    // cleared; then processAudioBlock.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    // The current program as program JSON with a "Session Metadata" member,
    // one line of UTF-8 followed by one 0 byte.
    void getStateInformation(juce::MemoryBlock& destination) override;
    // Reads such a block of at most ProgramBankFiles::maximumFileSize bytes
    // of text; anything else leaves the application as it was.
    void setStateInformation(const void* data, int sizeInBytes) override;

    // ---- Application operations -----------------------------------------
    virtual const ApplicationDescriptor& getDescriptor() const = 0;

    // Selection by name (exact for programs, ignoring case for banks) or by
    // index. A program is re-applied only when it changes or force is set;
    // selecting the current bank does nothing. Indexes are not checked.
    virtual void selectProgramByName(const String& name, bool force);
    virtual void selectProgram(int index, bool force);
    virtual void selectBankByName(const String& name, bool applyProgram);
    virtual void selectBank(int index, bool applyProgram);

    // The current program's metadata value (null without a current program).
    virtual const Variant& getProgramMetadata(const String& key);
    // setProgramMetadata plus an undo action when it succeeded.
    virtual Result setProgramMetadataUndoable(const String& key, const Variant& value);
    virtual const Variant& getSessionMetadata(const String& key);
    virtual Result setSessionMetadata(const String& key, const Variant& value);
    virtual const Variant& getRuntimeMetadata(const String& key);
    virtual Result setRuntimeMetadata(const String& key, const Variant& value);
    virtual ProgramBankAggregator& getProgramBankAggregator() { return programSelection.getBanks(); }

    virtual Result checkProgram(const Program& program);
    virtual Result checkBank(const ProgramBank& bank);
    virtual ProgramReadListener* getProgramReadListener() { return nullptr; }
    virtual void resetProcessors();

    // Adds one host parameter per parameter of the prototype, in index
    // order, each with this application as its listener. Call once.
    virtual void buildHostParameters(const Program& prototype);

    // The bank-file services over the bank list, with this application's
    // program read listener.
    virtual void loadBankFiles(const File& folder, const String& extension, const String& defaultBankName,
                               const Program& prototype);
    virtual void loadBanksFromFolders(const File& root, const String& extension, const String& defaultBankName,
                                      const Program& prototype);
    virtual bool convertBankFilesToProgramFiles(const File& sourceFolder, const String& bankExtension,
                                                const File& targetFolder, const String& programExtension,
                                                const Program& prototype);

    // Put the pair into the map; no hook runs.
    virtual void defineSessionMetadata(const String& key, const Variant& defaultValue);
    virtual void defineRuntimeMetadata(const String& key, const Variant& defaultValue);

    // Takes ownership of the handler (null changes nothing) and listens to it.
    virtual void setMidiLearnHandler(MidiLearnHandler* handler);
    MidiLearnHandler* getMidiLearnHandler() const { return midiDispatcher.getHandler(); }

    // Validated by validateProgramMetadata; when accepted, stored in the
    // current program and applied by applyProgramMetadata.
    virtual Result setProgramMetadata(const String& key, const Variant& value);
    // checkBank for every bank; answers the number of banks.
    virtual int checkAllBanks();
    // Makes processors, host parameters and preset MIDI bindings match the
    // current program and clears the undo history.
    virtual void applyCurrentProgram();
    // Puts a program into the bank list (see the source for the rules);
    // applies nothing.
    virtual void storeProgramInBank(Program& program);
    // Refreshed from the play head when it gives a position. Call it on the
    // audio thread, as JUCE's play heads require.
    virtual const PlayPosition& getPlayPosition();

    UndoRedoHandler& getUndoRedoHandler() { return undoHandler; }

    // The host parameter at index (the prototype's parameter of that index),
    // or null.
    juce::AudioProcessorParameter* getHostParameter(int index) const;

    // The normalised value most recently stored for a parameter, readable on
    // any thread without a lock (0 for an index without a host parameter).
    float getStoredParameterValue(int index) const noexcept;

    // ---- A host that keeps the parameter values ---------------------------
    // With a route set (message thread; null removes it), the host keeps the
    // values of the host parameters, as an LV2 host does in its control
    // ports, and the application plays what the host hands back:
    // - a change made on the message thread (an editor's knob, an undo) goes
    //   to the route with its gestures and is not applied: the host parameter
    //   shows it, the processing hears it when the host sets it through
    //   setParameterFromHost;
    // - a program being applied is applied, and each value goes to the route
    //   as applied, so that the host's values follow it;
    // - a value MIDI moves on another thread goes to the route as applied
    //   once the message thread notifies it;
    // - what setParameterFromHost sets never goes back to the route (what
    //   that value makes the application change in other parameters does).
    // Without a route every change is applied at once.
    void setHostEditRoute(HostEditRoute* route);
    // The host's value of a host parameter, from any thread. On the message
    // thread the host parameter is set and notified as usual; elsewhere it
    // takes the value lock-free, as a MIDI-driven value does (the
    // parameter's listeners hear of it on the message thread).
    void setParameterFromHost(int index, float value);

    // ---- MIDI ---------------------------------------------------------------
    // Audio thread: a control or program change becomes a learn event that
    // the handler learns on the message thread (the first one ends the learn
    // when stopAfterThis is set). Other messages are ignored.
    void feedMidiLearn(const juce::MidiMessage& message, bool stopAfterThis);
    void startMidiLearn(int scope, int target, float minimum, float maximum, const Variant& data, bool tap,
                        const MidiLearnHandler::MessageKey* replace);
    void stopMidiLearn();
    // Audio thread: dispatches a bound control or program change; a bound
    // parameter takes its value through setParameterFromMidi.
    virtual void handleMidiMessage(const juce::MidiMessage& message);
    // Posts the command job of the binding to the message thread.
    virtual void triggerMidiCommand(const MidiBinding& binding);
    // Posts a tap of the binding, timed now, to the message thread.
    virtual void postTap(const MidiBinding& binding);

    // Commands and taps waiting for the message thread: at most this many;
    // one posted while the queue is full is dropped and counted.
    static constexpr int midiJobCapacity = MidiBindingDispatcher::jobCapacity;
    std::uint64_t getNumDroppedMidiJobs() const noexcept { return midiDispatcher.getNumDroppedJobs(); }

    // ---- Listeners ------------------------------------------------------------
    // Stores the value in the current program, then applyParameterChange.
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    void midiLearnRequested(MidiLearnRequest& request) override;
    // Writes the handler's preset bindings into the current program.
    void programBindingsChanged(MidiLearnHandler* handler, const MidiBinding& binding, int change) override;
    void globalBindingsChanged(MidiLearnHandler* handler, const MidiBinding& binding, int change) override;

    virtual Result handleEvent(Event event);

protected:
    // ---- Hooks ------------------------------------------------------------------
    virtual void applyParameterChange(int index, float value);
    virtual Result validateProgramMetadata(const String& key, const Variant& value);
    virtual Result validateSessionMetadata(const String& key, const Variant& value);
    virtual Result validateRuntimeMetadata(const String& key, const Variant& value);
    virtual void applyProgramMetadata(const String& key, const Variant& value);
    virtual void applySessionMetadata(const String& key, const Variant& value);
    virtual void applyRuntimeMetadata(const String& key, const Variant& value);
    virtual void aboutToSaveState(juce::MemoryBlock& destination);
    virtual void programOrBankSelected();
    virtual void resetAllProcessors();
    virtual void prepareSampleRate(float sampleRate);
    virtual void prepareBlockSize(int blockSize);
    virtual void releaseProcessors();
    virtual void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual Result validateProgram(const Program& program);
    virtual Result validateBank(const ProgramBank& bank);
    // Message thread, on every tick of the application's timer, after the
    // base's own work: a product drains here the flags its other threads set
    // for the message thread.
    virtual void handleMessageThreadRequests();

    // Whether the calling thread is the message thread; any thread, without
    // a lock (false while no message manager exists).
    bool onMessageThread() const noexcept;

    // Starts the message thread's timer (once a message manager exists). A
    // product calls it last in its constructor: a tick may come at once, on
    // the message thread, while the constructor still runs on another
    // thread. prepareToPlay calls it too.
    void startMessageThreadWork();

    // Ends the message-thread work for good: no tick starts afterwards, and
    // one running on the message thread is waited for. A product calls it
    // first in its destructor, before its own members go (hosts may delete a
    // plug-in on a thread other than the message thread); the base's
    // destructor calls it too.
    void stopMessageThreadWork() noexcept;

    // How often the message thread looks for work that other threads left.
    static constexpr int messageThreadIntervalMs = MessageThreadWork::intervalMs;

    // A MIDI-driven parameter value from any thread. On the message thread
    // the host parameter is set and notified as usual. Elsewhere it takes
    // the value and the application's parameter listener runs at once; the
    // parameter's listeners are notified by the message thread shortly after
    // (latest value per parameter), without a lock or an allocation here.
    void setParameterFromMidi(int index, float value);

    // Stores a parameter value for the current program from any thread: at
    // once on the message thread, otherwise through the lock-free record
    // that the message thread writes into the program shortly after. The
    // base parameter listener uses it; a product that replaces the listener
    // stores its values with it.
    void storeParameterValue(int index, float value);

    // The tap job with a given tap time (postTap takes the current time).
    void postTapAt(const MidiBinding& binding, std::int64_t timeMs);

    // The current program of the current bank; null when there is none.
    Program* getCurrentProgramPointer();

    const ApplicationDescriptor* descriptor;

private:
    friend class ApplicationMetadata;
    friend class ApplicationMidiBindingOwner;
    friend class ApplicationState;
    friend class AudioBlockFrame;
    friend class HostEditFilter;
    friend class MessageThreadWork;
    friend class ProgramSelection;

    // Message thread, on every tick of the timer while the work runs: what
    // other threads left for it.
    void handleMessageThreadWork();
    // Writes the values stored from other threads into the current program.
    void flushPendingParameterValues();

    AudioBlockFrame blockFrame{*this};
    ProgramSelection programSelection;
    UndoRedoHandler undoHandler{*this};
    ApplicationMetadata metadata{*this};

    // The host parameters and their values across threads.
    ParameterValueStore parameterValues{*this, *this};
    HostEditFilter hostEditFilter{*this};
    ApplicationState state{*this};

    // The learn handler, the bound dispatch and the queue of commands and
    // taps. The message thread's timer stops when the application is deleted
    // (its work is the last member, so it goes first), and the queue goes
    // with the dispatcher, so a job left in it never runs.
    ApplicationMidiBindingOwner midiBindingOwner{*this};
    MidiBindingDispatcher midiDispatcher{midiBindingOwner};
    MessageThreadWork messageThreadWork{*this};
};
}
