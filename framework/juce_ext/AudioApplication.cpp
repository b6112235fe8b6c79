#include "framework/juce_ext/AudioApplication.h"

#include <cmath>

#include "core/JSON.h"
#include "core/Utf8.h"
#include "framework/ProgramBankFiles.h"
#include "framework/TapTempoDetector.h"
#include "framework/juce_ext/HostParameterBuilder.h"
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

// Members of the "Preset - User selected" data; looked up on the audio
// thread, so they are made once, before audio runs.
const String& userSelectedBankMember()
{
    static const String name("Bank");
    return name;
}

const String& userSelectedPresetMember()
{
    static const String name("Preset");
    return name;
}

const String& defaultProgramName()
{
    static const String name("Default");
    return name;
}

bool isDefaultName(const String& name)
{
    return name.equalsCaseInsensitive(defaultProgramName());
}
}

// ---- Undo handler -------------------------------------------------------------

AudioApplication::UndoRedoHandler::UndoRedoHandler(AudioApplication& owner_) : owner(owner_)
{
}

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
    : descriptor(descriptor_),
      programBanks(descriptor_),
      undoHandler(*this)
{
    userSelectedBankMember();
    userSelectedPresetMember();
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
    // with the queue.
    stopMessageThreadWork();
    if (midiLearnHandler != nullptr)
    {
        midiLearnHandler->setPendingWorkCallback(nullptr);
        midiLearnHandler->removeListener(this);
    }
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

void AudioApplication::loadBanksFromFolders(const File& root, const String& extension,
                                            const String& defaultBankName, const Program& prototype)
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
    HostParameterBuilder::build(*this, &hostParameterListener, prototype, getCurrentProgramPointer());
    ensureParameterRecords();
}

void AudioApplication::setMidiLearnHandler(MidiLearnHandler* handler)
{
    if (handler == nullptr)
        return;
    if (handler != midiLearnHandler.get())
    {
        if (midiLearnHandler != nullptr)
        {
            midiLearnHandler->setPendingWorkCallback(nullptr);
            midiLearnHandler->removeListener(this);
        }
        midiLearnHandler.reset(handler);
    }
    // Learned messages wait in the handler until the message thread's timer
    // finds them; the audio thread has nobody to wake.
    midiLearnHandler->setPendingWorkCallback(nullptr);
    midiLearnHandler->addListener(this);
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
    const auto& parameters = getParameters();
    return index >= 0 && index < parameters.size() ? parameters.getUnchecked(index) : nullptr;
}

void AudioApplication::applyCurrentProgram()
{
    Program* program = getCurrentProgramPointer();
    if (program == nullptr)
        return;
    ensureParameterRecords();
    // Applying is no edit: what the hooks write back into the program (values
    // that follow from it, the preset bindings as they load) leaves its
    // unsaved-edits mark as it was.
    Program* const applied = program;
    const bool wasModified = program->isModified();

    // 1. Parameters, each to its host parameter and then to the hook. The
    // program is about to be heard as it is stored: values still waiting to
    // reach the previous program are dropped. Listeners still to hear of a
    // value MIDI gave hear of it first, as they would have before.
    notifyPendingMidiValues();
    discardPendingParameterValues();
    const int count = program->getNumParameters();
    const int records = numParameterRecords.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const float value = program->getParameterValue(i);
        if (i < records)
            storedValues[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
        if (auto* parameter = getHostParameter(i))
            parameter->setValueNotifyingHost(value);
        applyParameterChange(i, value);
    }
    discardPendingParameterValues();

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
    if (midiLearnHandler != nullptr)
    {
        program = getCurrentProgramPointer();
        const String& key = midiLearnHandler->getProgramBindingsKey();
        if (program != nullptr && program->hasMetadata(key))
        {
            const Variant bindings = program->getMetadata(key);
            if (bindings.isNull())
                midiLearnHandler->clearProgramBindings();
            else
                midiLearnHandler->loadProgramBindings(bindings);
        }
    }

    if (getCurrentProgramPointer() == applied)
        applied->setModified(wasModified);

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
        Program fallback = programBanks.getCurrentBankIndex() >= 0
                               && programBanks.getCurrentBankIndex() < programBanks.getNumBanks()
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
    ensureParameterRecords();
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

void AudioApplication::ensureParameterRecords()
{
    const int count = getParameters().size();
    if (numParameterRecords.load(std::memory_order_acquire) >= count || count == 0)
        return;
    // Only grows, and only from set-up code (parameter building, prepare),
    // before any other thread stores values.
    auto values = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(count));
    auto pending = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    auto midi = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(count));
    auto midiPending = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    const Program* program = getCurrentProgramPointer();
    for (int i = 0; i < count; ++i)
    {
        float value = 0.0f;
        if (program != nullptr && i < program->getNumParameters())
            value = program->getParameterValue(i);
        else if (auto* parameter = getHostParameter(i))
            value = parameter->getValue();
        values[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
        pending[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
        midi[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
        midiPending[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
    }
    storedValues = std::move(values);
    pendingValues = std::move(pending);
    midiValues = std::move(midi);
    pendingMidiNotifications = std::move(midiPending);
    numParameterRecords.store(count, std::memory_order_release);
}

float AudioApplication::getStoredParameterValue(int index) const noexcept
{
    if (index < 0 || index >= numParameterRecords.load(std::memory_order_acquire))
        return 0.0f;
    return storedValues[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void AudioApplication::storeParameterValue(int index, float value)
{
    if (!std::isfinite(value))
        return;
    const bool hasRecord = index >= 0 && index < numParameterRecords.load(std::memory_order_acquire);
    if (hasRecord)
        storedValues[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);

    if (onMessageThread())
    {
        if (hasRecord)
            pendingValues[static_cast<size_t>(index)].store(false, std::memory_order_relaxed);
        Program* program = getCurrentProgramPointer();
        if (program != nullptr && index >= 0 && index < program->getNumParameters())
            program->setValue(index, value);
        return;
    }
    if (!hasRecord)
        return;
    pendingValues[static_cast<size_t>(index)].store(true, std::memory_order_release);
    pendingValuesPosted.store(true, std::memory_order_release);
}

void AudioApplication::flushPendingParameterValues()
{
    pendingValuesPosted.store(false, std::memory_order_release);
    const int records = numParameterRecords.load(std::memory_order_acquire);
    Program* program = getCurrentProgramPointer();
    for (int i = 0; i < records; ++i)
    {
        if (!pendingValues[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel))
            continue;
        if (program != nullptr && i < program->getNumParameters())
            program->setValue(i, storedValues[static_cast<size_t>(i)].load(std::memory_order_relaxed));
    }
}

void AudioApplication::setParameterFromMidi(int index, float value)
{
    auto* parameter = getHostParameter(index);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    if (onMessageThread() || index >= numParameterRecords.load(std::memory_order_acquire))
    {
        parameter->setValueNotifyingHost(value);
        return;
    }
    // What setValueNotifyingHost does, minus the listener lock: the value,
    // then the application's listener (the processing hears it now).
    parameter->setValue(value);
    static_cast<juce::AudioProcessorParameter::Listener&>(*this).parameterValueChanged(index, value);
    // The rest of the listeners hear of it on the message thread.
    midiValues[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
    pendingMidiNotifications[static_cast<size_t>(index)].store(true, std::memory_order_release);
    midiNotificationsPosted.store(true, std::memory_order_release);
}

void AudioApplication::notifyPendingMidiValues()
{
    if (!midiNotificationsPosted.exchange(false, std::memory_order_acq_rel))
        return;
    const int records = numParameterRecords.load(std::memory_order_acquire);
    notifyingMidiThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    for (int i = 0; i < records; ++i)
    {
        if (!pendingMidiNotifications[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel))
            continue;
        auto* parameter = getHostParameter(i);
        if (parameter == nullptr)
            continue;
        // The value is the parameter's already; a newer one stored meanwhile
        // is sent now and once more at the next round.
        const float value = midiValues[static_cast<size_t>(i)].load(std::memory_order_relaxed);
        notifyingMidiIndex.store(i, std::memory_order_release);
        parameter->sendValueChangedMessageToListeners(value);
        notifyingMidiIndex.store(-1, std::memory_order_release);
    }
    notifyingMidiThread.store(nullptr, std::memory_order_relaxed);
}

void AudioApplication::HostParameterListener::parameterValueChanged(int parameterIndex, float newValue)
{
    // The notification of a MIDI value the application's listener has had.
    if (owner.notifyingMidiIndex.load(std::memory_order_acquire) == parameterIndex
        && owner.notifyingMidiThread.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        return;
    static_cast<juce::AudioProcessorParameter::Listener&>(owner).parameterValueChanged(parameterIndex, newValue);
}

void AudioApplication::HostParameterListener::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    static_cast<juce::AudioProcessorParameter::Listener&>(owner).parameterGestureChanged(parameterIndex,
                                                                                         gestureIsStarting);
}

void AudioApplication::discardPendingParameterValues()
{
    const int records = numParameterRecords.load(std::memory_order_acquire);
    for (int i = 0; i < records; ++i)
        pendingValues[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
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
        if (midiLearnHandler != nullptr && midiLearnHandler->hasPendingWork())
            midiLearnHandler->handlePendingWork();
        if (pendingValuesPosted.load(std::memory_order_acquire))
            flushPendingParameterValues();
        notifyPendingMidiValues();
        runMidiJobs();
        handleMessageThreadRequests();
    }
    messageThreadTickRunning.store(false);
}

// ---- MIDI -------------------------------------------------------------------------

void AudioApplication::feedMidiLearn(const juce::MidiMessage& message, bool stopAfterThis)
{
    if (midiLearnHandler == nullptr)
        return;
    MidiLearnHandler::LearnEvent event;
    if (message.isController())
    {
        event.kind = MidiBinding::controlChange;
        event.number = static_cast<uint8_t>(message.getControllerNumber());
        event.value = static_cast<float>(message.getControllerValue()) / 127.0f;
        event.channel = message.getChannel();
    }
    else if (message.isProgramChange())
    {
        event.kind = MidiBinding::programChange;
        event.number = static_cast<uint8_t>(message.getProgramChangeNumber());
    }
    else
    {
        return;
    }
    // Learned on the message thread, where the tables change and the global
    // bindings file is saved.
    midiLearnHandler->postLearnEvent(event, stopAfterThis);
}

void AudioApplication::startMidiLearn(int scope, int target, float minimum, float maximum, const Variant& data,
                                      bool tap, const MidiLearnHandler::MessageKey* replace)
{
    if (midiLearnHandler == nullptr)
        return;
    midiLearnHandler->beginLearning(
        MidiBinding(scope, target, MidiBinding::noKind, MidiBinding::noNumber, minimum, maximum, data, tap), replace);
}

void AudioApplication::stopMidiLearn()
{
    if (midiLearnHandler != nullptr)
        midiLearnHandler->stopLearning();
}

void AudioApplication::midiLearnRequested(MidiLearnRequest& request)
{
    if (midiLearnHandler == nullptr || (request.scope != 0 && request.scope != 1))
        return;
    const MidiLearnTarget& target = request.target;
    midiLearnHandler->beginLearning(MidiBinding(request.scope, target.target, MidiBinding::noKind,
                                                MidiBinding::noNumber, target.minimum, target.maximum, target.data,
                                                target.tap),
                                    nullptr);
}

void AudioApplication::programBindingsChanged(MidiLearnHandler* handler, const MidiBinding&, int)
{
    if (handler == nullptr || handler != midiLearnHandler.get())
        return;
    if (Program* program = getCurrentProgramPointer())
        handler->storeProgramBindings(*program);
}

void AudioApplication::globalBindingsChanged(MidiLearnHandler*, const MidiBinding&, int)
{
}

void AudioApplication::handleMidiMessage(const juce::MidiMessage& message)
{
    if (midiLearnHandler == nullptr)
        return;
    const MidiLearnHandler::AudioThreadReader bindings(*midiLearnHandler);

    if (message.isController())
    {
        const auto number = static_cast<uint8_t>(message.getControllerNumber());
        const float d = std::clamp(static_cast<float>(message.getControllerValue()) / 127.0f, 0.0f, 1.0f);
        if (!bindings.hasControlChangeBindings(number))
            return;
        for (const MidiBinding& binding : bindings.getControlChangeBindings(number))
        {
            if (binding.isCommand())
                triggerMidiCommand(binding);
            else if (binding.tap)
                postTap(binding);
            else if (getHostParameter(binding.target) != nullptr)
                setParameterFromMidi(binding.target, binding.minimum + (binding.maximum - binding.minimum) * d);
        }
        return;
    }

    if (message.isProgramChange())
    {
        const auto number = static_cast<uint8_t>(message.getProgramChangeNumber());
        if (!bindings.hasProgramChangeBindings(number))
            return;
        const auto& set = bindings.getProgramChangeBindings(number);
        if (set.isEmpty())
            return;
        for (const MidiBinding& binding : set)
        {
            if (binding.isCommand())
            {
                triggerMidiCommand(binding);
            }
            else if (binding.tap)
            {
                postTap(binding);
            }
            else if (getHostParameter(binding.target) != nullptr)
            {
                const float lo = std::min(binding.minimum, binding.maximum);
                const float hi = std::max(binding.minimum, binding.maximum);
                // The lock-free record, not the program: the message thread
                // may be replacing or deleting programs meanwhile.
                const float current = getStoredParameterValue(binding.target);
                setParameterFromMidi(binding.target, current >= hi ? lo : hi);
            }
        }
    }
}

void AudioApplication::postMidiJob(MidiJob&& job)
{
    // A full queue drops the new job (counted by the queue): waiting or
    // growing it is not possible on the audio thread. The message thread's
    // timer finds it.
    midiJobs.tryPush(std::move(job));
}

void AudioApplication::runMidiJobs()
{
    // At most one queue's worth per tick, so producers that keep posting
    // cannot hold the message thread here; the rest runs at the next one.
    MidiJob job;
    for (int i = 0; i < midiJobCapacity; ++i)
    {
        if (!midiJobs.tryPop(job))
            return;
        if (job.tap)
            runTap(job.timeMs, job.minimum, job.maximum, job.target);
        else
            runMidiCommand(job.command, job.bankName, job.programName);
        job = MidiJob();
    }
}

void AudioApplication::triggerMidiCommand(const MidiBinding& binding)
{
    MidiJob job;
    job.command = binding.target;
    if (binding.target == MidiBinding::presetUserSelected && binding.data.isObject())
    {
        // Only the two texts are kept (shared, not copied), so no copy of
        // the data's tree is made here.
        const auto& members = binding.data.getObject();
        const Variant& bankText = members.getValue(userSelectedBankMember());
        const Variant& programText = members.getValue(userSelectedPresetMember());
        if (bankText.isString() && programText.isString())
        {
            job.bankName = bankText.getString();
            job.programName = programText.getString();
        }
    }
    postMidiJob(std::move(job));
}

void AudioApplication::postTap(const MidiBinding& binding)
{
    postTapAt(binding, juce::Time::currentTimeMillis());
}

void AudioApplication::postTapAt(const MidiBinding& binding, std::int64_t timeMs)
{
    MidiJob job;
    job.tap = true;
    job.target = binding.target;
    job.minimum = binding.minimum;
    job.maximum = binding.maximum;
    job.timeMs = timeMs;
    postMidiJob(std::move(job));
}

void AudioApplication::runMidiCommand(int command, const String& bankText, const String& programText)
{
    if (programBanks.getCurrentBankIndex() < 0)
        return;
    switch (command)
    {
        case MidiBinding::presetNext:
            stepProgram(1);
            break;
        case MidiBinding::presetPrevious:
            stepProgram(-1);
            break;
        case MidiBinding::presetUserSelected:
        {
            if (bankText.isNull() || programText.isNull())
                return; // the data was not an object with both texts
            String bankName = bankText;
            if (isDefaultName(bankName))
                bankName = ProgramBank::userBankName();
            const int bankIndex = programBanks.indexOfBank(bankName);
            if (bankIndex == -1)
                return;
            String programName = programText;
            if (isDefaultName(programName))
                programName = ProgramBank::userProgramName();
            const int programIndex = programBanks.getBank(bankIndex).indexOfProgram(programName);
            if (programIndex == -1)
                return;
            if (Program* current = getCurrentProgramPointer())
                current->revertToDefaults(true);
            discardPendingParameterValues();
            programBanks.setCurrentBankIndex(bankIndex);
            selectProgram(programIndex, true);
            break;
        }
        default:
            break;
    }
}

void AudioApplication::stepProgram(int direction)
{
    ProgramBank& bank = programBanks.getCurrentBank();
    const int count = bank.getNumPrograms();
    const int current = bank.getCurrentProgramIndex();
    if (count <= 1 || current < 0 || current >= count)
        return;
    auto step = [count, direction](int index) { return (index + direction + count) % count; };

    int candidate = step(current);
    int visited = 1;
    while (isDefaultName(bank.getProgram(candidate)->getName()))
    {
        if (visited >= count)
            return; // every program is named "Default"
        candidate = step(candidate);
        ++visited;
    }
    // Landing on the current program again changes nothing: its unsaved
    // changes stay, and stay heard.
    if (candidate == current)
        return;
    if (Program* program = getCurrentProgramPointer())
        program->revertToDefaults(true);
    discardPendingParameterValues();
    selectProgram(candidate, false);
}

void AudioApplication::runTap(std::int64_t timeMs, float minimum, float maximum, int target)
{
    // One detector for every tap binding of every instance.
    static TapTempoDetector detector(3, 3000, 2.0, 960.0);
    if (!detector.tap(timeMs))
        return;
    const auto interval = static_cast<float>(detector.getIntervalMs());
    float value = 0.0f;
    if (maximum == minimum)
        value = interval >= maximum ? 1.0f : 0.0f; // an empty span: no division by zero
    else if (interval > maximum)
        value = 1.0f;
    else if (interval < minimum)
        value = 0.0f;
    else
        value = (interval - minimum) / (maximum - minimum);
    if (auto* parameter = getHostParameter(target))
        parameter->setValueNotifyingHost(value);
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
{
}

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
{
}

void AudioApplication::applySessionMetadata(const String&, const Variant&)
{
}

void AudioApplication::applyRuntimeMetadata(const String&, const Variant&)
{
}

void AudioApplication::aboutToSaveState(juce::MemoryBlock&)
{
}

void AudioApplication::programOrBankSelected()
{
}

void AudioApplication::resetAllProcessors()
{
}

void AudioApplication::prepareSampleRate(float)
{
}

void AudioApplication::prepareBlockSize(int)
{
}

void AudioApplication::releaseProcessors()
{
}

void AudioApplication::handleMessageThreadRequests()
{
}

Result AudioApplication::validateProgram(const Program&)
{
    return Result(true, "OK");
}

Result AudioApplication::validateBank(const ProgramBank&)
{
    return Result(true, "OK");
}
}
