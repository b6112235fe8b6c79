#pragma once

#include "framework/MidiBinding.h"
#include "framework/Program.h"
#include "framework/ProgramBankAggregator.h"
#include "framework/juce_ext/MidiBindingDispatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Pyrix::juce_ext
{
class AudioApplication;

// What the MIDI dispatcher of an application reaches of it: commands and
// taps through the virtual triggerMidiCommand and postTap, bound values
// through setParameterFromMidi, the programs and banks for commands.
class ApplicationMidiBindingOwner : public MidiBindingDispatcher::Owner
{
public:
    explicit ApplicationMidiBindingOwner(AudioApplication& owner_) : owner(owner_) {}
    void routeCommand(const MidiBinding& binding) override;
    void routeTap(const MidiBinding& binding) override;
    void setParameterFromMidi(int index, float value) override;
    juce::AudioProcessorParameter* getHostParameter(int index) const override;
    float getStoredParameterValue(int index) const noexcept override;
    ProgramBankAggregator& getProgramBanks() override;
    Program* getCurrentProgram() override;
    void discardPendingParameterValues() override;
    void selectProgram(int index, bool force) override;

private:
    AudioApplication& owner;
};
}
