#pragma once

// The smallest processor JUCE accepts: it only holds parameters. Header only,
// for the tests of the classes that work on a processor's host parameters.

#include <juce_audio_processors/juce_audio_processors.h>

namespace PyrixTest
{
class BareProcessor : public juce::AudioProcessor
{
public:
    BareProcessor() : juce::AudioProcessor(BusesProperties()) {}
    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};
}
