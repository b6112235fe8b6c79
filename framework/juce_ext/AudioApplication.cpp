#include "framework/juce_ext/AudioApplication.h"

#include <cmath>

#include "core/JSON.h"
#include "core/Utf8.h"
#include "framework/ProgramBankFiles.h"
#include "framework/juce_ext/StringConversions.h"

#include <algorithm>
#include <utility>

namespace Pyrix::juce_ext
{
namespace
{
const String& parameterActionName()
{
    static const String name("Parameter");
    return name;
}

const String& metadataActionName()
{
    static const String name("Metadata");
    return name;
}

const String& sessionMetadataMember()
{
    static const String name("Session Metadata");
    return name;
}

const String& defaultProgramName()
{
    static const String name("Default");
    return name;
}
}

// ---- Undo handler -------------------------------------------------------------

AudioApplication::UndoRedoHandler::UndoRedoHandler(AudioApplication& owner_) : owner(owner_)
{}

void AudioApplication::UndoRedoHandler::parameterGestureChanged(int index, bool starting)
{
    auto* parameter = owner.getHostParameter(index);
    const double current = parameter != nullptr ? static_cast<double>(parameter->getValue()) : 0.0;
    if (starting)
    {
        pendingGestures.set(index, Action{Variant(parameterActionName()), Variant(static_cast<int32_t>(index)),
                                          Variant(current), Variant(0.0)});
        return;
    }
    auto* entry = pendingGestures.findEntry(index);
    if (entry == nullptr)
        return;
    Action action = entry->value;
    action.newValue = Variant(current);
    pendingGestures.remove(index);
    addAction(action);
}

void AudioApplication::UndoRedoHandler::undoAction(const Action& action)
{
    perform(action, action.oldValue);
}

void AudioApplication::UndoRedoHandler::redoAction(const Action& action)
{
    perform(action, action.newValue);
}

void AudioApplication::UndoRedoHandler::perform(const Action& action, const Variant& value)
{
    if (!action.name.isString())
        return;
    const String name = action.name.getString();
    if (name == parameterActionName())
    {
        if (auto* parameter = owner.getHostParameter(action.key.getInt()))
            parameter->setValueNotifyingHost(value.toFloat());
    }
    else if (name == metadataActionName())
    {
        owner.setProgramMetadata(action.key.getString(), value);
    }
}

// ---- Construction -------------------------------------------------------------

AudioApplication::AudioApplication(const ApplicationDescriptor* descriptor_)
    : descriptor(descriptor_), programBanks(descriptor_), undoHandler(*this)
{
    // Until the first refresh the record reads tempo 0 and time signature 0/0.
    playPosition.bpm = 0.0;
    playPosition.timeSigNumerator = 0;
    playPosition.timeSigDenominator = 0;
    playPosition.frameRate = juce::AudioPlayHead::FrameRate();
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThreadId.store(messageManager->getCurrentMessageThread(), std::memory_order_release);
}

AudioApplication::~AudioApplication()
{
    // No tick runs after this; commands and taps still queued are dropped
    // with the dispatcher's queue, which also lets go of the learn handler.
    stopMessageThreadWork();
}

void AudioApplication::attachToMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageThreadId.load(std::memory_order_acquire) == nullptr)
        messageThreadId.store(messageManager->getCurrentMessageThread(), std::memory_order_release);
    if (!messageThreadTimer.isTimerRunning())
        messageThreadTimer.startTimer(messageThreadIntervalMs);
}

void AudioApplication::startMessageThreadWork()
{
    if (!messageThreadWorkStopped.load())
        attachToMessageThread();
}

void AudioApplication::stopMessageThreadWork() noexcept
{
    messageThreadWorkStopped.store(true);
    messageThreadTimer.stopTimer();
    // A tick that began before the stop finishes first (unless this is that
    // tick's own thread).
    while (messageThreadTickRunning.load() && !onMessageThread())
        juce::Thread::yield();
}

bool AudioApplication::onMessageThread() const noexcept
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    const auto id = messageThreadId.load(std::memory_order_acquire);
    return id != nullptr && id == juce::Thread::getCurrentThreadId();
}

const juce::String AudioApplication::getName() const
{
    return descriptor != nullptr ? toJuceString(descriptor->getName()) : juce::String();
}

// ---- Selection ----------------------------------------------------------------

void AudioApplication::selectProgramByName(const String& name, bool force)
{
    if (programBanks.getCurrentBankIndex() < 0)
        return;
    const int index = programBanks.getCurrentBank().indexOfProgram(name);
    if (index != -1)
        selectProgram(index, force);
}

void AudioApplication::selectProgram(int index, bool force)
{
    if (programBanks.getCurrentBankIndex() < 0)
        return;
    ProgramBank& bank = programBanks.getCurrentBank();
    if (!force && index == bank.getCurrentProgramIndex())
        return;
    // Values moved by MIDI or automation belong to the program that was
    // current when they moved.
    flushPendingParameterValues();
    bank.setCurrentProgramIndex(index);
    applyCurrentProgram();
    programOrBankSelected();
}

void AudioApplication::selectBankByName(const String& name, bool applyProgram)
{
    const int index = programBanks.indexOfBank(name);
    if (index != -1)
        selectBank(index, applyProgram);
}

void AudioApplication::selectBank(int index, bool applyProgram)
{
    if (index == programBanks.getCurrentBankIndex())
        return;
    flushPendingParameterValues();
    programBanks.setCurrentBankIndex(index);
    if (applyProgram)
        applyCurrentProgram();
    programOrBankSelected();
}

// ---- Metadata -----------------------------------------------------------------

const Variant& AudioApplication::getProgramMetadata(const String& key)
{
    Program* program = getCurrentProgramPointer();
    return program != nullptr ? program->getMetadata(key) : Variant::nullValue;
}

Result AudioApplication::setProgramMetadata(const String& key, const Variant& value)
{
    Result result = validateProgramMetadata(key, value);
    if (!result.ok)
        return result;
    if (Program* program = getCurrentProgramPointer())
        program->setMetadata(key, value);
    applyProgramMetadata(key, value);
    return result;
}

Result AudioApplication::setProgramMetadataUndoable(const String& key, const Variant& value)
{
    const Variant oldValue = getProgramMetadata(key);
    Result result = setProgramMetadata(key, value);
    if (result.ok)
        undoHandler.addAction(
            AbstractUndoRedoHandler::Action{Variant(metadataActionName()), Variant(key), oldValue, value});
    return result;
}

void AudioApplication::defineSessionMetadata(const String& key, const Variant& defaultValue)
{
    sessionMetadata.set(key, defaultValue);
}

void AudioApplication::defineRuntimeMetadata(const String& key, const Variant& defaultValue)
{
    runtimeMetadata.set(key, defaultValue);
}

const Variant& AudioApplication::getSessionMetadata(const String& key)
{
    const auto* entry = sessionMetadata.findEntry(key);
    return entry != nullptr ? entry->value : Variant::nullValue;
}

const Variant& AudioApplication::getRuntimeMetadata(const String& key)
{
    const auto* entry = runtimeMetadata.findEntry(key);
    return entry != nullptr ? entry->value : Variant::nullValue;
}

Result AudioApplication::setSessionMetadata(const String& key, const Variant& value)
{
    Result result = validateSessionMetadata(key, value);
    if (result.ok)
    {
        sessionMetadata.set(key, value);
        applySessionMetadata(key, value);
    }
    return result;
}

Result AudioApplication::setRuntimeMetadata(const String& key, const Variant& value)
{
    Result result = validateRuntimeMetadata(key, value);
    if (result.ok)
    {
        runtimeMetadata.set(key, value);
        applyRuntimeMetadata(key, value);
    }
    return result;
}

// ---- Checks and services --------------------------------------------------------

Result AudioApplication::checkProgram(const Program& program)
{
    return validateProgram(program);
}

Result AudioApplication::checkBank(const ProgramBank& bank)
{
    return validateBank(bank);
}

int AudioApplication::checkAllBanks()
{
    const int count = programBanks.getNumBanks();
    for (int i = 0; i < count; ++i)
        checkBank(programBanks.getBank(i));
    return count;
}

void AudioApplication::resetProcessors()
{
    resetAllProcessors();
}

void AudioApplication::loadBankFiles(const File& folder, const String& extension, const String& defaultBankName,
                                     const Program& prototype)
{
    ProgramBankFiles::loadBankFiles(programBanks, folder, extension, defaultBankName, prototype,
                                    getProgramReadListener());
}

void AudioApplication::loadBanksFromFolders(const File& root, const String& extension, const String& defaultBankName,
                                            const Program& prototype)
{
    ProgramBankFiles::loadBanksFromFolders(programBanks, root, extension, defaultBankName, prototype,
                                           getProgramReadListener());
}

bool AudioApplication::convertBankFilesToProgramFiles(const File& sourceFolder, const String& bankExtension,
                                                      const File& targetFolder, const String& programExtension,
                                                      const Program& prototype)
{
    return ProgramBankFiles::convertBankFilesToProgramFiles(descriptor, sourceFolder, bankExtension, targetFolder,
                                                            programExtension, prototype, getProgramReadListener());
}

void AudioApplication::buildHostParameters(const Program& prototype)
{
    parameterValues.buildHostParameters(prototype, getCurrentProgramPointer());
}

void AudioApplication::setMidiLearnHandler(MidiLearnHandler* handler)
{
    // Learned messages wait in the handler until the message thread's timer
    // finds them.
    midiDispatcher.setHandler(handler, this);
}

Result AudioApplication::handleEvent(Event event)
{
    return Result(false, String("Unsupported event") + event.getName());
}

// ---- Applying and storing programs ----------------------------------------------

Program* AudioApplication::getCurrentProgramPointer()
{
    const int bankIndex = programBanks.getCurrentBankIndex();
    if (bankIndex < 0 || bankIndex >= programBanks.getNumBanks())
        return nullptr;
    ProgramBank& bank = programBanks.getCurrentBank();
    const int programIndex = bank.getCurrentProgramIndex();
    if (programIndex < 0 || programIndex >= bank.getNumPrograms())
        return nullptr;
    return bank.getCurrentProgram();
}

juce::AudioProcessorParameter* AudioApplication::getHostParameter(int index) const
{
    return parameterValues.getHostParameter(index);
}

void AudioApplication::applyCurrentProgram()
{
    Program* program = getCurrentProgramPointer();
    if (program == nullptr)
        return;
    parameterValues.ensureRecords(program);
    // Applying is no edit: what the hooks write back into the program (values
    // that follow from it, the preset bindings as they load) leaves its
    // unsaved-edits mark as it was.
    Program* const applied = program;
    const bool wasModified = program->isModified();
    // The values it sets are applied, also while a host keeps them.
    const bool onMessage = onMessageThread();
    if (onMessage)
        ++applyingProgramDepth;

    // 1. Parameters, each to its host parameter and then to the hook. The
    // program is about to be heard as it is stored: values still waiting to
    // reach the previous program are dropped. Listeners still to hear of a
    // value MIDI gave hear of it first, as they would have before.
    parameterValues.notifyPendingMidiValues();
    parameterValues.discardPendingValues();
    const int count = program->getNumParameters();
    for (int i = 0; i < count; ++i)
    {
        const float value = program->getParameterValue(i);
        parameterValues.setStoredValue(i, value);
        if (auto* parameter = getHostParameter(i))
            parameter->setValueNotifyingHost(value);
        applyParameterChange(i, value);
    }
    parameterValues.discardPendingValues();

    // 2. Metadata, in table order; refused entries stay in the program
    // unapplied. Taken as a list first, as the hooks may change the program.
    Array<NamedVariant> entries(program->getMetadataEntries().size());
    for (const auto& entry : program->getMetadataEntries())
        entries.add(NamedVariant(entry.key, entry.value.value));
    for (const auto& entry : entries)
    {
        if (validateProgramMetadata(entry.name, entry.value).ok)
            applyProgramMetadata(entry.name, entry.value);
    }

    // 3. The preset MIDI bindings; a program without the key keeps them.
    midiDispatcher.loadProgramBindings();

    if (getCurrentProgramPointer() == applied)
        applied->setModified(wasModified);

    if (onMessage)
        --applyingProgramDepth;

    // 4. A fresh undo history.
    undoHandler.clear();
}

void AudioApplication::storeProgramInBank(Program& program)
{
    static const String defaultName("Default");
    if (program.getBankName() == defaultName)
        program.setBankName(ProgramBank::userBankName());
    if (program.getName() == defaultName)
    {
        // A read-only program ignores setName; "Default" must still never be
        // stored under its own name.
        const bool readOnly = program.isReadOnly();
        program.setReadOnly(false);
        program.setName(ProgramBank::userProgramName());
        program.setReadOnly(readOnly);
    }

    flushPendingParameterValues();
    const int bankIndex = programBanks.indexOfBank(program.getBankName());
    if (bankIndex == -1)
    {
        if (programBanks.getCurrentBankIndex() < 0)
            return;
        ProgramBank& bank = programBanks.getCurrentBank();
        program.setStored(true);
        program.setReadOnly(false);
        while (bank.containsProgram(program.getName()))
            program.setName(program.getName() + " 2");
        bank.putProgram(program, true);
        return;
    }

    programBanks.setCurrentBankIndex(bankIndex);
    ProgramBank& bank = programBanks.getBank(bankIndex);
    const int programIndex = bank.indexOfProgram(program.getName());
    if (programIndex != -1)
    {
        bank.setCurrentProgramIndex(programIndex);
        bank.getProgram(programIndex)->copyValuesFrom(program);
        return;
    }
    program.setStored(true);
    program.setReadOnly(false);
    bank.putProgram(program, true);
}

// ---- State ------------------------------------------------------------------------

void AudioApplication::getStateInformation(juce::MemoryBlock& destination)
{
    flushPendingParameterValues();
    aboutToSaveState(destination);

    Variant object(Variant::Type::Object);
    if (const Program* program = getCurrentProgramPointer())
    {
        program->toJson(object);
    }
    else
    {
        // Without a current program the state still holds a program: one
        // named "Default" (the current bank's prototype when there is a bank)
        // stamped with the product's version, which a restore stores as the
        // user preset.
        Program fallback =
            programBanks.getCurrentBankIndex() >= 0 && programBanks.getCurrentBankIndex() < programBanks.getNumBanks()
                ? Program(programBanks.getCurrentBank().getPrototype())
                : Program(defaultProgramName(), 0, String());
        fallback.setReadOnly(false);
        fallback.setName(defaultProgramName());
        fallback.setBank(fallback.getBankName(), descriptor != nullptr ? descriptor->getVersionNumber() : 0);
        fallback.toJson(object);
    }
    if (!sessionMetadata.isEmpty())
    {
        Variant session(Variant::Type::Object);
        for (const auto& entry : sessionMetadata)
            session.getObject().add(NamedVariant(entry.key, entry.value));
        object.getObject().setValue(sessionMetadataMember(), session);
    }
    const String text = JSON::toJsonText(object);
    destination.append(text.cString(), static_cast<size_t>(text.sizeInBytes(true)));
}

void AudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 2)
        return;
    // A state (the text and its terminating NUL) is refused above the size
    // of the largest bank file, as a bank file would be: a hostile or broken
    // host state cannot hold the message thread for long or exhaust memory.
    if (static_cast<int64_t>(sizeInBytes) > ProgramBankFiles::maximumFileSize + 1)
        return;
    const auto* bytes = static_cast<const char*>(data);
    if (bytes[0] != '{' || bytes[sizeInBytes - 1] != 0 || bytes[sizeInBytes - 2] != '}')
        return;
    if (!isValidUtf8(bytes, sizeInBytes, true))
        return;

    const String text(bytes, 0, sizeInBytes - 1);
    Variant root;
    if (!JSON::parseJsonText(text, root).ok || !root.isObject())
        return;

    const Variant& session = root.getObject().getValue(sessionMetadataMember());
    if (session.isObject())
    {
        const Array<NamedVariant> members = session.toObject();
        for (const auto& member : members)
            setSessionMetadata(member.getName(), member.getValue());
    }

    if (programBanks.getCurrentBankIndex() < 0)
        return;
    Program program(programBanks.getCurrentBank().getPrototype());
    if (!program.fromJson(root, getProgramReadListener()).ok)
        return;
    if (!checkProgram(program).ok)
        return;
    storeProgramInBank(program);
    applyCurrentProgram();
}

// ---- Audio ------------------------------------------------------------------------

void AudioApplication::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // For an application made before the message manager.
    startMessageThreadWork();
    parameterValues.ensureRecords(getCurrentProgramPointer());
    prepareSampleRate(static_cast<float>(sampleRate));
    prepareBlockSize(samplesPerBlock);
}

void AudioApplication::releaseResources()
{
    releaseProcessors();
}

void AudioApplication::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = getTotalNumInputChannels();
    const int outputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = inputs; channel < outputs; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
    processAudioBlock(buffer, midi);
}

const AudioApplication::PlayPosition& AudioApplication::getPlayPosition()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return playPosition;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return playPosition;

    PlayPosition record;
    if (const auto signature = position->getTimeSignature())
    {
        record.timeSigNumerator = signature->numerator;
        record.timeSigDenominator = signature->denominator;
    }
    if (const auto loop = position->getLoopPoints())
    {
        record.ppqLoopStart = loop->ppqStart;
        record.ppqLoopEnd = loop->ppqEnd;
    }
    if (const auto frameRate = position->getFrameRate())
        record.frameRate = *frameRate;
    if (const auto seconds = position->getTimeInSeconds())
        record.timeInSeconds = *seconds;
    if (const auto lastBarStart = position->getPpqPositionOfLastBarStart())
        record.ppqPositionOfLastBarStart = *lastBarStart;
    if (const auto ppq = position->getPpqPosition())
        record.ppqPosition = *ppq;
    if (const auto origin = position->getEditOriginTime())
        record.editOriginTime = *origin;
    if (const auto bpm = position->getBpm())
        record.bpm = *bpm;
    if (const auto samples = position->getTimeInSamples())
        record.timeInSamples = *samples;
    record.isPlaying = position->getIsPlaying();
    record.isRecording = position->getIsRecording();
    record.isLooping = position->getIsLooping();
    playPosition = record;
    return playPosition;
}

// ---- Parameter values across threads ------------------------------------------------

float AudioApplication::getStoredParameterValue(int index) const noexcept
{
    return parameterValues.getStoredValue(index);
}

void AudioApplication::storeParameterValue(int index, float value)
{
    if (onMessageThread())
        parameterValues.storeOnMessageThread(index, value, getCurrentProgramPointer());
    else
        parameterValues.storeFromOtherThread(index, value);
}

void AudioApplication::flushPendingParameterValues()
{
    parameterValues.flushPendingValues(getCurrentProgramPointer());
}

void AudioApplication::setParameterFromMidi(int index, float value)
{
    parameterValues.setFromMidi(index, value, onMessageThread());
}

void AudioApplication::setHostEditRoute(HostEditRoute* route)
{
    hostEditRoute = route;
    parameterValues.setEditFilter(route != nullptr ? &hostEditFilter : nullptr);
}

void AudioApplication::setParameterFromHost(int index, float value)
{
    if (!onMessageThread())
    {
        parameterValues.setFromHostOffMessageThread(index, value);
        return;
    }
    auto* parameter = getHostParameter(index);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    const int outer = std::exchange(hostValueIndex, index);
    parameter->setValueNotifyingHost(value);
    hostValueIndex = outer;
}

bool AudioApplication::HostEditFilter::holdChange(int index, float value)
{
    // The route and the flags belong to the message thread.
    if (!owner.onMessageThread() || owner.hostEditRoute == nullptr || index == owner.hostValueIndex)
        return false;
    // What a program or a host's value makes change is played at once.
    const bool applied = owner.applyingProgramDepth > 0 || owner.hostValueIndex >= 0;
    owner.hostEditRoute->editedValue(index, value, applied);
    return !applied;
}

void AudioApplication::HostEditFilter::gestureChanged(int index, bool starting)
{
    if (owner.onMessageThread() && owner.hostEditRoute != nullptr && owner.hostValueIndex < 0)
        owner.hostEditRoute->editGesture(index, starting);
}

void AudioApplication::HostEditFilter::midiValueNotified(int index, float value)
{
    if (owner.hostEditRoute != nullptr)
        owner.hostEditRoute->editedValue(index, value, true);
}

void AudioApplication::handleMessageThreadWork()
{
    // The timer runs on the message thread, whichever thread that is now.
    messageThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_release);
    // Announced before the stop flag is read, and the stop sets its flag
    // before it reads this one: either the tick sees the stop, or the stop
    // sees the tick and waits for it.
    messageThreadTickRunning.store(true);
    if (!messageThreadWorkStopped.load())
    {
        midiDispatcher.handlePendingLearnWork();
        if (parameterValues.hasPendingValues())
            flushPendingParameterValues();
        parameterValues.notifyPendingMidiValues();
        midiDispatcher.runJobs();
        handleMessageThreadRequests();
    }
    messageThreadTickRunning.store(false);
}

// ---- MIDI -------------------------------------------------------------------------

void AudioApplication::feedMidiLearn(const juce::MidiMessage& message, bool stopAfterThis)
{
    midiDispatcher.feedLearn(message, stopAfterThis);
}

void AudioApplication::startMidiLearn(int scope, int target, float minimum, float maximum, const Variant& data,
                                      bool tap, const MidiLearnHandler::MessageKey* replace)
{
    midiDispatcher.startLearning(scope, target, minimum, maximum, data, tap, replace);
}

void AudioApplication::stopMidiLearn()
{
    midiDispatcher.stopLearning();
}

void AudioApplication::midiLearnRequested(MidiLearnRequest& request)
{
    midiDispatcher.startLearning(request);
}

void AudioApplication::programBindingsChanged(MidiLearnHandler* handler, const MidiBinding&, int)
{
    midiDispatcher.storeProgramBindings(handler);
}

void AudioApplication::globalBindingsChanged(MidiLearnHandler*, const MidiBinding&, int)
{}

void AudioApplication::handleMidiMessage(const juce::MidiMessage& message)
{
    midiDispatcher.dispatch(message);
}

void AudioApplication::triggerMidiCommand(const MidiBinding& binding)
{
    midiDispatcher.postCommand(binding);
}

void AudioApplication::postTap(const MidiBinding& binding)
{
    postTapAt(binding, juce::Time::currentTimeMillis());
}

void AudioApplication::postTapAt(const MidiBinding& binding, std::int64_t timeMs)
{
    midiDispatcher.postTap(binding, timeMs);
}

void AudioApplication::MidiBindingOwner::routeCommand(const MidiBinding& binding)
{
    owner.triggerMidiCommand(binding);
}

void AudioApplication::MidiBindingOwner::routeTap(const MidiBinding& binding)
{
    owner.postTap(binding);
}

void AudioApplication::MidiBindingOwner::setParameterFromMidi(int index, float value)
{
    owner.setParameterFromMidi(index, value);
}

juce::AudioProcessorParameter* AudioApplication::MidiBindingOwner::getHostParameter(int index) const
{
    return owner.getHostParameter(index);
}

float AudioApplication::MidiBindingOwner::getStoredParameterValue(int index) const noexcept
{
    return owner.getStoredParameterValue(index);
}

ProgramBankAggregator& AudioApplication::MidiBindingOwner::getProgramBanks()
{
    return owner.programBanks;
}

Program* AudioApplication::MidiBindingOwner::getCurrentProgram()
{
    return owner.getCurrentProgramPointer();
}

void AudioApplication::MidiBindingOwner::discardPendingParameterValues()
{
    owner.parameterValues.discardPendingValues();
}

void AudioApplication::MidiBindingOwner::selectProgram(int index, bool force)
{
    owner.selectProgram(index, force);
}

// ---- Listeners ----------------------------------------------------------------------

void AudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    // A host may send anything; a value that is not a number would end up in
    // the program and then in its bank file, so it is dropped here.
    if (!std::isfinite(newValue))
        return;
    storeParameterValue(parameterIndex, newValue);
    applyParameterChange(parameterIndex, newValue);
}

void AudioApplication::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    undoHandler.parameterGestureChanged(parameterIndex, gestureIsStarting);
}

// ---- Base hooks ---------------------------------------------------------------------

void AudioApplication::applyParameterChange(int, float)
{}

Result AudioApplication::validateProgramMetadata(const String&, const Variant&)
{
    return Result(true, "OK");
}

Result AudioApplication::validateSessionMetadata(const String&, const Variant&)
{
    return Result(true, "OK");
}

Result AudioApplication::validateRuntimeMetadata(const String&, const Variant&)
{
    return Result(true, "OK");
}

void AudioApplication::applyProgramMetadata(const String&, const Variant&)
{}

void AudioApplication::applySessionMetadata(const String&, const Variant&)
{}

void AudioApplication::applyRuntimeMetadata(const String&, const Variant&)
{}

void AudioApplication::aboutToSaveState(juce::MemoryBlock&)
{}

void AudioApplication::programOrBankSelected()
{}

void AudioApplication::resetAllProcessors()
{}

void AudioApplication::prepareSampleRate(float)
{}

void AudioApplication::prepareBlockSize(int)
{}

void AudioApplication::releaseProcessors()
{}

void AudioApplication::handleMessageThreadRequests()
{}

Result AudioApplication::validateProgram(const Program&)
{
    return Result(true, "OK");
}

Result AudioApplication::validateBank(const ProgramBank&)
{
    return Result(true, "OK");
}
}
