#pragma once

// The product's processor for the tests of views that read it: on the
// default program, mono in and stereo out, prepared; and feeding it audio
// and MIDI the way a host's audio thread does.

#include "app/HostParameters.h"
#include "app/PluginProperties.h"
#include "app/VDKSonavelXQAudioApplication.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <vector>

namespace PyrixTest
{
inline std::unique_ptr<VDKSonavelXQAudioApplication> makeProductProcessor(double rate = 48000.0, int block = 512)
{
    auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
    processor->getProgramBankAggregator().putBank(
        Pyrix::ProgramBank("Default", processor->getDefaultProgram(), &PluginProperties::getInstance()), true);
    processor->applyCurrentProgram();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor->setBusesLayout(layout);
    processor->setRateAndBufferSizeDetails(rate, block);
    processor->prepareToPlay(rate, block);
    return processor;
}

inline void setHostParameter(VDKSonavelXQAudioApplication& processor, int index, float value)
{
    processor.getHostParameter(index)->setValueNotifyingHost(value);
}

// Runs the mono input through the processor in blocks, with the MIDI
// messages (if any) at the start of the first block.
inline void processMono(VDKSonavelXQAudioApplication& processor, const std::vector<float>& input, int block = 512,
                        const juce::MidiBuffer& midi = {})
{
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer messages(midi);
    for (size_t done = 0; done < input.size(); done += static_cast<size_t>(block))
    {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), input.size() - done));
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        buffer.copyFrom(0, 0, input.data() + done, n);
        processor.processBlock(buffer, messages);
        messages.clear();
    }
}

inline std::vector<float> sine(double frequency, double seconds, float amplitude, double rate = 48000.0)
{
    std::vector<float> x(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude *
               static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * frequency * static_cast<double>(i) / rate));
    return x;
}
}
