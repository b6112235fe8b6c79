#include "app/VDKSonavelXQAudioApplication.h"

#include "app/EditorFactory.h"
#include "app/GlobalConstants.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/SharvoPluginImpl.h"
#include "app/presets/BankFiles.h"
#include "app/presets/FactoryBanks.h"
#include "app/presets/LegacyImpulseResponseNames.h"
#include "app/presets/ProgramUpgrade.h"
#include "app/ProductAccountSource.h"
#include "core/WallClock.h"
#include "framework/BufferUtilities.h"
#include "framework/MidiLearnHandler.h"
#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"
#include "framework/TapTempoDetector.h"
#include "framework/juce_ext/StandaloneBasicAudioPlayHead.h"
#include "framework/juce_ext/StringConversions.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>
#include <vector>

namespace
{
constexpr float sampleRateAtConstruction = 44100.0f;
constexpr int maxOversamplingFactor = 8;
// The longest piece the chain runs at once: the processors are prepared for
// at most this many samples whatever maximum the host announces (some
// announce a million), and longer host blocks run in pieces.
constexpr int maxInternalBlockSize = 2048;

float clampUnit(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// A number of a program or project limited to its range; NaN to the low end.
double clampNumber(const Pyrix::Variant& value, double low, double high)
{
    const double number = value.isNumber() ? (value.isInt() ? static_cast<double>(value.getInt()) : value.getDouble()) : low;
    return std::isfinite(number) ? std::clamp(number, low, high) : low;
}

Pyrix::ParameterRange linearRange(float start, float end)
{
    return Pyrix::ParameterRange(start, end, Pyrix::ParameterRange::Linear, true, true);
}

// The amplifier model of an "Amp Model" value: (int)(v x 6), 6 folded to 5.
int ampModelIndexFor(float value)
{
    const int index = static_cast<int>(value * 6.0f);
    return std::clamp(index, 0, 5);
}

const Pyrix::String& cabinetName(int modelIndex)
{
    // Made before audio runs, so that no thread builds these texts later.
    static const Pyrix::String names[6] = {"Cab 1", "Cab 2", "Cab 3", "Cab 4", "Cab 5", "Cab 6"};
    return names[std::clamp(modelIndex, 0, 5)];
}

// The cabinet simulator's own metadata keys.
const Pyrix::String& cabInternalCabinetKey()
{
    static const Pyrix::String key("InternalCabinet");
    return key;
}
const Pyrix::String& cabInternalCabinet2Key()
{
    static const Pyrix::String key("InternalCabinet2");
    return key;
}
const Pyrix::String& cabIrPathKey()
{
    static const Pyrix::String key("IRPath");
    return key;
}
const Pyrix::String& cabIrPath2Key()
{
    static const Pyrix::String key("IRPath2");
    return key;
}

constexpr int cabModelTarget = CabSimulator::cabModelParameter;
constexpr int cab2ModelTarget = CabSimulator::cab2ModelParameter;

Pyrix::Result ok()
{
    return Pyrix::Result(true, "OK");
}

Pyrix::Result failure(const char* message)
{
    return Pyrix::Result(false, message);
}
}

// ---- Client extensions ----------------------------------------------------------------

VDKSonavelXQAudioApplication::VDKSonavelXQVST3ClientExtensions::VDKSonavelXQVST3ClientExtensions(
    VDKSonavelXQAudioApplication& owner_)
    : owner(owner_)
{
}

std::map<std::uint32_t, juce::String>
VDKSonavelXQAudioApplication::VDKSonavelXQVST3ClientExtensions::getCompatibleParameterIds(
    const Steinberg::TUID) const
{
    std::map<std::uint32_t, juce::String> ids;
    const Pyrix::Program& program = owner.getDefaultProgram();
    for (int i = 0; i < program.getNumParameters(); ++i)
        ids[static_cast<std::uint32_t>(i)] = Pyrix::juce_ext::toJuceString(program.getParameterName(i));
    return ids;
}

// ---- Construction ---------------------------------------------------------------------

Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> VDKSonavelXQAudioApplication::oversamplerPrototypes()
{
    // One record per 2x stage, so the largest factor is 8; each gives its
    // number of coefficients, so the attenuation is not read.
    static const Pyrix::PolyphaseIIRPrototype<double> stages[3] = {{0.01, 0.0, 8}, {0.025, 0.0, 4}, {0.05, 0.0, 2}};
    Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> list(3);
    for (const auto& stage : stages)
        list.add(stage);
    return list;
}

VDKSonavelXQAudioApplication::VDKSonavelXQAudioApplication()
    : Pyrix::juce_ext::AudioApplication(&PluginProperties::getInstance()),
      tuner("Guitar Tuner", sampleRateAtConstruction),
      noiseGateL("Noise Gate", sampleRateAtConstruction),
      noiseGateR("Noise Gate", sampleRateAtConstruction),
      preDelayL("Ping Pong Delay", 0.01, 1000.0, sampleRateAtConstruction),
      preDelayR("Ping Pong Delay", 0.01, 1000.0, sampleRateAtConstruction),
      postDelay("Ping Pong Delay", 0.01, 1000.0, sampleRateAtConstruction),
      preReverbL("Long Plate Reverb", sampleRateAtConstruction),
      preReverbR("Long Plate Reverb", sampleRateAtConstruction),
      postReverb("Long Plate Reverb", sampleRateAtConstruction),
      oversampler(oversamplerPrototypes(), sampleRateAtConstruction),
      inputMeterL(500.0f, sampleRateAtConstruction),
      inputMeterR(500.0f, sampleRateAtConstruction),
      outputMeterL(500.0f, sampleRateAtConstruction),
      outputMeterR(500.0f, sampleRateAtConstruction),
      cabSimulator(sampleRateAtConstruction),
      defaultProgram("Default", HostParameters::count, kNullString),
      serviceManager(std::make_unique<SharvoPluginImpl>(*this))
{
    // Stereo in and out until the host chooses another layout (the base
    // builds both buses switched off).
    enableAllBuses();

    // The texts the dispatch and the audio thread compare with exist before
    // any of them runs.
    cabinetName(0);
    cabInternalCabinetKey();
    cabInternalCabinet2Key();
    cabIrPathKey();
    cabIrPath2Key();

    // The product's one look-and-feel exists from here on. It becomes JUCE's
    // default when the editor is created: making it the default here would
    // create JUCE's desktop, which reads the desktop settings (and writes
    // under the home folder), and constructing a processor must need neither
    // a display nor a writable home.
    RigdeckLookAndFeel::getInstance();

    // The standalone program's play head: one per process, its tempo set by
    // each applied program's "Preset BPM". A host supplies its own.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        setPlayHead(&Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance());

    installFactoryBanks();

    // The amp simulators, one per channel, run inside the oversampler, which
    // owns them.
    oversampler.addProcessor(new AmpSimulatorStage(sampleRateAtConstruction));
    oversampler.addProcessor(new AmpSimulatorStage(sampleRateAtConstruction));

    setProcessorRanges();
    fillLegacyImpulseResponseNames();
    HostParameters::defineAll(defaultProgram);
    defineDefaultProgramMetadata();
    loadStartupBanks();
    factoryPrograms = std::make_unique<FactoryProgramList>(
        defaultProgram, getProgramBankAggregator().getDescriptor(),
        [this](Pyrix::ProgramBank& bank) { upgradeBankToV1300(bank); });
    currentFactoryProgram.store(factoryPrograms->getDefaultIndex());
    buildHostParameters(defaultProgram);
    setMidiLearnHandler(new Pyrix::MidiLearnHandler(
        defaultProgram, PluginProperties::getInstance().getGlobalMidiBindingsFile().getPath(),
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
    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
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

void VDKSonavelXQAudioApplication::installFactoryBanks()
{
    // Once per process, under the process-wide lock; a folder that cannot be
    // written leaves the processor without factory files, not without banks.
    FactoryBankInstallLock::getInstance(banksFolderPath()).installFactoryBanks();
}

void VDKSonavelXQAudioApplication::setProcessorRanges()
{
    for (Pyrix::NoiseGate* gate : {&noiseGateL, &noiseGateR})
    {
        gate->setParameterRange(Pyrix::NoiseGate::thresholdParameter, linearRange(-90.0f, 0.0f));
        gate->setParameter(Pyrix::NoiseGate::thresholdParameter, 0.0f);
        gate->setParameterRange(Pyrix::NoiseGate::attackParameter, linearRange(0.01f, 50.0f));
        gate->setPlainParameter(Pyrix::NoiseGate::attackParameter, 5.0f);
        gate->setParameterRange(Pyrix::NoiseGate::decayParameter, linearRange(1.0f, 200.0f));
        gate->setPlainParameter(Pyrix::NoiseGate::decayParameter, 10.0f);
        gate->commitAsReference();
    }
    // The meters keep the release coefficient of 200 ms at 44100 Hz at every
    // processing rate: nothing gives them another rate.
    for (Pyrix::PeakDetector<float>* meter : {&inputMeterL, &inputMeterR, &outputMeterL, &outputMeterR})
        meter->setTime(200.0f);
    for (Delay* delay : {&preDelayL, &preDelayR, &postDelay})
    {
        delay->setParameterRange(1, linearRange(1.0f, 2000.0f));
        delay->setDefault(0, 0.0f);
    }
    for (Pyrix::LongPlateReverb* reverb : {&preReverbL, &preReverbR, &postReverb})
    {
        reverb->setParameterRange(Pyrix::LongPlateReverb::wetLevelParameter, linearRange(0.0f, 0.5f));
        reverb->setParameterRange(Pyrix::LongPlateReverb::dryLevelParameter, linearRange(0.0f, 1.5f));
        reverb->setParameter(Pyrix::LongPlateReverb::statusParameter, 0.0f);
        reverb->setParameter(Pyrix::LongPlateReverb::bandwidthParameter, 0.75f);
        reverb->setParameter(Pyrix::LongPlateReverb::dryLevelParameter, 1.0f);
        reverb->commitAsReference();
    }
}

void VDKSonavelXQAudioApplication::fillLegacyImpulseResponseNames()
{
    LegacyImpulseResponseNames::fill(legacyImpulseResponseNames);
}

void VDKSonavelXQAudioApplication::defineDefaultProgramMetadata()
{
    using namespace MetadataKeys;
    defaultProgram.defineMetadata(internalCabinet, Pyrix::Variant(Pyrix::String("Cab 1")));
    defaultProgram.defineMetadata(irPath, Pyrix::Variant(kEmptyString));
    defaultProgram.defineMetadata(ampCabinetLocked, Pyrix::Variant(true));
    defaultProgram.defineMetadata(internalCabinet2, Pyrix::Variant(Pyrix::String("Cab 1")));
    defaultProgram.defineMetadata(irPath2, Pyrix::Variant(kEmptyString));
    defaultProgram.defineMetadata(cabsLinkDistance, Pyrix::Variant(false));
    defaultProgram.defineMetadata(cabsLinkHPF, Pyrix::Variant(false));
    defaultProgram.defineMetadata(cabsLinkLPF, Pyrix::Variant(false));
    defaultProgram.defineMetadata(routing, Pyrix::Variant(routingMono));
    defaultProgram.defineMetadata(presetBpm, Pyrix::Variant(120.0));
    defaultProgram.defineMetadata(midiBindings, kNullVariant);
}

void VDKSonavelXQAudioApplication::loadStartupBanks()
{
    auto& banks = getProgramBankAggregator();
    BankFolderLoader::loadBanksFolder(banks, banksFolderPath(), defaultProgram,
                                      Pyrix::String(BankFolderLoader::artistBankName), skippedBankFiles);
    for (const SkippedBankFile& skipped : skippedBankFiles)
        std::cerr << "Skipped bank file '" << skipped.path.toStdString() << "': " << skipped.reason.toStdString()
                  << std::endl;
    // In memory only: the files keep what they hold.
    for (int i = 0; i < banks.getNumBanks(); ++i)
        upgradeBankToV1300(banks.getBank(i));
}

// ---- Host programs -------------------------------------------------------------------------

int VDKSonavelXQAudioApplication::getNumPrograms()
{
    return std::max(1, factoryPrograms->size());
}

int VDKSonavelXQAudioApplication::getCurrentProgram()
{
    return currentFactoryProgram.load(std::memory_order_relaxed);
}

void VDKSonavelXQAudioApplication::setCurrentProgram(int index)
{
    if (index < 0 || index >= factoryPrograms->size())
        return;
    currentFactoryProgram.store(index, std::memory_order_relaxed);
    const std::vector<char> state = factoryPrograms->stateOf(index);
    setStateInformation(state.data(), static_cast<int>(state.size()));
}

const juce::String VDKSonavelXQAudioApplication::getProgramName(int index)
{
    if (index < 0 || index >= factoryPrograms->size())
        return index == 0 ? juce::String("Default") : juce::String();
    return juce::String::fromUTF8(factoryPrograms->getDisplayName(index).c_str());
}

// ---- Programs and banks -------------------------------------------------------------------

Pyrix::Result VDKSonavelXQAudioApplication::upgradeProgramToV1300(Pyrix::Program& program)
{
    return ProgramUpgrade::upgradeProgram(program, legacyImpulseResponseNames, descriptor->getVersionNumber());
}

void VDKSonavelXQAudioApplication::upgradeBankToV1300(Pyrix::ProgramBank& bank)
{
    ProgramUpgrade::upgradeBank(bank, legacyImpulseResponseNames, descriptor->getVersionNumber());
}

bool VDKSonavelXQAudioApplication::writeFileIfMissing(const Pyrix::File& file, const Pyrix::String& text)
{
    return FactoryBanks::writeFileIfMissing(file, text);
}

void VDKSonavelXQAudioApplication::storeProgramInBank(Pyrix::Program& program)
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    auto& banks = getProgramBankAggregator();
    const int bankIndex = banks.indexOfBank(program.getBankName());
    if (bankIndex >= 0)
    {
        banks.setCurrentBankIndex(bankIndex);
        Pyrix::ProgramBank& bank = banks.getBank(bankIndex);
        const int programIndex = bank.indexOfProgram(program.getName());
        if (programIndex >= 0)
        {
            bank.setCurrentProgramIndex(programIndex);
            bank.getProgram(programIndex)->copyValuesFrom(program);
            return;
        }
        program.setStored(true);
        program.setReadOnly(false);
        bank.putProgram(program, true);
        return;
    }
    if (banks.getCurrentBankIndex() < 0)
        return;
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    program.setStored(true);
    program.setReadOnly(false);
    while (bank.containsProgram(program.getName()))
        program.setName(program.getName().concat(" 2"));
    bank.putProgram(program, true);
}

void VDKSonavelXQAudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    // Offline (a host exporting), the state is applied on the host's thread
    // before the call returns, so the blocks that follow hear it from their
    // first sample whatever the message thread's timing.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread() || isNonRealtime())
    {
        const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
        {
            // A state handed over earlier is older than this one.
            const std::lock_guard<std::mutex> hold(pendingStateLock);
            pendingState.clear();
        }
        Pyrix::juce_ext::AudioApplication::setStateInformation(data, sizeInBytes);
        return;
    }
    if (data == nullptr || sizeInBytes <= 0)
        return;
    {
        const std::lock_guard<std::mutex> hold(pendingStateLock);
        const auto* bytes = static_cast<const char*>(data);
        pendingState.assign(bytes, bytes + sizeInBytes);
    }
    stateRestoreRequested.store(true, std::memory_order_release);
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
    std::vector<char> state;
    {
        const std::lock_guard<std::mutex> hold(pendingStateLock);
        state.swap(pendingState);
    }
    if (!state.empty())
        Pyrix::juce_ext::AudioApplication::setStateInformation(state.data(), static_cast<int>(state.size()));
}

Pyrix::Result VDKSonavelXQAudioApplication::createBank(const Pyrix::String& name)
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    const Pyrix::Result result =
        BankFiles::createBank(getProgramBankAggregator(), PluginProperties::getInstance().getBanksFolder(), name);
    if (result.ok)
        getUndoRedoHandler().clear();
    return result;
}

Pyrix::Result VDKSonavelXQAudioApplication::renameCurrentBank(const Pyrix::String& newName)
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    return BankFiles::renameCurrentBank(getProgramBankAggregator(), PluginProperties::getInstance().getBanksFolder(),
                                        newName, legacyImpulseResponseNames, descriptor->getVersionNumber());
}

Pyrix::Result VDKSonavelXQAudioApplication::removeCurrentBank()
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || onMessageThread());
    auto& banks = getProgramBankAggregator();
    const int current = banks.getCurrentBankIndex();
    if (current < 0 || banks.getNumBanks() < 2)
        return Pyrix::Result(false, "The only bank cannot be removed.");
    const Pyrix::Result removed =
        BankFiles::removeBankFile(banks.getCurrentBank(), PluginProperties::getInstance().getBanksFolder());
    if (!removed.ok)
        return removed;
    setCurrentBank(current == 0 ? 1 : current - 1);
    banks.removeBank(current);
    return removed;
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

AmpSimulatorStage& VDKSonavelXQAudioApplication::getAmpSimulator(int channel) const
{
    return *static_cast<AmpSimulatorStage*>(oversampler.getProcessor(channel));
}

void VDKSonavelXQAudioApplication::setCurrentBank(int index)
{
    auto& banks = getProgramBankAggregator();
    if (index == banks.getCurrentBankIndex())
        return;
    banks.setCurrentBankIndex(index);
    applyCurrentProgram();
}

void VDKSonavelXQAudioApplication::applyCurrentProgram()
{
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    if (const Pyrix::Program* program = getCurrentProgramPointer())
    {
        const Pyrix::Variant& locked = program->getMetadata(MetadataKeys::ampCabinetLocked);
        ampCabinetLockedMirror.store(locked.isBool() && locked.getBool(), std::memory_order_release);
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
    // Before the store: the status parameters' dispatch reads the old value.
    applyParameterChange(parameterIndex, newValue);
    storeParameterValue(parameterIndex, newValue);
}

void VDKSonavelXQAudioApplication::applyParameterChange(int index, float rawValue)
{
    const float value = clampUnit(rawValue);

    if (tunerBinder.hasSourceIndex(index))
        return;

    if (delayBinder.hasSourceIndex(index))
    {
        if (index == HostParameters::delayStatus && value >= 0.5f)
        {
            applyEffectStatus(index, value);
            return;
        }
        const int target = delayBinder.getTargetIndex(index);
        for (Delay* delay : {&preDelayL, &preDelayR, &postDelay})
            delay->setParameter(target, value);
        return;
    }

    if (reverbBinder.hasSourceIndex(index))
    {
        if (index == HostParameters::reverbStatus && value >= 0.5f)
        {
            applyEffectStatus(index, value);
            return;
        }
        const int target = reverbBinder.getTargetIndex(index);
        for (Pyrix::LongPlateReverb* reverb : {&preReverbL, &preReverbR, &postReverb})
            reverb->setParameter(target, value);
        return;
    }

    if (ampBinder.hasSourceIndex(index))
    {
        if (index == HostParameters::odModel)
            return;
        const int target = ampBinder.getTargetIndex(index);
        getAmpSimulator(0).setParameter(target, value);
        getAmpSimulator(1).setParameter(target, value);
        if (index == HostParameters::ampModel)
            selectCabinetsForAmpModel(value);
        return;
    }

    if (cabBinder.hasSourceIndex(index))
    {
        cabSimulator.setParameter(cabBinder.getTargetIndex(index), value);
        return;
    }

    switch (index)
    {
        case HostParameters::noiseGateThreshold:
            for (Pyrix::NoiseGate* gate : {&noiseGateL, &noiseGateR})
            {
                gate->setParameter(Pyrix::NoiseGate::thresholdParameter, value);
                gate->setParameter(Pyrix::NoiseGate::statusParameter, value > 0.0f ? 1.0f : 0.0f);
            }
            break;
        case HostParameters::stompsStatus: applyStompsStatus(value); break;
        case HostParameters::delayPosition:
        case HostParameters::reverbPosition: applyEffectPosition(index, value); break;
        case HostParameters::outputLevel: outputGain.store(value + value, std::memory_order_relaxed); break;
        default: break;
    }
}

void VDKSonavelXQAudioApplication::applyEffectStatus(int index, float)
{
    // Switching on: nothing when already on; otherwise the position chooses
    // the pre-amp pair or the post-amp instance, and the three are cleared.
    const bool delay = index == HostParameters::delayStatus;
    if (getStoredParameterValue(index) >= 0.5f)
        return;
    const float position =
        getStoredParameterValue(delay ? HostParameters::delayPosition : HostParameters::reverbPosition);
    const float before = position < 0.5f ? 1.0f : 0.0f;
    const float after = position >= 0.5f ? 1.0f : 0.0f;
    if (delay)
    {
        preDelayL.setParameter(0, before);
        preDelayR.setParameter(0, before);
        postDelay.setParameter(0, after);
        // A delay takes its clear at its next block.
        preDelayL.reset();
        preDelayR.reset();
        postDelay.reset();
    }
    else
    {
        preReverbL.setParameter(Pyrix::LongPlateReverb::statusParameter, before);
        preReverbR.setParameter(Pyrix::LongPlateReverb::statusParameter, before);
        postReverb.setParameter(Pyrix::LongPlateReverb::statusParameter, after);
        reverbResetPending.store(true, std::memory_order_release);
    }
}

void VDKSonavelXQAudioApplication::applyEffectPosition(int index, float value)
{
    const bool delay = index == HostParameters::delayPosition;
    const bool on =
        getStoredParameterValue(delay ? HostParameters::delayStatus : HostParameters::reverbStatus) >= 0.5f;
    const std::int32_t before = value < 0.5f && on ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed;
    const std::int32_t after = value >= 0.5f && on ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed;
    if (delay)
    {
        preDelayL.setProcessingState(before);
        preDelayR.setProcessingState(before);
        postDelay.setProcessingState(after);
    }
    else
    {
        preReverbL.setProcessingState(before);
        preReverbR.setProcessingState(before);
        postReverb.setProcessingState(after);
    }
}

void VDKSonavelXQAudioApplication::applyStompsStatus(float value)
{
    const bool on = value >= 0.5f;
    const std::int32_t state = on ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed;
    for (Delay* delay : {&preDelayL, &preDelayR, &postDelay})
        delay->setMasterState(state, true);
    for (Pyrix::LongPlateReverb* reverb : {&preReverbL, &preReverbR, &postReverb})
        reverb->setMasterState(state, true);
    getAmpSimulator(0).setOverdriveSlotEnabled(on);
    getAmpSimulator(1).setOverdriveSlotEnabled(on);
}

void VDKSonavelXQAudioApplication::selectCabinetsForAmpModel(float value)
{
    if (!ampCabinetLockedMirror.load(std::memory_order_acquire))
        return;
    const int model = ampModelIndexFor(value);
    if (onMessageThread())
    {
        selectLockedCabinets(model);
        return;
    }
    // Swapping responses waits for the audio callback and loads data: the
    // message thread does it, with the latest model asked for.
    pendingLockedModel.store(model, std::memory_order_release);
    handOverRequested.store(true, std::memory_order_release);
}

void VDKSonavelXQAudioApplication::selectLockedCabinets(int modelIndex)
{
    // The cabinet simulator renders the new responses into its idle cores
    // and fades them in at a block start: the audio goes on meanwhile, so
    // nothing here suspends the processor (a suspended processor lets the
    // host pass the dry input, and waiting for the callback lock here, under
    // a parameter's listener lock, deadlocks with a MIDI-bound parameter
    // changing on the audio thread).
    const Pyrix::String& name = cabinetName(modelIndex);
    cabSimulator.setMetadata(cabInternalCabinetKey(), Pyrix::Variant(name));
    cabSimulator.setMetadata(cabInternalCabinet2Key(), Pyrix::Variant(name));
    cabSimulator.setParameter(cabModelTarget, 0.0f);
    cabSimulator.setParameter(cab2ModelTarget, 0.0f);
}

// ---- Program metadata -----------------------------------------------------------------------

Pyrix::Result VDKSonavelXQAudioApplication::validateProgramMetadata(const Pyrix::String& key,
                                                                    const Pyrix::Variant& value)
{
    using namespace MetadataKeys;
    Pyrix::Result result = ok();
    if (key == routing)
        return getSessionMetadata(routingLocked).isNull() ? ok() : failure("Routing Locked");
    if (key == internalCabinet)
    {
        if (!value.isString() && !value.isNull())
            return failure("Cab1Model metadata value must be a string or null");
        return cabSimulator.checkMetadata(result, cabInternalCabinetKey(), value);
    }
    if (key == internalCabinet2)
    {
        if (!value.isString() && !value.isNull())
            return failure("Cab2Model metadata value must be a string or null");
        return cabSimulator.checkMetadata(result, cabInternalCabinet2Key(), value);
    }
    if (key == irPath)
        return cabSimulator.checkMetadata(result, cabIrPathKey(), value);
    if (key == irPath2)
        return cabSimulator.checkMetadata(result, cabIrPath2Key(), value);
    if (key == cabsLinkDistance)
        return value.isBool() ? ok() : failure("CabsLinkDistance metadata value must be a boolean value");
    if (key == cabsLinkHPF)
        return value.isBool() ? ok() : failure("CabsLinkHPF metadata value must be a boolean value");
    if (key == cabsLinkLPF)
        return value.isBool() ? ok() : failure("CabsLinkLPF metadata value must be a boolean value");
    if (key == presetBpm)
        return value.isNumber() ? ok() : failure("PresetBPM metadata value must be a numeric value");
    return ok();
}

void VDKSonavelXQAudioApplication::applyProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    using namespace MetadataKeys;
    if (key == routing)
    {
        if (value.isString() && !value.getString().isNullOrEmpty())
            routingMode.store(routingModeFromText(value.getString()), std::memory_order_relaxed);
        return;
    }
    if (key == irPath)
    {
        cabSimulator.setMetadata(cabIrPathKey(), value);
        return;
    }
    if (key == irPath2)
    {
        cabSimulator.setMetadata(cabIrPath2Key(), value);
        return;
    }
    // A cabinet fades in at a block start (see selectLockedCabinets).
    if (key == internalCabinet)
    {
        cabSimulator.setMetadata(cabInternalCabinetKey(), value);
        return;
    }
    if (key == internalCabinet2)
    {
        cabSimulator.setMetadata(cabInternalCabinet2Key(), value);
        return;
    }
    if (key == ampCabinetLocked)
    {
        const bool locked = value.isBool() && value.getBool();
        ampCabinetLockedMirror.store(locked, std::memory_order_release);
        if (!locked)
            return;
        const auto* ampModel = getHostParameter(HostParameters::ampModel);
        const int model = ampModelIndexFor(ampModel != nullptr ? ampModel->getValue() : 0.0f);
        for (int index : {int(HostParameters::cabModel), int(HostParameters::cab2Model)})
            if (auto* parameter = getHostParameter(index))
                parameter->setValueNotifyingHost(0.0f);
        const Pyrix::String& name = cabinetName(model);
        setProgramMetadataUndoable(internalCabinet, Pyrix::Variant(name));
        setProgramMetadataUndoable(internalCabinet2, Pyrix::Variant(name));
        return;
    }
    if (key == presetBpm)
    {
        auto* standalone = &Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance();
        if (!juce::JUCEApplicationBase::isStandaloneApp() || getPlayHead() != standalone)
            return;
        standalone->setTempo(clampNumber(value, 2.0, 960.0));
        return;
    }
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
        return Pyrix::juce_ext::AudioApplication::setSessionMetadata(key, Pyrix::Variant(clampNumber(value, low, high)));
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
    using namespace MetadataKeys;
    if (key == inputLevel)
    {
        if (value.isNumber())
            inputGain.store(inputGainFor(value.toFloat()), std::memory_order_relaxed);
        return;
    }
    if (key == tunerSensitivity)
    {
        if (value.isNumber())
            tuner.setParameter(Pyrix::GuitarTuner::sensitivityParameter, value.toFloat());
        return;
    }
    if (key == routingLocked)
    {
        if (value.isString())
            routingMode.store(routingModeFromText(value.getString()), std::memory_order_relaxed);
        else if (!value.isNull())
            routingMode.store(Mono, std::memory_order_relaxed);
        return;
    }
    if (key == tunerFrequency)
    {
        if (value.isNumber())
            tuner.setPlainParameter(Pyrix::GuitarTuner::calibrationParameter, value.toFloat());
        return;
    }
    if (key == tunerMute)
    {
        tuner.setParameter(Pyrix::GuitarTuner::muteParameter, value.isBool() && value.getBool() ? 1.0f : 0.0f);
        return;
    }
}

float VDKSonavelXQAudioApplication::inputGainFor(float level)
{
    const float db = -12.0f + 24.0f * level;
    return 2.0f * std::pow(10.0f, db * 0.05f);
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
        if (model >= 0 && ampCabinetLockedMirror.load(std::memory_order_acquire))
            selectLockedCabinets(model);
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

int VDKSonavelXQAudioApplication::oversamplingFactorFor(float sampleRate)
{
    const double factor = std::ceil(44100.0 / static_cast<double>(sampleRate) * 4.0);
    if (!(factor >= 1.0))
        return 1;
    return static_cast<int>(std::min<double>(maxOversamplingFactor, factor));
}

void VDKSonavelXQAudioApplication::prepareSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    const int factor = oversamplingFactorFor(sampleRate);
    tuner.setSampleRate(sampleRate);
    noiseGateL.setSampleRate(sampleRate);
    noiseGateR.setSampleRate(sampleRate);
    preDelayL.setSampleRate(sampleRate);
    preDelayR.setSampleRate(sampleRate);
    postDelay.setSampleRate(sampleRate);
    preReverbL.setSampleRate(sampleRate);
    preReverbR.setSampleRate(sampleRate);
    postReverb.setSampleRate(sampleRate);
    // Rounded down to a power of two by the oversampler, which tells the amp
    // simulators the rate they really run at.
    oversampler.setOversamplingFactor(factor);
    oversampler.setSampleRate(sampleRate);
    cabSimulator.setSampleRate(sampleRate);
    prepareFades();
    updateLatency();
    startServiceConnection();
}

void VDKSonavelXQAudioApplication::prepareFades()
{
    const float rate = oversampler.getSampleRate();
    for (Pyrix::SmoothedGain* gain : {&inputGainL, &inputGainR, &outputGainL, &outputGainR})
    {
        gain->setSampleRate(rate);
        gain->snap();
    }
    for (Pyrix::SwitchFader<double>* fade :
         {&preDelayFadeL, &preDelayFadeR, &postDelayFade, &preReverbFadeL, &preReverbFadeR, &postReverbFade})
    {
        fade->prepare(rate, preparedBlockSize);
        fade->snap();
    }
    cabFade.prepare(rate, preparedBlockSize);
    cabFade.snap();
}

void VDKSonavelXQAudioApplication::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // The processors are prepared while no handed-over work moves them.
    const std::lock_guard<std::recursive_mutex> hold(programWorkLock);
    Pyrix::juce_ext::AudioApplication::prepareToPlay(sampleRate, samplesPerBlock);
    // Not the audio callback: a restored state's cabinets are rendered before
    // the first block, whatever the worker's timing.
    completeHandedOverAudioWork();
}

void VDKSonavelXQAudioApplication::completeHandedOverAudioWork()
{
    restorePendingState();
    const int model = pendingLockedModel.exchange(-1, std::memory_order_acq_rel);
    if (model >= 0 && ampCabinetLockedMirror.load(std::memory_order_acquire))
        selectLockedCabinets(model);
    cabSimulator.completePendingRenders();
}

void VDKSonavelXQAudioApplication::prepareBlockSize(int blockSize)
{
    if (blockSize <= 0)
        return;
    blockSize = std::min(blockSize, maxInternalBlockSize);
    tuner.setBlockSize(blockSize);
    noiseGateL.setBlockSize(blockSize);
    noiseGateR.setBlockSize(blockSize);
    preDelayL.setBlockSize(blockSize);
    preDelayR.setBlockSize(blockSize);
    postDelay.setBlockSize(blockSize);
    preReverbL.setBlockSize(blockSize);
    preReverbR.setBlockSize(blockSize);
    postReverb.setBlockSize(blockSize);
    oversampler.setBlockSize(blockSize);
    cabSimulator.setBlockSize(blockSize);
    preparedBlockSize = std::max(preparedBlockSize, blockSize);
    prepareFades();
    updateLatency();
}

int VDKSonavelXQAudioApplication::measureResamplingLatency(float sampleRate, int factor)
{
    // The 2x stages are IIR filters: their delay grows towards the top of
    // each band, so a click's peak comes somewhat later than the delay at low
    // frequencies. The latency the host compensates is where a click arrives:
    // measured once per preparation on stages of the same design without an
    // inner processor (the samples pass them unchanged).
    Oversampler probe(oversamplerPrototypes(), sampleRate);
    probe.setOversamplingFactor(factor);
    constexpr int length = 256;
    probe.setBlockSize(length);
    std::vector<float> click(static_cast<size_t>(length), 0.0f);
    click[0] = 1.0f;
    probe.processMonoBlock(click.data(), click.data(), length);
    const auto largest = std::max_element(click.begin(), click.end(),
                                          [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<int>(largest - click.begin());
}

void VDKSonavelXQAudioApplication::updateLatency()
{
    const float rate = oversampler.getSampleRate();
    const int factor = oversampler.getOversamplingFactor();
    if (rate != latencyRate || factor != latencyFactor)
    {
        resamplingLatency = factor > 1 ? measureResamplingLatency(rate, factor) : 0;
        latencyRate = rate;
        latencyFactor = factor;
    }
    // The amp simulators' own latency, at their rate, and the cabinets'; the
    // other stages have none.
    const double inner = factor > 0 ? static_cast<double>(getAmpSimulator(0).getLatency()) / factor : 0.0;
    chainLatency = resamplingLatency + static_cast<int>(std::lround(inner))
                   + static_cast<int>(std::lround(static_cast<double>(cabSimulator.getLatency())));
    setLatencySamples(chainLatency);
}

void VDKSonavelXQAudioApplication::resetAllProcessors()
{
    inputPeakHolder.setPeak(0.0f);
    tuner.reset();
    noiseGateL.reset();
    noiseGateR.reset();
    preDelayL.reset();
    preDelayR.reset();
    postDelay.reset();
    preReverbL.reset();
    preReverbR.reset();
    postReverb.reset();
    oversampler.reset();
    cabSimulator.reset();
    inputMeterL.reset();
    inputMeterR.reset();
    outputMeterL.reset();
    outputMeterR.reset();
    for (Pyrix::SmoothedGain* gain : {&inputGainL, &inputGainR, &outputGainL, &outputGainR})
        gain->snap();
    for (Pyrix::SwitchFader<double>* fade :
         {&preDelayFadeL, &preDelayFadeR, &postDelayFade, &preReverbFadeL, &preReverbFadeR, &postReverbFade})
        fade->snap();
    cabFade.snap();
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

    applyPendingAudioThreadWork();

    // An offline render (a host's export, a freewheeling LV2 host) may block:
    // what the message thread and the render worker would hand over later is
    // done now, so the output does not depend on their timing. In real time
    // nothing here blocks.
    if (isNonRealtime())
    {
        completeHandedOverAudioWork();
        applyPendingAudioThreadWork();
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
    if (preparedBlockSize <= 0)
    {
        // Not prepared: nothing can run.
        for (int c = 0; c < outputs; ++c)
            buffer.clear(c, 0, n);
        return;
    }

    // 4. The road.
    int road = outputs == 1 ? Mono : routingMode.load(std::memory_order_relaxed);
    if (road != MonoStereo && road != Stereo)
        road = Mono;

    // A non-finite input sample never reaches the processors (whose filter
    // states it would poison, out of sight of the output check): it becomes 0
    // and counts as a repair.
    bool repaired = Pyrix::clearNonFiniteSamples(left, n);
    if (road == Stereo && right != nullptr)
        repaired = Pyrix::clearNonFiniteSamples(right, n) || repaired;

    // Longer blocks than prepared run in prepared-size pieces.
    for (int offset = 0; offset < n; offset += preparedBlockSize)
    {
        const int count = std::min(preparedBlockSize, n - offset);
        runChain(left + offset, right != nullptr ? right + offset : nullptr, count, road);
    }

    // 5. A non-finite sample anywhere is set to 0 and every processor reset
    // once.
    repaired = Pyrix::clearNonFiniteSamples(left, n) || repaired;
    if (road != Mono && right != nullptr)
        repaired = Pyrix::clearNonFiniteSamples(right, n) || repaired;
    if (repaired)
        resetProcessors();

    // The mono road's copy, of the repaired samples.
    if (road == Mono && outputs == 2)
        std::copy(left, left + n, right);
}

void VDKSonavelXQAudioApplication::applyPendingAudioThreadWork()
{
    if (reverbResetPending.exchange(false, std::memory_order_acq_rel))
    {
        preReverbL.reset();
        preReverbR.reset();
        postReverb.reset();
    }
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
    const auto tempo = static_cast<float>(now);
    preDelayL.setTempo(tempo);
    preDelayR.setTempo(tempo);
    postDelay.setTempo(tempo);
}

void VDKSonavelXQAudioApplication::runChain(float* left, float* right, int n, int road)
{
    const float inGain = inputGain.load(std::memory_order_relaxed);
    const float outGain = outputGain.load(std::memory_order_relaxed);

    if (road == Stereo)
    {
        inputPeakHolder.process(left, n);
        inputGainL.apply(inGain, left, n);
        inputGainR.apply(inGain, right, n);
        inputMeterL.detectBlock(left, n);
        inputMeterR.detectBlock(right, n);
        tuner.processStereoBlock(left, right, left, right, n);
        noiseGateL.processMonoBlock(left, left, n);
        noiseGateR.processMonoBlock(right, right, n);
        preDelayFadeL.processMono(preDelayL, left, left, n);
        preDelayFadeR.processMono(preDelayR, right, right, n);
        preReverbFadeL.processMono(preReverbL, left, left, n);
        preReverbFadeR.processMono(preReverbR, right, right, n);
        oversampler.processStereoBlock(left, right, left, right, n);
        cabFade.processStereo(cabSimulator, left, right, left, right, n);
        postDelayFade.processStereo(postDelay, left, right, left, right, n);
        postReverbFade.processStereo(postReverb, left, right, left, right, n);
        outputGainL.apply(outGain, left, n);
        outputGainR.apply(outGain, right, n);
        outputMeterL.detectBlock(left, n);
        outputMeterR.detectBlock(right, n);
        return;
    }

    // Mono up to the cabinets on both other roads.
    inputPeakHolder.process(left, n);
    inputGainL.apply(inGain, left, n);
    inputMeterL.detectBlock(left, n);
    inputMeterR.reset();
    tuner.processMonoBlock(left, left, n);
    noiseGateL.processMonoBlock(left, left, n);
    preDelayFadeL.processMono(preDelayL, left, left, n);
    preReverbFadeL.processMono(preReverbL, left, left, n);
    oversampler.processMonoBlock(left, left, n);
    cabFade.processMono(cabSimulator, left, left, n);

    if (road == MonoStereo && right != nullptr)
    {
        // The stereo image after the cabinets: the post-amp delay when it is
        // in use there (or still fading out), else the post-amp reverb.
        if (postDelay.getProcessingState() == Pyrix::ProcessingState::Active || postDelayFade.isHeard(postDelay))
        {
            postDelayFade.processMonoToStereo(postDelay, left, left, right, n);
            postReverbFade.processStereo(postReverb, left, right, left, right, n);
        }
        else
        {
            postReverbFade.processMonoToStereo(postReverb, left, left, right, n);
        }
        outputGainL.apply(outGain, left, n);
        outputGainR.apply(outGain, right, n);
        outputMeterL.detectBlock(left, n);
        outputMeterR.detectBlock(right, n);
        return;
    }

    postDelayFade.processMono(postDelay, left, left, n);
    postReverbFade.processMono(postReverb, left, left, n);
    outputGainL.apply(outGain, left, n);
    outputMeterL.detectBlock(left, n);
    outputMeterR.setLevel(outputMeterL.getLevel());
}

juce::AudioProcessor* createPluginFilter()
{
    return new (std::nothrow) VDKSonavelXQAudioApplication();
}
