/*
 * Passes each dispatcher request on to the application and keeps no state beyond the reference to
 * it, so the application must outlive this object. Bank access and the discarding of pending
 * values go straight to the application's members; the rest use its methods.
 */
#include "framework/juce_ext/ApplicationMidiBindingOwner.h"

#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
void ApplicationMidiBindingOwner::routeCommand(const MidiBinding& binding)
{
    owner.triggerMidiCommand(binding);
}

void ApplicationMidiBindingOwner::routeTap(const MidiBinding& binding)
{
    owner.postTap(binding);
}

void ApplicationMidiBindingOwner::setParameterFromMidi(int index, float value)
{
    owner.setParameterFromMidi(index, value);
}

juce::AudioProcessorParameter* ApplicationMidiBindingOwner::getHostParameter(int index) const
{
    return owner.getHostParameter(index);
}

float ApplicationMidiBindingOwner::getStoredParameterValue(int index) const noexcept
{
    return owner.getStoredParameterValue(index);
}

ProgramBankAggregator& ApplicationMidiBindingOwner::getProgramBanks()
{
    return owner.programSelection.getBanks();
}

// Null when no program is current, so callers must check the pointer before using it.
Program* ApplicationMidiBindingOwner::getCurrentProgram()
{
    return owner.getCurrentProgramPointer();
}

void ApplicationMidiBindingOwner::discardPendingParameterValues()
{
    owner.parameterValues.discardPendingValues();
}

void ApplicationMidiBindingOwner::selectProgram(int index, bool force)
{
    owner.selectProgram(index, force);
}
}
