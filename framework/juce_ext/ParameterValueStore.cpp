/*
 * Keeps the latest normalised value of each host parameter in atomics and carries changes made off
 * the message thread over to it. There are two separate paths: storeFromOtherThread leaves values
 * for flushPendingValues to write into the current program, and setAwayFromMessageThread leaves
 * notifications for notifyPendingMidiValues to send to the parameter's listeners.
 * HostParameterListener sits between the JUCE parameters and the application's listener, where it
 * drops echoes and lets the edit filter hold changes back. buildHostParameters has to come first,
 * because the records are sized from the parameters it creates.
 */
#include "framework/juce_ext/ParameterValueStore.h"

#include "framework/juce_ext/HostParameterBuilder.h"

#include <cmath>
#include <utility>

namespace Pyrix::juce_ext
{
ParameterValueStore::ParameterValueStore(juce::AudioProcessor& processor_,
                                         juce::AudioProcessorParameter::Listener& applicationListener_)
    : processor(processor_), applicationListener(applicationListener_)
{}

void ParameterValueStore::buildHostParameters(const Program& prototype, const Program* currentProgram)
{
    // The parameters get the store's own listener, not the application's, so that their
    // notifications can be filtered. They must be built before the records, whose number is the
    // processor's parameter count.
    HostParameterBuilder::build(processor, &hostParameterListener, prototype, currentProgram);
    ensureRecords(currentProgram);
}

juce::AudioProcessorParameter* ParameterValueStore::getHostParameter(int index) const
{
    // getUnchecked makes no range check of its own in release builds, so the test here is what
    // turns a bad index into null.
    const auto& parameters = processor.getParameters();
    return index >= 0 && index < parameters.size() ? parameters.getUnchecked(index) : nullptr;
}

void ParameterValueStore::ensureRecords(const Program* program)
{
    const int count = processor.getParameters().size();
    // A repeated call with no new parameters keeps the existing records along with their values
    // and marks.
    if (numRecords.load(std::memory_order_acquire) >= count || count == 0)
        return;
    // Only grows, and only from set-up code, before any other thread stores
    // values.
    auto values = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(count));
    auto pending = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    auto midi = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(count));
    auto midiPending = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    auto fromMidi = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // The program's value is preferred; a parameter beyond the program's count starts from its
        // own current value.
        float value = 0.0f;
        if (program != nullptr && i < program->getNumParameters())
            value = program->getParameterValue(i);
        else if (auto* parameter = getHostParameter(i))
            value = parameter->getValue();
        values[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
        pending[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
        midi[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
        midiPending[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
        fromMidi[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
    }
    storedValues = std::move(values);
    pendingValues = std::move(pending);
    midiValues = std::move(midi);
    pendingMidiNotifications = std::move(midiPending);
    midiValueFromMidi = std::move(fromMidi);
    // Published last, with release: a thread that acquires this count and finds its index below it
    // also sees the finished arrays.
    numRecords.store(count, std::memory_order_release);
}

float ParameterValueStore::getStoredValue(int index) const noexcept
{
    if (!hasRecord(index))
        return 0.0f;
    return storedValues[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void ParameterValueStore::setStoredValue(int index, float value) noexcept
{
    // Changes only the value that other threads read. No mark is set, so this call alone does not
    // make a flush write to the program.
    if (hasRecord(index))
        storedValues[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
}

void ParameterValueStore::storeOnMessageThread(int index, float value, Program* currentProgram)
{
    // NaN and infinity are dropped before they can reach the record or the program.
    if (!std::isfinite(value))
        return;
    if (hasRecord(index))
    {
        storedValues[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
        // The program gets the new value directly below, so a mark left by an earlier store has no
        // more work to do.
        pendingValues[static_cast<size_t>(index)].store(false, std::memory_order_relaxed);
    }
    if (currentProgram != nullptr && index >= 0 && index < currentProgram->getNumParameters())
        currentProgram->setValue(index, value);
}

void ParameterValueStore::storeFromOtherThread(int index, float value) noexcept
{
    if (!std::isfinite(value) || !hasRecord(index))
        return;
    storedValues[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
    // Set after the value, with release, so that the flush which takes this mark also sees the
    // value stored before it.
    pendingValues[static_cast<size_t>(index)].store(true, std::memory_order_release);
    pendingValuesPosted.store(true, std::memory_order_release);
}

void ParameterValueStore::flushPendingValues(Program* currentProgram)
{
    // Lowered before the scan: a value stored while the loop runs raises it again and is not
    // forgotten.
    pendingValuesPosted.store(false, std::memory_order_release);
    const int records = numRecords.load(std::memory_order_acquire);
    for (int i = 0; i < records; ++i)
    {
        // Takes and clears the mark in one step, so a store arriving just afterwards marks the
        // parameter anew. Several stores between two flushes merge into one: 0.2, 0.5 and then 0.7
        // reach the program as 0.7.
        if (!pendingValues[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel))
            continue;
        if (currentProgram != nullptr && i < currentProgram->getNumParameters())
            currentProgram->setValue(i, storedValues[static_cast<size_t>(i)].load(std::memory_order_relaxed));
    }
}

void ParameterValueStore::discardPendingValues() noexcept
{
    // Only the marks are cleared; the stored values stay readable through getStoredValue.
    const int records = numRecords.load(std::memory_order_acquire);
    for (int i = 0; i < records; ++i)
        pendingValues[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
}

void ParameterValueStore::setFromMidi(int index, float value, bool onMessageThread)
{
    auto* parameter = getHostParameter(index);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    // On the message thread the ordinary JUCE notification will do. It also serves an index
    // without a record, for which the arrays used below have no slot; negative indices were
    // already turned away by the null check.
    if (onMessageThread || index >= numRecords.load(std::memory_order_acquire))
    {
        parameter->setValueNotifyingHost(value);
        return;
    }
    setAwayFromMessageThread(*parameter, index, value, true);
}

void ParameterValueStore::setFromHostOffMessageThread(int index, float value)
{
    auto* parameter = getHostParameter(index);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    // Records exist from the host parameters' building on; without one the
    // value still arrives, notified as usual.
    if (!hasRecord(index))
    {
        parameter->setValueNotifyingHost(value);
        return;
    }
    // Passing false records that the value did not come from MIDI, so the edit filter's
    // midiValueNotified is not called for it later.
    setAwayFromMessageThread(*parameter, index, value, false);
}

void ParameterValueStore::setAwayFromMessageThread(juce::AudioProcessorParameter& parameter, int index, float value,
                                                   bool fromMidi)
{
    // What setValueNotifyingHost does, minus the listener lock: the value,
    // then the application's listener (the processing hears it now).
    parameter.setValue(value);
    // Called directly and not through HostParameterListener, so the edit filter is not asked
    // whether to hold this change.
    applicationListener.parameterValueChanged(index, value);
    // The rest of the listeners hear of it on the message thread.
    const auto i = static_cast<size_t>(index);
    // The value and its origin are written before the mark, and the general flag comes last.
    // notifyPendingMidiValues reads in the opposite order, so once it has taken a mark it finds a
    // value at least as new as that mark.
    midiValues[i].store(value, std::memory_order_relaxed);
    midiValueFromMidi[i].store(fromMidi, std::memory_order_relaxed);
    pendingMidiNotifications[i].store(true, std::memory_order_release);
    midiNotificationsPosted.store(true, std::memory_order_release);
}

void ParameterValueStore::notifyPendingMidiValues()
{
    // The usual way out when nothing was posted. Clearing the flag before the scan means that a
    // value posted during the scan brings about another round.
    if (!midiNotificationsPosted.exchange(false, std::memory_order_acq_rel))
        return;
    const int records = numRecords.load(std::memory_order_acquire);
    // Together with the index set below, this lets HostParameterListener recognise its own echo.
    // The same parameter changed on another thread in the meantime is not taken for one.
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
        const bool fromMidi = midiValueFromMidi[static_cast<size_t>(i)].load(std::memory_order_relaxed);
        // Set only around this one send, which also reaches HostParameterListener. If a listener
        // answers the message for parameter 7 by changing parameter 3, the indices differ and that
        // change goes through.
        notifyingMidiIndex.store(i, std::memory_order_release);
        parameter->sendValueChangedMessageToListeners(value);
        notifyingMidiIndex.store(-1, std::memory_order_release);
        // The filter hears of the value after the listeners have had it, and only when it came
        // from MIDI.
        if (auto* filter = editFilter.load(std::memory_order_acquire); filter != nullptr && fromMidi)
            filter->midiValueNotified(i, value);
    }
    notifyingMidiThread.store(nullptr, std::memory_order_relaxed);
}

void ParameterValueStore::HostParameterListener::parameterValueChanged(int parameterIndex, float newValue)
{
    // The notification of a MIDI value the application's listener has had.
    if (owner.notifyingMidiIndex.load(std::memory_order_acquire) == parameterIndex &&
        owner.notifyingMidiThread.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        return;
    // Asked only after the echo test, so values already delivered are not offered to it again.
    // When holdChange returns true, the change stops here and does not reach the application's
    // listener.
    if (auto* filter = owner.editFilter.load(std::memory_order_acquire);
        filter != nullptr && filter->holdChange(parameterIndex, newValue))
        return;
    owner.applicationListener.parameterValueChanged(parameterIndex, newValue);
}

void ParameterValueStore::HostParameterListener::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    // The application hears of a gesture before the filter does, the reverse of the order used for
    // value changes. Gestures are passed on in any case; the filter cannot hold them back.
    owner.applicationListener.parameterGestureChanged(parameterIndex, gestureIsStarting);
    if (auto* filter = owner.editFilter.load(std::memory_order_acquire))
        filter->gestureChanged(parameterIndex, gestureIsStarting);
}
}
