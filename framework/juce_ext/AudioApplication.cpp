/*
 * Joins the parts of a plug-in processor and holds the steps that touch several of them. Most
 * calls pass straight to the part concerned, with the current program, the read listener or the
 * thread added where that part needs it. A parameter change enters through parameterValueChanged,
 * is stored and then reaches applyParameterChange; what other threads leave behind is drained by
 * handleMessageThreadWork on a timer tick. applyCurrentProgram runs the other way, from the
 * program out to host parameters, hooks and bindings. The hooks at the end are empty or answer OK
 * until a product overrides them.
 */
#include "framework/juce_ext/AudioApplication.h"

#include <cmath>

#include "framework/ProgramBankFiles.h"
#include "framework/juce_ext/StringConversions.h"

namespace Pyrix::juce_ext
{
// ---- Construction -------------------------------------------------------------

AudioApplication::AudioApplication(const ApplicationDescriptor* descriptor_)
    : descriptor(descriptor_), programSelection(*this, descriptor_)
{}

AudioApplication::~AudioApplication()
{
    // No tick runs after this; commands and taps still queued are dropped
    // with the dispatcher's queue, which also lets go of the learn handler.
    stopMessageThreadWork();
}

void AudioApplication::startMessageThreadWork()
{
    messageThreadWork.start();
}

// Runs twice when a product calls it in its own destructor, as the base's destructor calls it
// again. The early call matters: a tick between the two would run hooks on a product whose members
// are already going.
void AudioApplication::stopMessageThreadWork() noexcept
{
    messageThreadWork.stop();
}

bool AudioApplication::onMessageThread() const noexcept
{
    return messageThreadWork.isMessageThread();
}

// Without a descriptor the name is empty.
const juce::String AudioApplication::getName() const
{
    return descriptor != nullptr ? toJuceString(descriptor->getName()) : juce::String();
}

// ---- Selection ----------------------------------------------------------------

void AudioApplication::selectProgramByName(const String& name, bool force)
{
    programSelection.selectProgramByName(name, force);
}

void AudioApplication::selectProgram(int index, bool force)
{
    programSelection.selectProgram(index, force);
}

void AudioApplication::selectBankByName(const String& name, bool applyProgram)
{
    programSelection.selectBankByName(name, applyProgram);
}

void AudioApplication::selectBank(int index, bool applyProgram)
{
    programSelection.selectBank(index, applyProgram);
}

// ---- Metadata -----------------------------------------------------------------

const Variant& AudioApplication::getProgramMetadata(const String& key)
{
    return metadata.getProgramMetadata(key);
}

// Undo and redo come back through here, so this path must stay free of recording; otherwise
// undoing a change would add a new action to the history it is walking through.
Result AudioApplication::setProgramMetadata(const String& key, const Variant& value)
{
    return metadata.setProgramMetadata(key, value);
}

Result AudioApplication::setProgramMetadataUndoable(const String& key, const Variant& value)
{
    return metadata.setProgramMetadataUndoable(key, value);
}

void AudioApplication::defineSessionMetadata(const String& key, const Variant& defaultValue)
{
    metadata.defineSessionMetadata(key, defaultValue);
}

void AudioApplication::defineRuntimeMetadata(const String& key, const Variant& defaultValue)
{
    metadata.defineRuntimeMetadata(key, defaultValue);
}

const Variant& AudioApplication::getSessionMetadata(const String& key)
{
    return metadata.getSessionMetadata(key);
}

const Variant& AudioApplication::getRuntimeMetadata(const String& key)
{
    return metadata.getRuntimeMetadata(key);
}

Result AudioApplication::setSessionMetadata(const String& key, const Variant& value)
{
    return metadata.setSessionMetadata(key, value);
}

Result AudioApplication::setRuntimeMetadata(const String& key, const Variant& value)
{
    return metadata.setRuntimeMetadata(key, value);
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

// The answer counts the banks visited, not the banks accepted: with three banks of which checkBank
// refuses one, it is still 3. The single results are dropped here, so a product that wants them
// collects them in its own checkBank or validateBank.
int AudioApplication::checkAllBanks()
{
    ProgramBankAggregator& programBanks = programSelection.getBanks();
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
    ProgramBankFiles::loadBankFiles(programSelection.getBanks(), folder, extension, defaultBankName, prototype,
                                    getProgramReadListener());
}

void AudioApplication::loadBanksFromFolders(const File& root, const String& extension, const String& defaultBankName,
                                            const Program& prototype)
{
    ProgramBankFiles::loadBanksFromFolders(programSelection.getBanks(), root, extension, defaultBankName, prototype,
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

// The base knows no events and refuses each one with its name in the message; a product handles
// its own and can pass the rest on to this one.
Result AudioApplication::handleEvent(Event event)
{
    return Result(false, String("Unsupported event") + event.getName());
}

// ---- Applying and storing programs ----------------------------------------------

Program* AudioApplication::getCurrentProgramPointer()
{
    return programSelection.getCurrentProgram();
}

juce::AudioProcessorParameter* AudioApplication::getHostParameter(int index) const
{
    return parameterValues.getHostParameter(index);
}

void AudioApplication::applyCurrentProgram()
{
    // Without a current program nothing at all happens: values still waiting and the undo history
    // stay as they are.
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
    // The thread is asked once and the answer used for both calls, so that a start is matched by
    // its end.
    if (onMessage)
        hostEditFilter.programApplyStarted();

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
        // Stored before the host parameter notifies, so a listener that asks
        // getStoredParameterValue meanwhile gets the new value and not the previous program's.
        parameterValues.setStoredValue(i, value);
        if (auto* parameter = getHostParameter(i))
            parameter->setValueNotifyingHost(value);
        // Called directly, because a program parameter without a host parameter has no listener
        // that would pass its value on to the processing.
        applyParameterChange(i, value);
    }
    // Notifying can leave values waiting again, for example when this runs off the message thread
    // and the listener stores through the lock-free records. Left there, they would be written
    // into the program by the next tick, as if someone had edited it.
    parameterValues.discardPendingValues();

    // 2. Metadata, in table order; refused entries stay in the program
    // unapplied. Taken as a list first, as the hooks may change the program.
    Array<NamedVariant> entries(program->getMetadataEntries().size());
    for (const auto& entry : program->getMetadataEntries())
        entries.add(NamedVariant(entry.key, entry.value.value));
    for (const auto& entry : entries)
    {
        // Validated again although the value is already in the program, since a program can come
        // from a file or a saved state and hold what the product refuses.
        if (validateProgramMetadata(entry.name, entry.value).ok)
            applyProgramMetadata(entry.name, entry.value);
    }

    // 3. The preset MIDI bindings; a program without the key keeps them.
    midiDispatcher.loadProgramBindings();

    // A hook may have selected another program, whose mark is not this call's to set. The check
    // compares pointers only, so it does not touch the applied program if that is no longer the
    // current one.
    if (getCurrentProgramPointer() == applied)
        applied->setModified(wasModified);

    // Ended after the metadata and the bindings, so that host parameters moved by their hooks
    // still count as part of the apply.
    if (onMessage)
        hostEditFilter.programApplyEnded();

    // 4. A fresh undo history.
    undoHandler.clear();
}

void AudioApplication::storeProgramInBank(Program& program)
{
    programSelection.storeProgramInBank(program);
}

// ---- State ------------------------------------------------------------------------

void AudioApplication::getStateInformation(juce::MemoryBlock& destination)
{
    state.getStateInformation(destination);
}

void AudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    state.setStateInformation(data, sizeInBytes);
}

// ---- Audio ------------------------------------------------------------------------

void AudioApplication::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    blockFrame.prepareToPlay(sampleRate, samplesPerBlock);
}

void AudioApplication::releaseResources()
{
    blockFrame.releaseResources();
}

void AudioApplication::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    blockFrame.processBlock(buffer, midi);
}

const AudioApplication::PlayPosition& AudioApplication::getPlayPosition()
{
    return blockFrame.getPlayPosition();
}

// ---- Parameter values across threads ------------------------------------------------

float AudioApplication::getStoredParameterValue(int index) const noexcept
{
    return parameterValues.getStoredValue(index);
}

void AudioApplication::storeParameterValue(int index, float value)
{
    // The current program is looked up on the message thread's branch alone. Elsewhere even
    // reading the pointer could meet a selection in progress, so the other branch passes just the
    // index and the value.
    if (onMessageThread())
        parameterValues.storeOnMessageThread(index, value, getCurrentProgramPointer());
    else
        parameterValues.storeFromOtherThread(index, value);
}

void AudioApplication::flushPendingParameterValues()
{
    // The values go to the program that is current now, which need not be the one that was current
    // when they were stored. That is why applyCurrentProgram discards waiting values before it
    // sets its own.
    parameterValues.flushPendingValues(getCurrentProgramPointer());
}

void AudioApplication::setParameterFromMidi(int index, float value)
{
    parameterValues.setFromMidi(index, value, onMessageThread());
}

void AudioApplication::setHostEditRoute(HostEditRoute* route)
{
    hostEditFilter.setRoute(route);
}

void AudioApplication::setParameterFromHost(int index, float value)
{
    hostEditFilter.setParameterFromHost(index, value);
}

void AudioApplication::handleMessageThreadWork()
{
    // The order counts. Waiting values are written before the jobs run, so a queued command that
    // works on the current program finds them in it, and one that applies another program does not
    // discard them unwritten. The product's requests come last and see the outcome of all the
    // base's work.
    midiDispatcher.handlePendingLearnWork();
    if (parameterValues.hasPendingValues())
        flushPendingParameterValues();
    parameterValues.notifyPendingMidiValues();
    midiDispatcher.runJobs();
    handleMessageThreadRequests();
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

// Global bindings belong to no program, so there is nothing to write back here.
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
    // The time is taken when the tap is posted, not when its job runs. Two taps 500 ms apart keep
    // that distance even if the timer picks them up 10 ms and 40 ms late.
    postTapAt(binding, juce::Time::currentTimeMillis());
}

void AudioApplication::postTapAt(const MidiBinding& binding, std::int64_t timeMs)
{
    midiDispatcher.postTap(binding, timeMs);
}

// ---- Listeners ----------------------------------------------------------------------

void AudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    // A host may send anything; a value that is not a number would end up in
    // the program and then in its bank file, so it is dropped here.
    if (!std::isfinite(newValue))
        return;
    // Stored first, so that the hook finds the new value in getStoredParameterValue. Off the
    // message thread the program itself gets it only on a later tick, so a hook must use the value
    // it is given and not read the program.
    storeParameterValue(parameterIndex, newValue);
    applyParameterChange(parameterIndex, newValue);
}

void AudioApplication::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    // Only the undo history cares about gestures: the start fixes the old value and the end the
    // new one, while the values in between go through parameterValueChanged.
    undoHandler.parameterGestureChanged(parameterIndex, gestureIsStarting);
}

// ---- Base hooks ---------------------------------------------------------------------

void AudioApplication::applyParameterChange(int, float)
{}

// Accepts everything. A product that answers with ok false keeps the entry away from
// applyProgramMetadata, also while a program is being applied.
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

// Runs on each tick, whether or not there was work, so an override should check its flags cheaply
// and return.
void AudioApplication::handleMessageThreadRequests()
{}

// checkProgram ends here, as checkBank does in validateBank; a product puts its rules into these
// two and leaves the public calls as they are.
Result AudioApplication::validateProgram(const Program&)
{
    return Result(true, "OK");
}

Result AudioApplication::validateBank(const ProgramBank&)
{
    return Result(true, "OK");
}
}
