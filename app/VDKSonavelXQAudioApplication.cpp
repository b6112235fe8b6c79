#include "app/VDKSonavelXQAudioApplication.h"

#include "app/EditorFactory.h"
#include "app/GlobalConstants.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/SharvoPluginImpl.h"
#include "app/presets/FactoryBanks.h"
#include "app/ProductAccountSource.h"
#include "core/WallClock.h"
#include "framework/MidiLearnHandler.h"
#include "framework/TapTempoDetector.h"
#include "framework/juce_ext/StandaloneBasicAudioPlayHead.h"
#include "framework/juce_ext/StringConversions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// ---- Client extensions ----------------------------------------------------------------

VDKSonavelXQAudioApplication::VDKSonavelXQVST3ClientExtensions::VDKSonavelXQVST3ClientExtensions(
    VDKSonavelXQAudioApplication& owner_)
    : owner(owner_)
{}

std::map<std::uint32_t, juce::String>
VDKSonavelXQAudioApplication::VDKSonavelXQVST3ClientExtensions::getCompatibleParameterIds(const Steinberg::TUID) const
{
    std::map<std::uint32_t, juce::String> ids;
    const Pyrix::Program& program = owner.getDefaultProgram();
    for (int i = 0; i < program.getNumParameters(); ++i)
        ids[static_cast<std::uint32_t>(i)] = Pyrix::juce_ext::toJuceString(program.getParameterName(i));
    return ids;
}

// ---- Construction ---------------------------------------------------------------------

namespace
{
void makeLookAndFeelTheDefault()
{
    RigdeckLookAndFeel::getInstance();
    // JUCE's desktop belongs to the message thread, and starting it reads the
    // desktop's settings (its helper programs write under the home folder):
    // where it runs already (a window is open) the look-and-feel is set at
    // once, otherwise as the message thread next runs, before the editor a
    // host asks for then. A process that only constructs the processor (the
    // LV2 description, a host's scan) so never starts a desktop, and without
    // a message manager nothing is drawn at all.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageManager->isThisTheMessageThread() && juce::TopLevelWindow::getNumTopLevelWindows() > 0)
        juce::LookAndFeel::setDefaultLookAndFeel(&RigdeckLookAndFeel::getInstance());
    else
        juce::MessageManager::callAsync(
            [] { juce::LookAndFeel::setDefaultLookAndFeel(&RigdeckLookAndFeel::getInstance()); });
}
}

VDKSonavelXQAudioApplication::VDKSonavelXQAudioApplication()
    : Pyrix::juce_ext::AudioApplication(&PluginProperties::getInstance()), programs(*this),
      presetBanks(getProgramBankAggregator(), presetBankApplication, PluginProperties::getInstance().getBanksFolder(),
                  programs.getLegacyImpulseResponseNames(), PluginProperties::getInstance()),
      dispatch(*this, chain), serviceManager(std::make_unique<SharvoPluginImpl>(*this))
{
    // Stereo in and out until the host chooses another layout (the base
    // builds both buses switched off).
    enableAllBuses();

    // The product's one look-and-feel becomes JUCE's default, so that every
    // component without one of its own (menus, combo boxes, alert windows,
    // tooltips, the standalone window) draws in the product's style. Each
    // construction repeats it: a host may have let JUCE's desktop go with its
    // last editor, and a new desktop starts with JUCE's own look.
    makeLookAndFeelTheDefault();

    // The standalone program's play head: one per process, its tempo set by
    // each applied program's "Preset BPM". A host supplies its own.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        setPlayHead(&Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance());

    ProgramBankController::installFactoryBanks();
    programs.loadStartupBanks();
    buildHostParameters(programs.getDefaultProgram());
    // The effects stand where the stored values start until the dispatch is
    // given positions (the first program switches them on before it places
    // them).
    dispatch.setInitialEffectPositions(getStoredParameterValue(HostParameters::delayPosition),
                                       getStoredParameterValue(HostParameters::reverbPosition));
    setMidiLearnHandler(new Pyrix::MidiLearnHandler(
        programs.getDefaultProgram(), PluginProperties::getInstance().getGlobalMidiBindingsFile().getPath(),
        MetadataKeys::midiBindings));
    defineSessionMetadataDefaults();
    applyCurrentProgram();
    startMessageThreadWork();
}

VDKSonavelXQAudioApplication::~VDKSonavelXQAudioApplication()
{
    // Before any member goes: the message thread's tick uses them.
    stopMessageThreadWork();
    // A host may free the processor on its own thread while the message
    // thread runs handed-over work on it: that work ends first, and none
    // starts afterwards.
    {
        const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
        handOverClosed = true;
    }
    // A tick the message thread is delivering at this moment is past its
    // timer's check: it finishes before the members go.
    waitForMessageThreadDispatch();
    if (serviceConnection.joinable())
        serviceConnection.join();
}

void VDKSonavelXQAudioApplication::waitForMessageThreadDispatch()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread() ||
        messageManager->currentThreadHasLockedMessageManager())
        return;
    // The message thread delivers one message at a time in the order
    // posted: once a marker posted now has run, whatever it was delivering
    // has returned. A message thread that does not dispatch (none running)
    // is waited for a bounded time only.
    struct Marker : juce::CallbackMessage
    {
        explicit Marker(std::shared_ptr<juce::WaitableEvent> event_) : event(std::move(event_)) {}
        void messageCallback() override { event->signal(); }
        std::shared_ptr<juce::WaitableEvent> event;
    };
    auto passed = std::make_shared<juce::WaitableEvent>();
    if ((new Marker(passed))->post())
        passed->wait(2000);
}

// ---- Host programs -------------------------------------------------------------------------

int VDKSonavelXQAudioApplication::getNumPrograms()
{
    return programs.getNumPrograms();
}

int VDKSonavelXQAudioApplication::getCurrentProgram()
{
    return programs.getCurrentProgram();
}

void VDKSonavelXQAudioApplication::setCurrentProgram(int index)
{
    const std::vector<char> state = programs.selectHostProgram(index);
    if (!state.empty())
        setStateInformation(state.data(), static_cast<int>(state.size()));
}

const juce::String VDKSonavelXQAudioApplication::getProgramName(int index)
{
    return programs.getProgramName(index);
}

// ---- Programs and banks -------------------------------------------------------------------

Pyrix::Result VDKSonavelXQAudioApplication::upgradeProgramToV1300(Pyrix::Program& program)
{
    return programs.upgradeProgram(program);
}

void VDKSonavelXQAudioApplication::upgradeBankToV1300(Pyrix::ProgramBank& bank)
{
    programs.upgradeBank(bank);
}

bool VDKSonavelXQAudioApplication::writeFileIfMissing(const Pyrix::File& file, const Pyrix::String& text)
{
    return FactoryBanks::writeFileIfMissing(file, text);
}

void VDKSonavelXQAudioApplication::storeProgramInBank(Pyrix::Program& program)
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    programs.storeProgramInBank(program);
}

void VDKSonavelXQAudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    // Offline (a host exporting), the state is applied on the host's thread
    // before the call returns, so the blocks that follow hear it from their
    // first sample whatever the message thread's timing.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread() || isNonRealtime())
    {
        const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
        // A state handed over earlier is older than this one.
        programs.discardHandedOverState();
        Pyrix::juce_ext::AudioApplication::setStateInformation(data, sizeInBytes);
        return;
    }
    if (data == nullptr || sizeInBytes <= 0)
        return;
    programs.handOverState(data, sizeInBytes);
    stateRestoreRequested.store(true, std::memory_order_release);
}

void VDKSonavelXQAudioApplication::getStateInformation(juce::MemoryBlock& destination)
{
    const std::vector<char> pending = programs.copyHandedOverState();
    if (!pending.empty())
    {
        destination.replaceAll(pending.data(), pending.size());
        return;
    }
    Pyrix::juce_ext::AudioApplication::getStateInformation(destination);
}

void VDKSonavelXQAudioApplication::restoreHandedOverState()
{
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    if (handOverClosed || deferToOfflineBlock())
        return;
    restorePendingState();
}

void VDKSonavelXQAudioApplication::restorePendingState()
{
    const std::vector<char> state = programs.takeHandedOverState();
    if (!state.empty())
        Pyrix::juce_ext::AudioApplication::setStateInformation(state.data(), static_cast<int>(state.size()));
}

Pyrix::Result VDKSonavelXQAudioApplication::createBank(const Pyrix::String& name)
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    return presetBanks.createBank(name);
}

Pyrix::Result VDKSonavelXQAudioApplication::renameCurrentBank(const Pyrix::String& newName)
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    return presetBanks.renameCurrentBank(newName);
}

Pyrix::Result VDKSonavelXQAudioApplication::removeCurrentBank()
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    return presetBanks.removeCurrentBank();
}

void VDKSonavelXQAudioApplication::defineSessionMetadataDefaults()
{
    using namespace MetadataKeys;
    defineSessionMetadata(inputLevel, Pyrix::Variant(0.5));
    defineSessionMetadata(tunerMute, Pyrix::Variant(false));
    defineSessionMetadata(tunerFrequency, Pyrix::Variant(440.0));
    defineSessionMetadata(tunerSensitivity, Pyrix::Variant(0.5));
    defineSessionMetadata(tunerMiniVisibility, Pyrix::Variant(false));
    defineSessionMetadata(guiScalingFactor, Pyrix::Variant(0.75));
    defineSessionMetadata(routingLocked, kNullVariant);
    defineSessionMetadata(activeView, Pyrix::Variant(viewAmp));
}

// ---- juce::AudioProcessor -----------------------------------------------------------------

namespace
{
// Ardour (7 and the programs of its family, the headless ones included)
// asks a VST3 for a mono input bus when a track has one channel, yet keeps
// passing the bus with the two channels the plug-in first described. JUCE's
// VST3 wrapper answers a bus of an unexpected size with silence, so under
// such a host the VST3 keeps its stereo buses (a mono track then feeds the
// left input, which the mono road uses).
bool hostKeepsItsOwnVst3ChannelCounts()
{
    static const bool ardour = [] {
        // The program (ardour-7.3.0, mixbus) or its folder (/usr/lib/ardour7
        // of the headless tools), not the rest of the path.
        const juce::File program(juce::PluginHostType::getHostPath());
        for (const juce::String& name : {program.getFileName(), program.getParentDirectory().getFileName()})
            if (name.containsIgnoreCase("ardour") || name.containsIgnoreCase("mixbus"))
                return true;
        return false;
    }();
    return ardour;
}
}

bool VDKSonavelXQAudioApplication::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (wrapperType == wrapperType_VST3 && hostKeepsItsOwnVst3ChannelCounts())
        return in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo();
    if (out == juce::AudioChannelSet::mono())
        return in == juce::AudioChannelSet::mono();
    if (out == juce::AudioChannelSet::stereo())
        return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
    return false;
}

VDKSonavelXQAudioApplication::VDKSonavelXQVST3ClientExtensions* VDKSonavelXQAudioApplication::getVST3ClientExtensions()
{
    if (vst3ClientExtensions == nullptr)
        vst3ClientExtensions = std::make_unique<VDKSonavelXQVST3ClientExtensions>(*this);
    return vst3ClientExtensions.get();
}

void VDKSonavelXQAudioApplication::setCurrentBank(int index)
{
    programs.setCurrentBank(index);
}

void VDKSonavelXQAudioApplication::applyCurrentProgram()
{
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    if (const Pyrix::Program* program = getCurrentProgramPointer())
    {
        const Pyrix::Variant& locked = program->getMetadata(MetadataKeys::ampCabinetLocked);
        dispatch.setAmpCabinetLocked(locked.isBool() && locked.getBool());
    }
    Pyrix::juce_ext::AudioApplication::applyCurrentProgram();
}

// ---- Parameter changes ----------------------------------------------------------------------

void VDKSonavelXQAudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    if (!std::isfinite(newValue))
        return;
    // The stored value of the current program, readable on any thread.
    if (getStoredParameterValue(parameterIndex) == newValue)
        return;
    // To the processors, then into the program.
    applyParameterChange(parameterIndex, newValue);
    storeParameterValue(parameterIndex, newValue);
}

void VDKSonavelXQAudioApplication::applyParameterChange(int index, float value)
{
    noteSettingsChanged();
    const int lockedModel = dispatch.applyParameterChange(index, value);
    if (lockedModel >= 0)
        selectCabinetsForAmpModel(lockedModel);
}

void VDKSonavelXQAudioApplication::selectCabinetsForAmpModel(int modelIndex)
{
    if (onMessageThread())
    {
        dispatch.selectLockedCabinets(modelIndex);
        return;
    }
    // Swapping responses waits for the audio callback and loads data: the
    // message thread does it, with the latest model asked for.
    pendingLockedModel.store(modelIndex, std::memory_order_release);
    handOverRequested.store(true, std::memory_order_release);
}

// ---- Program metadata -----------------------------------------------------------------------

Pyrix::Result VDKSonavelXQAudioApplication::validateProgramMetadata(const Pyrix::String& key,
                                                                    const Pyrix::Variant& value)
{
    return dispatch.validateProgramMetadata(key, value);
}

void VDKSonavelXQAudioApplication::applyProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    noteSettingsChanged();
    dispatch.applyProgramMetadata(key, value);
}

Pyrix::Result VDKSonavelXQAudioApplication::setProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    Pyrix::Result result = validateProgramMetadata(key, value);
    if (!result.ok)
        return result;
    applyProgramMetadata(key, value);
    if (Pyrix::Program* program = getCurrentProgramPointer())
        program->setMetadata(key, value);
    return result;
}

// ---- Per-project metadata -------------------------------------------------------------------

Pyrix::Result VDKSonavelXQAudioApplication::setSessionMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    using namespace MetadataKeys;
    // Numbers from a project are limited to what the settings can be, so
    // that a damaged or foreign project cannot set a wild gain or scale.
    auto clamped = [&](double low, double high) {
        return Pyrix::juce_ext::AudioApplication::setSessionMetadata(
            key, Pyrix::Variant(ParameterDispatch::clampNumber(value, low, high)));
    };
    if (value.isNumber())
    {
        if (key == inputLevel || key == tunerSensitivity)
            return clamped(0.0, 1.0);
        if (key == guiScalingFactor)
            return clamped(0.5, 1.0);
        if (key == tunerFrequency)
            return clamped(200.0, 600.0);
    }
    else if (key == guiScalingFactor)
    {
        return Pyrix::Result(false, "GUIScalingFactor must be a number");
    }
    return Pyrix::juce_ext::AudioApplication::setSessionMetadata(key, value);
}

void VDKSonavelXQAudioApplication::applySessionMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    noteSettingsChanged();
    dispatch.applySessionMetadata(key, value);
}

// ---- Editor ---------------------------------------------------------------------------------

juce::AudioProcessorEditor* VDKSonavelXQAudioApplication::createEditor()
{
    auto function = EditorFactory::getInstalled();
    return function != nullptr ? function(*this) : nullptr;
}

bool VDKSonavelXQAudioApplication::hasEditor() const
{
    return EditorFactory::getInstalled() != nullptr;
}

// ---- MIDI commands ----------------------------------------------------------------------------

void VDKSonavelXQAudioApplication::triggerMidiCommand(const Pyrix::MidiBinding& binding)
{
    Pyrix::juce_ext::AudioApplication::triggerMidiCommand(binding);
    if (binding.target == Pyrix::MidiBinding::tunerShowHide)
    {
        pendingTunerToggles.fetch_add(1, std::memory_order_acq_rel);
        handOverRequested.store(true, std::memory_order_release);
        return;
    }
    if (binding.target == Pyrix::MidiBinding::tapTempo)
    {
        if (!juce::JUCEApplicationBase::isStandaloneApp())
            return;
        // The time of the block that carries the message.
        if (pendingTaps.tryPush(Pyrix::nowInMilliseconds()))
            handOverRequested.store(true, std::memory_order_release);
    }
}

void VDKSonavelXQAudioApplication::handleMessageThreadRequests()
{
    if (stateRestoreRequested.exchange(false, std::memory_order_acq_rel))
        restoreHandedOverState();
    if (handOverRequested.exchange(false, std::memory_order_acq_rel))
        runHandedOverWork();
}

bool VDKSonavelXQAudioApplication::deferToOfflineBlock()
{
    if (!isNonRealtime())
        return false;
    handOverDeferred.store(true, std::memory_order_release);
    return true;
}

void VDKSonavelXQAudioApplication::runHandedOverWork()
{
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    if (handOverClosed)
        return;
    if (!deferToOfflineBlock())
    {
        const int model = pendingLockedModel.exchange(-1, std::memory_order_acq_rel);
        if (model >= 0 && dispatch.isAmpCabinetLocked())
            dispatch.selectLockedCabinets(model);
    }

    for (int toggles = pendingTunerToggles.exchange(0, std::memory_order_acq_rel); toggles > 0; --toggles)
        if (auto* target = dynamic_cast<TunerToggleTarget*>(getActiveEditor()))
            target->toggleMiniTuner();

    std::int64_t tapTime = 0;
    while (pendingTaps.tryPop(tapTime))
        runTap(tapTime);
}

void VDKSonavelXQAudioApplication::runTap(std::int64_t timeMs)
{
    // One detector for the MIDI "Tap Tempo" of the whole process, made on
    // its first tap; other tap inputs keep their own.
    static Pyrix::TapTempoDetector detector(3, 3000, 2.0, 960.0);
    if (!detector.tap(timeMs))
        return;
    setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(detector.getBpm()));
}

// ---- Preparation --------------------------------------------------------------------------------

void VDKSonavelXQAudioApplication::prepareSampleRate(float sampleRate)
{
    if (!chain.prepareSampleRate(sampleRate))
        return;
    setLatencySamples(chain.getLatency());
    startServiceConnection();
}

void VDKSonavelXQAudioApplication::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // The processors are prepared while no handed-over work moves them.
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    Pyrix::juce_ext::AudioApplication::prepareToPlay(sampleRate, samplesPerBlock);
    // Not the audio callback: what the other threads would hand over later (a
    // restored state, its cabinets, the responses and tables the workers
    // build) is done now, and the chain starts from rest with it, so the
    // first block plays the settled sound without a fade, whatever the
    // workers' timing.
    completeHandedOverAudioWork();
    chain.settle();
    changedSincePreparation.store(false, std::memory_order_relaxed);
    firstBlockPending.store(true, std::memory_order_release);
}

void VDKSonavelXQAudioApplication::completeHandedOverAudioWork()
{
    restorePendingState();
    const int model = pendingLockedModel.exchange(-1, std::memory_order_acq_rel);
    if (model >= 0 && dispatch.isAmpCabinetLocked())
        dispatch.selectLockedCabinets(model);
    chain.completeHandOvers();
}

void VDKSonavelXQAudioApplication::prepareBlockSize(int blockSize)
{
    if (!chain.prepareBlockSize(blockSize))
        return;
    setLatencySamples(chain.getLatency());
}

void VDKSonavelXQAudioApplication::resetAllProcessors()
{
    chain.reset();
}

void VDKSonavelXQAudioApplication::startServiceConnection()
{
    if (serviceConnectionStarted.exchange(true, std::memory_order_acq_rel))
        return;
    // The automatic login may wait for the network: never on the host's
    // thread.
    serviceConnection = std::thread([this] {
        reporter.attach(serviceManager.getReportHandler());
        serviceConnected.store(true, std::memory_order_release);
    });
}

bool VDKSonavelXQAudioApplication::waitForServiceConnection(int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!serviceConnected.load(std::memory_order_acquire))
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep(2);
    }
    return true;
}

// ---- The block ------------------------------------------------------------------------------------

void VDKSonavelXQAudioApplication::processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    // 1. The usage report of the block.
    {
        Pyrix::online::PluginProcReport report;
        report.mTstamp = juce::Time::currentTimeMillis();
        report.mNumSamples = static_cast<std::uint32_t>(std::max(n, 0));
        const double rate = getSampleRate();
        report.mSamplerate = rate > 0.0 && rate < 4.0e9 ? static_cast<std::uint32_t>(rate) : 0u;
        ProductAccountSource::getInstance().copyEmail(report.mUserEmail);
        reporter.post(report);
    }

    // 2. MIDI: learned while learning, else through the bindings. Only short
    // messages can be bound; longer ones (system exclusive) are passed over
    // without being copied.
    if (!midi.isEmpty())
    {
        auto* learn = getMidiLearnHandler();
        for (const auto event : midi)
        {
            if (event.numBytes > 3)
                continue;
            const juce::MidiMessage message(event.data, event.numBytes, static_cast<double>(event.samplePosition));
            if (learn != nullptr && learn->isLearning())
                feedMidiLearn(message, true);
            else
                handleMidiMessage(message);
        }
    }

    // 3. Tempo for synced delays.
    followHostTempo();

    chain.applyPendingWork();

    // An offline render (a host's export, a freewheeling LV2 host) may block:
    // what the message thread and the render worker would hand over later is
    // done now, so the output does not depend on their timing. In real time
    // nothing here blocks.
    if (isNonRealtime())
    {
        completeHandedOverAudioWork();
        chain.applyPendingWork();
    }
    else if (handOverDeferred.exchange(false, std::memory_order_acq_rel))
    {
        stateRestoreRequested.store(true, std::memory_order_release);
        handOverRequested.store(true, std::memory_order_release);
    }

    const int outputs = std::min(buffer.getNumChannels(), getTotalNumOutputChannels());
    if (outputs <= 0 || n <= 0)
        return;
    float* left = buffer.getWritePointer(0);
    float* right = outputs > 1 ? buffer.getWritePointer(1) : nullptr;
    if (chain.getPreparedBlockSize() <= 0)
    {
        // Not prepared: nothing can run.
        for (int c = 0; c < outputs; ++c)
            buffer.clear(c, 0, n);
        return;
    }

    // The first block after the preparation starts from the settings as they
    // stand now: what a host set after preparing (its controls, parameters or
    // a state) is no change heard through a model crossfade, a glide from
    // the defaults or a cabinet fade. Offline it waits for the cabinets'
    // responses too, as the preparation does; in real time a response still
    // being rendered is taken later, with its fade.
    if (firstBlockPending.exchange(false, std::memory_order_acq_rel) &&
        changedSincePreparation.load(std::memory_order_relaxed))
    {
        if (isNonRealtime())
            chain.settle();
        else
            chain.settleInRealTime(right != nullptr);
    }

    // 4. The chain, on the road of the routing mode (mono for one output).
    // 5. A non-finite sample anywhere is set to 0 and every processor reset
    // once.
    if (chain.processBlock(left, right, n))
        resetProcessors();
}

void VDKSonavelXQAudioApplication::followHostTempo()
{
    if (getPlayHead() == nullptr)
        return;
    if (!(getStoredParameterValue(HostParameters::delayBpmSync) >= 0.5f))
        return;
    // The record keeps its tempo when the host gives no position, and reads
    // 120 for a position without a tempo.
    const double now = getPlayPosition().bpm;
    if (now == lastHostTempo)
        return;
    lastHostTempo = now;
    // A tempo that is no positive number would leave the delays without a
    // delay time.
    if (!(now > 0.0) || !std::isfinite(now))
        return;
    noteSettingsChanged();
    chain.setDelayTempo(static_cast<float>(now));
}

juce::AudioProcessor* createPluginFilter()
{
    return new (std::nothrow) VDKSonavelXQAudioApplication();
}
