#pragma once

#include "app/ChainEditorConnection.h"
#include "app/FactoryProgramList.h"
#include "app/ParameterDispatch.h"
#include "app/PluginProcessorReporter.h"
#include "app/PluginProperties.h"
#include "app/PresetBankApplication.h"
#include "app/ProgramBankController.h"
#include "app/SharvoManager.h"
#include "app/TunerToggleTarget.h"
#include "app/chain/SignalChain.h"
#include "app/presets/BankFolderLoader.h"
#include "app/presets/PresetBankService.h"
#include "core/BoundedMpscQueue.h"
#include "core/HashMap.h"
#include "framework/Program.h"
#include "framework/juce_ext/AudioApplication.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The product's plug-in processor: the whole chain (input peak hold, tuner,
// two noise gates, pre-amp delay and reverb pairs, the oversampler with the
// two amp simulators, the cabinet simulator, post-amp delay and reverb,
// input and output gains and four level meters), its 92 host parameters and
// their dispatch to the processors, the product's program and per-project
// metadata, the MIDI commands and the usage reports.
//
// It is the JUCE face of three parts that it wires together: the signal
// chain (SignalChain: the stages, the block, preparation and latency, without
// JUCE), the parameter dispatch (ParameterDispatch: host parameters and
// metadata to the chain's processors) and the bank and program controller
// (ProgramBankController: the default program, the banks, the factory
// programs). What stays here is the host's side: buses, the block's usage
// report and MIDI, the host tempo, the hand-over of work between threads,
// the online service.
//
// Threads.
// - Host parameters change on any thread, the audio thread included (MIDI
//   bindings). Their dispatch only writes processor settings that the
//   processors take over lock-free; the one change that swaps cabinet
//   responses (a locked "Amp Model") runs on the message thread, to which
//   other threads hand it. No cabinet change suspends processing: the new
//   responses are rendered into idle cores and faded in at a block start.
// - Programs, banks and metadata belong to the message thread (the host's
//   thread while it restores a state).
// - The block routine takes no lock, allocates nothing, opens no file and
//   calls no network. Values shared with it are atomics.
// - Construction does no network I/O and writes nothing; the online service
//   (automatic login, usage-report handler) is joined on a thread of its own
//   after the first preparation.
class VDKSonavelXQAudioApplication : public Pyrix::juce_ext::AudioApplication
{
public:
    using RoutingMode = SignalChain::RoutingMode;
    using enum SignalChain::RoutingMode;

    // The parameter identifiers by index for a VST3 wrapper that asks for
    // compatible parameter ids (JUCE 7 has no hook of its own for it).
    class VDKSonavelXQVST3ClientExtensions : public juce::VST3ClientExtensions
    {
    public:
        explicit VDKSonavelXQVST3ClientExtensions(VDKSonavelXQAudioApplication& owner);
        // Index to parameter name, 0 "Input Level" to 91 "Balance", whatever
        // the class identifier.
        std::map<std::uint32_t, juce::String> getCompatibleParameterIds(const Steinberg::TUID compatibleClass) const;

    private:
        VDKSonavelXQAudioApplication& owner;
    };

    using Oversampler = SignalChain::Oversampler;
    using Delay = SignalChain::Delay;

    VDKSonavelXQAudioApplication();
    ~VDKSonavelXQAudioApplication() override;

    // ---- juce::AudioProcessor ---------------------------------------------
    // The editor that the installed EditorFactory makes (none without one).
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    VDKSonavelXQVST3ClientExtensions* getVST3ClientExtensions();

    // ---- Framework ------------------------------------------------------------
    const Pyrix::ApplicationDescriptor& getDescriptor() const override { return *descriptor; }
    // Validated, applied to the processors, then stored in the current program.
    Pyrix::Result setProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    // Numbers of the per-project settings are clamped to their ranges before
    // they are stored and applied.
    Pyrix::Result setSessionMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    // A new value (one that differs from the stored one) goes to the
    // processors first, then into the current program.
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void triggerMidiCommand(const Pyrix::MidiBinding& binding) override;
    // The new current program's amplifier lock holds from its first
    // parameter on.
    void applyCurrentProgram() override;

    // Makes a bank current and applies its current program (nothing when it
    // already is current).
    void setCurrentBank(int index);

    // ---- Programs and banks (message thread) -----------------------------------
    // A program from outside the banks (a host's saved state) lands in the
    // bank its bank name names (ignoring case): there it takes the values of
    // the program of its name, or is appended as a stored, writable program;
    // without such a bank it joins the current bank, " 2" appended to its
    // name while the name is taken. The program it lands in is current.
    void storeProgramInBank(Pyrix::Program& program) override;
    // A host's saved state. Programs and banks belong to the message thread:
    // a call on another thread while a message thread runs hands the state
    // over to it (a later state replaces one not yet applied).
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The state to save. A state handed over and not yet applied is what
    // plays next, so a host that saves right after restoring or choosing a
    // program on its own thread gets that one, not the one it replaces.
    void getStateInformation(juce::MemoryBlock& destination) override;

    // Brings a program, or every program of a bank, to the current format in
    // memory (see ProgramUpgrade); the bank and its programs are stamped with
    // the descriptor's version. Always "OK".
    Pyrix::Result upgradeProgramToV1300(Pyrix::Program& program);
    void upgradeBankToV1300(Pyrix::ProgramBank& bank);
    // Writes the text into the file only when no file of that name exists.
    static bool writeFileIfMissing(const Pyrix::File& file, const Pyrix::String& text);

    // Bank operations over the banks folder (see PresetBankService). A new
    // bank with the current program; renaming and removing the current bank
    // (removal makes the bank before it, or the second bank, current and
    // applies its program; the last bank is not removed). "OK", or the
    // message to show.
    Pyrix::Result createBank(const Pyrix::String& name);
    Pyrix::Result renameCurrentBank(const Pyrix::String& newName);
    Pyrix::Result removeCurrentBank();
    // Every operation on the presets and banks of the bank list: the
    // editor's preset and bank commands ask it.
    PresetBankService& getPresetBankService() noexcept { return presetBanks; }

    // ---- Host programs: the factory programs (see FactoryProgramList) ----------
    // Selecting one loads it as a host's state holding that program does
    // (handed to the message thread when called elsewhere); the current one
    // is the one selected last, at first the default factory program.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    const FactoryProgramList& getFactoryPrograms() const { return programs.getFactoryPrograms(); }

    // The bank files that the start-up scan passed over, with the reasons.
    const std::vector<SkippedBankFile>& getSkippedBankFiles() const { return programs.getSkippedBankFiles(); }

    // ---- The editor's connection ------------------------------------------------
    // What the editor reads from the chain and sends to it beside the host
    // parameters and the metadata (see EditorConnection, for the threads).
    EditorConnection& getEditorConnection() noexcept { return editorConnection; }

    // ---- Members ---------------------------------------------------------------------
    const Pyrix::Program& getDefaultProgram() const { return programs.getDefaultProgram(); }
    // Profiling: see SignalChain::setStageListener.
    void setStageListener(SignalChain::StageListener* listener) noexcept { chain.setStageListener(listener); }
    // The chain, whose stages and values the tests and the measurements
    // read; the editor reads through getEditorConnection instead.
    SignalChain& getChain() noexcept { return chain; }
    const SignalChain& getChain() const noexcept { return chain; }
    const Pyrix::HashMap<Pyrix::String, Pyrix::String>& getLegacyImpulseResponseNames() const
    {
        return programs.getLegacyImpulseResponseNames();
    }
    PluginProcessorReporter& getReporter() { return reporter; }
    SharvoManager& getServiceManager() { return serviceManager; }
    // The latency of the chain in samples at the prepared rate.
    int getChainLatency() const noexcept { return chain.getLatency(); }
    // Whether the online service has been joined (after the first prepare).
    bool waitForServiceConnection(int timeoutMs);

    // The oversampling factor for a processing rate: ceil(4 x 44100 / rate),
    // at most 8 (the oversampler realises the power of two below it).
    static int oversamplingFactorFor(float sampleRate) { return SignalChain::oversamplingFactorFor(sampleRate); }
    // 2 x 10^((-12 + 24 x level) / 20): the input gain of an "InputLevel".
    static float inputGainFor(float level) { return SignalChain::inputGainFor(level); }

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;

protected:
    void applyParameterChange(int index, float value) override;
    Pyrix::Result validateProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    void applyProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    void applySessionMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    void resetAllProcessors() override;
    void prepareSampleRate(float sampleRate) override;
    void prepareBlockSize(int blockSize) override;
    void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    // Finishes now, on the calling thread, what would otherwise reach the
    // sound later at a time set by other threads: a state and a locked amp
    // model's cabinets handed to the message thread, and waits for the
    // cabinet responses and pedal tables the workers have not finished (see
    // SignalChain::completeHandOvers). Runs where blocking is allowed:
    // prepareToPlay, and the audio callback of an offline render, which
    // must give the same output whatever the threads' timing.
    void completeHandedOverAudioWork();
    // Off the message thread: returns once the message thread has finished
    // the message it may be delivering to this processor.
    static void waitForMessageThreadDispatch();

    // The message thread's share of the flags below (the base's timer).
    void handleMessageThreadRequests() override;

    void restorePendingState();
    // The message thread's side of a state handed over by another thread.
    void restoreHandedOverState();

    // Construction steps.
    void defineSessionMetadataDefaults();

    // A locked "Amp Model"'s cabinets: selected at once on the message
    // thread, else handed to it.
    void selectCabinetsForAmpModel(int modelIndex);

    // Block pieces.
    void followHostTempo();
    void startServiceConnection();
    void runHandedOverWork();
    void runTap(std::int64_t timeMs);

    // ---- Members, in construction order ------------------------------------------
    SignalChain chain;
    ChainEditorConnection editorConnection{chain};
    ProgramBankController programs;
    PresetBankApplication presetBankApplication{*this};
    PresetBankService presetBanks;
    ParameterDispatch dispatch;
    SharvoManager serviceManager;
    PluginProcessorReporter reporter;
    std::unique_ptr<VDKSonavelXQVST3ClientExtensions> vst3ClientExtensions;

    // Handed to the message thread: the amp model index whose cabinets are
    // to be selected (-1 none), taps and tuner toggles.
    std::atomic<int> pendingLockedModel{-1};
    // Offline, the message thread leaves a handed-over state and a locked
    // amp model to the next block start (completeHandedOverAudioWork): were
    // it to apply them, they would reach the sound at a time set by the
    // threads. Set when it did; the first real-time block hands them back.
    std::atomic<bool> handOverDeferred{false};
    bool deferToOfflineBlock();
    std::atomic<int> pendingTunerToggles{0};
    Pyrix::BoundedMpscQueue<std::int64_t> pendingTaps{64};
    // The host tempo last handed to the delays (audio thread); 0 at first, so
    // the first tempo read counts as a change.
    double lastHostTempo = 0.0;
    std::thread serviceConnection;
    std::atomic<bool> serviceConnectionStarted{false};
    std::atomic<bool> serviceConnected{false};
    // Serialises the program-side work of the threads that may do it: the
    // message thread's handed-over work (which sets the cabinet simulator's
    // cabinets) and a host's thread applying a program, its metadata or a
    // state. Never taken by the audio thread in real time. The destructor
    // takes it to close the hand-over: work that runs ends first, and none
    // starts afterwards.
    std::recursive_mutex programWorkLock;
    bool handOverClosed = false;
    // Work that other threads hand to the message thread: a locked amp
    // model's cabinets, taps of "Tap Tempo" and "Tuner - Show/Hide"; and a
    // host's state handed over. Flags, set without a lock or an allocation
    // and drained by the message thread's timer; dropped when the processor
    // goes.
    std::atomic<bool> handOverRequested{false};
    std::atomic<bool> stateRestoreRequested{false};
    // Raised by the preparation and lowered by the first block after it:
    // what a host sets between the two (its controls or parameters, a state)
    // is the starting state of that block, not a change heard as a fade.
    std::atomic<bool> firstBlockPending{false};
    // Whether the processors were given a setting since the preparation
    // settled them (any thread): the first block settles them again only
    // then.
    std::atomic<bool> changedSincePreparation{false};
    void noteSettingsChanged() noexcept { changedSincePreparation.store(true, std::memory_order_relaxed); }
};

// The processor factory of JUCE's plug-in client code; null when the memory
// cannot be obtained.
juce::AudioProcessor* createPluginFilter();
