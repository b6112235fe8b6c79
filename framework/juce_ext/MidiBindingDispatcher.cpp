/*
 * Routes MIDI messages two ways: into learning new bindings, and through existing bindings to
 * parameters, preset commands and tap tempo. On the audio thread dispatch hands bound parameter
 * values straight to the owner, while commands and taps pass through the owner's roads and wait as
 * jobs until runJobs acts on them on the message thread. Learning runs beside this: feedLearn
 * posts events to the handler, and handlePendingLearnWork lets it digest them later. Preset
 * bindings move between the handler and the current program's metadata. Until setHandler has
 * supplied a handler, messages and learn requests are ignored.
 */
#include "framework/juce_ext/MidiBindingDispatcher.h"

#include "framework/ProgramBank.h"
#include "framework/TapTempoDetector.h"

#include <algorithm>
#include <utility>

namespace Pyrix::juce_ext
{
namespace
{
// Members of the "Preset - User selected" data; looked up on the audio
// thread, so they are made once, before audio runs (the constructor).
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

// Programs and banks named "Default" are skipped by the preset steps and
// stand for the user preset and bank in a user selection.
bool isDefaultName(const String& name)
{
    // The comparison ignores case, so a program named "default" or "DEFAULT" counts as well.
    static const String defaultName("Default");
    return name.equalsCaseInsensitive(defaultName);
}
}

MidiBindingDispatcher::MidiBindingDispatcher(Owner& owner_) : owner(owner_)
{
    // Called for their side effect: the results are dropped, but both static texts now exist, so
    // the lookups in postCommand do not have to construct them.
    userSelectedBankMember();
    userSelectedPresetMember();
}

MidiBindingDispatcher::~MidiBindingDispatcher()
{
    // Runs while the handler still exists; the unique_ptr member deletes it only after this body
    // has finished.
    detachHandler();
}

// ---- The learn handler ----------------------------------------------------------

void MidiBindingDispatcher::detachHandler()
{
    // Undoes what setHandler registered but leaves the handler owned, so the caller decides
    // whether it is replaced or destroyed next. There is nothing to undo before the first
    // setHandler.
    if (handler == nullptr)
        return;
    handler->setPendingWorkCallback(nullptr);
    handler->removeListener(handlerListener);
}

void MidiBindingDispatcher::setHandler(MidiLearnHandler* newHandler, MidiBindingChangeListener* listener)
{
    if (newHandler == nullptr)
        return;
    // Handing in the handler already held must not reach reset, which would delete the very object
    // being installed. In that case only the registration below is done again.
    if (newHandler != handler.get())
    {
        // The old handler must let go of its listener before reset deletes it.
        detachHandler();
        handler.reset(newHandler);
    }
    handlerListener = listener;
    // No wake-up callback is wanted, because handlePendingLearnWork polls the handler instead.
    handler->setPendingWorkCallback(nullptr);
    handler->addListener(listener);
}

void MidiBindingDispatcher::handlePendingLearnWork()
{
    if (handler != nullptr && handler->hasPendingWork())
        handler->handlePendingWork();
}

void MidiBindingDispatcher::startLearning(int scope, int target, float minimum, float maximum, const Variant& data,
                                          bool tap, const MidiLearnHandler::MessageKey* replace)
{
    if (handler == nullptr)
        return;
    // The binding starts with its target and range but with no message kind or number, since the
    // message to bind is not known yet.
    handler->beginLearning(
        MidiBinding(scope, target, MidiBinding::noKind, MidiBinding::noNumber, minimum, maximum, data, tap), replace);
}

void MidiBindingDispatcher::startLearning(const MidiLearnRequest& request)
{
    // A request with another scope is dropped before the handler is touched.
    if (request.scope != 0 && request.scope != 1)
        return;
    const MidiLearnTarget& target = request.target;
    startLearning(request.scope, target.target, target.minimum, target.maximum, target.data, target.tap, nullptr);
}

void MidiBindingDispatcher::stopLearning()
{
    if (handler != nullptr)
        handler->stopLearning();
}

void MidiBindingDispatcher::loadProgramBindings()
{
    if (handler == nullptr)
        return;
    // Three cases follow. Without the key the handler's preset bindings stay as they are; with the
    // key but a null value they are cleared; with any other value they are loaded from it.
    const Program* program = owner.getCurrentProgram();
    const String& key = handler->getProgramBindingsKey();
    if (program == nullptr || !program->hasMetadata(key))
        return;
    const Variant bindings = program->getMetadata(key);
    if (bindings.isNull())
        handler->clearProgramBindings();
    else
        handler->loadProgramBindings(bindings);
}

void MidiBindingDispatcher::storeProgramBindings(MidiLearnHandler* changed)
{
    // Only the handler held here may write to the program; a call made for another handler must
    // not overwrite the current program's bindings.
    if (changed == nullptr || changed != handler.get())
        return;
    if (Program* program = owner.getCurrentProgram())
        changed->storeProgramBindings(*program);
}

// ---- Audio thread ---------------------------------------------------------------

void MidiBindingDispatcher::feedLearn(const juce::MidiMessage& message, bool stopAfterThis)
{
    if (handler == nullptr)
        return;
    MidiLearnHandler::LearnEvent event;
    if (message.isController())
    {
        event.kind = MidiBinding::controlChange;
        event.number = static_cast<uint8_t>(message.getControllerNumber());
        // Scales the 7-bit controller value to 0..1: 127 gives 1.0 and 64 gives about 0.504.
        event.value = static_cast<float>(message.getControllerValue()) / 127.0f;
        event.channel = message.getChannel();
    }
    else if (message.isProgramChange())
    {
        // A program change has no value of its own, so only the kind and the number are filled in.
        event.kind = MidiBinding::programChange;
        event.number = static_cast<uint8_t>(message.getProgramChangeNumber());
    }
    else
    {
        return;
    }
    // Learned on the message thread, where the tables change and the global
    // bindings file is saved.
    handler->postLearnEvent(event, stopAfterThis);
}

void MidiBindingDispatcher::dispatch(const juce::MidiMessage& message)
{
    if (handler == nullptr)
        return;
    // Stays in scope until dispatch returns, because the loops below read the bindings through it.
    const MidiLearnHandler::AudioThreadReader bindings(*handler);

    if (message.isController())
    {
        const auto number = static_cast<uint8_t>(message.getControllerNumber());
        const float d = std::clamp(static_cast<float>(message.getControllerValue()) / 127.0f, 0.0f, 1.0f);
        if (!bindings.hasControlChangeBindings(number))
            return;
        for (const MidiBinding& binding : bindings.getControlChangeBindings(number))
        {
            // The command test comes first, then the tap test, and only what remains is treated as
            // a parameter. Its value is interpolated across the range: with 0.2 to 0.6, controller
            // value 64 gives about 0.40. A minimum above the maximum reverses the control, so 1 to
            // 0 turns value 127 into 0.
            if (binding.isCommand())
                owner.routeCommand(binding);
            else if (binding.tap)
                owner.routeTap(binding);
            else if (owner.getHostParameter(binding.target) != nullptr)
                owner.setParameterFromMidi(binding.target, binding.minimum + (binding.maximum - binding.minimum) * d);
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
                owner.routeCommand(binding);
            }
            else if (binding.tap)
            {
                owner.routeTap(binding);
            }
            else if (owner.getHostParameter(binding.target) != nullptr)
            {
                // Sorting the ends makes a reversed range toggle in the same way as a normal one.
                const float lo = std::min(binding.minimum, binding.maximum);
                const float hi = std::max(binding.minimum, binding.maximum);
                // The lock-free record, not the program: the message thread
                // may be replacing or deleting programs meanwhile.
                const float current = owner.getStoredParameterValue(binding.target);
                // Anything below the upper end goes up first. With 0.2 to 0.8, a current value of
                // 0.5 becomes 0.8, and the next program change finds 0.8 and sets 0.2.
                owner.setParameterFromMidi(binding.target, current >= hi ? lo : hi);
            }
        }
    }
}

void MidiBindingDispatcher::postCommand(const MidiBinding& binding)
{
    Job job;
    job.command = binding.target;
    if (binding.target == MidiBinding::presetUserSelected && binding.data.isObject())
    {
        // Only the two texts are kept (shared, not copied), so no copy of
        // the data's tree is made here.
        const auto& members = binding.data.getObject();
        const Variant& bankText = members.getValue(userSelectedBankMember());
        const Variant& programText = members.getValue(userSelectedPresetMember());
        // Both texts are taken or neither; null names make runCommand ignore the job.
        if (bankText.isString() && programText.isString())
        {
            job.bankName = bankText.getString();
            job.programName = programText.getString();
        }
    }
    // A full queue drops the new job (counted by the queue): waiting or
    // growing it is not possible on the audio thread.
    jobs.tryPush(std::move(job));
}

// The time of the tap travels with the job because the job runs later, on a message-thread tick.
// Taking the time there would add the waiting time to the measured interval.
void MidiBindingDispatcher::postTap(const MidiBinding& binding, std::int64_t timeMs)
{
    Job job;
    job.tap = true;
    job.target = binding.target;
    job.minimum = binding.minimum;
    job.maximum = binding.maximum;
    job.timeMs = timeMs;
    jobs.tryPush(std::move(job));
}

// ---- Message thread ---------------------------------------------------------------

void MidiBindingDispatcher::runJobs()
{
    // At most one queue's worth per call, so producers that keep posting
    // cannot hold the message thread here; the rest runs at the next one.
    Job job;
    for (int i = 0; i < jobCapacity; ++i)
    {
        if (!jobs.tryPop(job))
            return;
        if (job.tap)
            runTap(job.timeMs, job.minimum, job.maximum, job.target);
        else
            runCommand(job.command, job.bankName, job.programName);
        // Empties the reused record, so this job's texts are released here and cannot carry over
        // into the next one.
        job = Job();
    }
}

void MidiBindingDispatcher::runCommand(int command, const String& bankText, const String& programText)
{
    ProgramBankAggregator& banks = owner.getProgramBanks();
    // Without a current bank no command has anything to act on, and stepProgram relies on this
    // check when it asks for the current bank.
    if (banks.getCurrentBankIndex() < 0)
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
            // Bank and program are both looked up before anything changes, so an unknown name
            // leaves the current program and its unsaved edits alone.
            const int bankIndex = banks.indexOfBank(bankName);
            if (bankIndex == -1)
                return;
            String programName = programText;
            if (isDefaultName(programName))
                programName = ProgramBank::userProgramName();
            const int programIndex = banks.getBank(bankIndex).indexOfProgram(programName);
            if (programIndex == -1)
                return;
            // Must come before the bank changes, since getCurrentProgram follows the current bank
            // and would then return a different program.
            if (Program* current = owner.getCurrentProgram())
                current->revertToDefaults(true);
            // Values still waiting belong to the program being left; a later flush would otherwise
            // write them into the newly selected one.
            owner.discardPendingParameterValues();
            banks.setCurrentBankIndex(bankIndex);
            // Forced, because unlike stepProgram this path does not check whether the chosen
            // program is already the current one.
            owner.selectProgram(programIndex, true);
            break;
        }
        default:
            break;
    }
}

void MidiBindingDispatcher::stepProgram(int direction)
{
    ProgramBank& bank = owner.getProgramBanks().getCurrentBank();
    const int count = bank.getNumPrograms();
    const int current = bank.getCurrentProgramIndex();
    // A single program leaves nowhere to step, and an index outside the bank gives no place to
    // start from.
    if (count <= 1 || current < 0 || current >= count)
        return;
    // Adding count keeps the remainder from going negative when stepping back from the first
    // program: with 5 programs, index 0 and direction -1 give 4, while index 4 and direction 1
    // give 0.
    auto step = [count, direction](int index) { return (index + direction + count) % count; };

    int candidate = step(current);
    // Counts the candidates looked at. The one numbered count is the current program again, so the
    // search ends after one full round. With 3 programs, current 0 and program 1 named "Default",
    // it moves on to 2 and stops there.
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
    // The same order as for a user selection: revert the old program, drop its waiting values,
    // then select.
    if (Program* program = owner.getCurrentProgram())
        program->revertToDefaults(true);
    owner.discardPendingParameterValues();
    owner.selectProgram(candidate, false);
}

void MidiBindingDispatcher::runTap(std::int64_t timeMs, float minimum, float maximum, int target)
{
    // One detector for every tap binding of every instance.
    static TapTempoDetector detector(3, 3000, 2.0, 960.0);
    // A tap for which the detector returns false leaves the parameter as it is.
    if (!detector.tap(timeMs))
        return;
    const auto interval = static_cast<float>(detector.getIntervalMs());
    // The interval's place within the binding's range, held to 0..1, becomes the normalised value.
    // The range is therefore in milliseconds here: with 100 to 1100, an interval of 600 gives 0.5
    // and one of 2000 gives 1.
    float value = 0.0f;
    if (maximum == minimum)
        value = interval >= maximum ? 1.0f : 0.0f; // an empty span: no division by zero
    else if (interval > maximum)
        value = 1.0f;
    else if (interval < minimum)
        value = 0.0f;
    else
        value = (interval - minimum) / (maximum - minimum);
    if (auto* parameter = owner.getHostParameter(target))
        parameter->setValueNotifyingHost(value);
}
}
