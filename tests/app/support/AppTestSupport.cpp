/*
 * Sets up a plugin processor for tests and feeds audio through it without a host. A processor is
 * first given a default bank and program, then a channel layout, then sample rate and block size,
 * after which it can process. Parameters are set through the host interface, and whole signals are
 * run in blocks of chosen sizes. A scope object makes JUCE believe, for its lifetime, that it runs
 * as a standalone application.
 */
#include "support/AppTestSupport.h"

#include "app/HostParameters.h"
#include "app/PluginProperties.h"
#include "support/Noise.h"

namespace AppTest
{
namespace
{
// JUCE takes a non-null createInstance pointer as the sign of a standalone application. This
// function serves as such a pointer and creates nothing.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
}

std::unique_ptr<Processor> makeProcessor(int inputs, int outputs, double rate, int block)
{
    auto processor = makeProcessorOnDefaultProgram();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add(outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    // The layout comes before prepareToPlay, so that preparation sees the final channel counts.
    // Any count other than 1 is treated as stereo.
    processor->setBusesLayout(layout);
    // prepareToPlay doesn't record these values in the base class itself. A host wrapper normally
    // does so first, and without it getSampleRate and getBlockSize would give old values.
    processor->setRateAndBufferSizeDetails(rate, block);
    processor->prepareToPlay(rate, block);
    return processor;
}

void startOnDefaultProgram(Processor& processor)
{
    // The bank has to be in the list before applyCurrentProgram, which works on the program that
    // is current at that point.
    processor.getProgramBankAggregator().putBank(
        Pyrix::ProgramBank("Default", processor.getDefaultProgram(), &PluginProperties::getInstance()), true);
    processor.applyCurrentProgram();
}

std::unique_ptr<Processor> makeProcessorOnDefaultProgram()
{
    auto processor = std::make_unique<Processor>();
    startOnDefaultProgram(*processor);
    return processor;
}

void setParameter(Processor& processor, int index, float value)
{
    // Takes the normalised value from 0 to 1 and informs listeners, as a change made by the host
    // would.
    processor.getHostParameter(index)->setValueNotifyingHost(value);
}

void switchEverythingOn(Processor& processor)
{
    using namespace HostParameters;
    setParameter(processor, noiseGateThreshold, 0.1f);
    setParameter(processor, stompsStatus, 1.0f);
    setParameter(processor, delayPosition, 1.0f);
    setParameter(processor, delayStatus, 1.0f);
    setParameter(processor, reverbPosition, 1.0f);
    setParameter(processor, reverbStatus, 1.0f);
    setParameter(processor, odStatus, 1.0f);
    setParameter(processor, ampStatus, 1.0f);
    setParameter(processor, cabStatus, 1.0f);
}

std::vector<std::vector<float>> run(Processor& processor, const std::vector<std::vector<float>>& input,
                                    const std::vector<int>& blockSizes)
{
    // The input needs at least one channel, with all channels as long as the first. The block
    // sizes must not be empty, and must be positive for the loop to advance.
    const int channels = static_cast<int>(input.size());
    const int n = static_cast<int>(input[0].size());
    // processBlock works in place, so the buffer needs room for whichever is larger, input or
    // output. The result can therefore have more channels than the input.
    const int width = std::max(channels, processor.getTotalNumOutputChannels());
    std::vector<std::vector<float>> output(static_cast<size_t>(width), std::vector<float>(static_cast<size_t>(n)));
    int largest = 1;
    for (int size : blockSizes)
        largest = std::max(largest, size);
    juce::AudioBuffer<float> buffer(width, largest);
    juce::MidiBuffer midi;
    int position = 0;
    size_t next = 0;
    while (position < n)
    {
        // The sizes are used in turn and start over, with the last block cut to what is left. 1000
        // samples with sizes 256 and 100 run as 256, 100, 256, 100, 256, 32.
        const int size = std::min(blockSizes[next++ % blockSizes.size()], n - position);
        // The last argument keeps the memory allocated for the largest block, so changing sizes
        // causes no new allocation.
        buffer.setSize(width, size, false, false, true);
        // Channels without input would otherwise still hold the output of the previous block.
        buffer.clear();
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + position, size);
        processor.processBlock(buffer, midi);
        for (int c = 0; c < width; ++c)
            std::copy(buffer.getReadPointer(c), buffer.getReadPointer(c) + size,
                      output[static_cast<size_t>(c)].data() + position);
        position += size;
    }
    return output;
}

std::vector<float> noise(int n, float level, unsigned seed)
{
    return PyrixTest::noise(n, level, seed);
}

// Remembers the earlier pointer instead of assuming null, so nested scopes restore correctly when
// they end in reverse order.
StandaloneScope::StandaloneScope() : previous(juce::JUCEApplicationBase::createInstance)
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
}

StandaloneScope::~StandaloneScope()
{
    juce::JUCEApplicationBase::createInstance = previous;
}
}
