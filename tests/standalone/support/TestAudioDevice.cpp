/*
 * Plays the part of sound hardware without any thread or clock of its own. open() settles which
 * channels are active, start() attaches a callback, and render() passes it one block and returns
 * what it wrote. close() goes through stop(), so the callback hears of the end before the device
 * counts as closed. render() sizes its buffers by the active channels, so a device that was not
 * opened renders none.
 */
#include "support/TestAudioDevice.h"

namespace StandaloneTest
{
TestAudioDevice* TestAudioDevice::lastOpened = nullptr;

TestAudioDevice::TestAudioDevice(double rate, int blockSize, int inputs, int outputs)
    : juce::AudioIODevice("Test Device", "Test"), sampleRate(rate), bufferSize(blockSize), numInputs(inputs),
      numOutputs(outputs)
{}

TestAudioDevice::~TestAudioDevice()
{
    close();
    // Devices can overlap: if B was opened after A, deleting A must leave the pointer on B.
    if (lastOpened == this)
        lastOpened = nullptr;
}

juce::StringArray TestAudioDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < numOutputs; ++i)
        names.add("Out " + juce::String(i + 1));
    return names;
}

juce::StringArray TestAudioDevice::getInputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < numInputs; ++i)
        names.add("In " + juce::String(i + 1));
    return names;
}

juce::String TestAudioDevice::open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                   double, int)
{
    activeInputs = inputChannels;
    // Clears the bits beyond the device's channels. With 2 inputs and bits 0 to 255 requested, 254
    // bits from bit 2 on are cleared; an empty request has highest bit -1, and the max turns the
    // negative count into 0.
    activeInputs.setRange(numInputs, std::max(0, activeInputs.getHighestBit() + 1 - numInputs), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange(numOutputs, std::max(0, activeOutputs.getHighestBit() + 1 - numOutputs), false);
    opened = true;
    lastOpened = this;
    return {};
}

void TestAudioDevice::close()
{
    stop();
    opened = false;
}

void TestAudioDevice::start(juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr || current != nullptr)
        return;
    // Told before it is attached, so isPlaying() is still false during this call.
    callback->audioDeviceAboutToStart(this);
    current = callback;
}

void TestAudioDevice::stop()
{
    if (auto* previous = current)
    {
        // Detached first, so a stop() from inside audioDeviceStopped() finds nothing left to stop.
        current = nullptr;
        previous->audioDeviceStopped();
    }
}

std::vector<std::vector<float>> TestAudioDevice::render(const std::vector<std::vector<float>>& input)
{
    const int inputs = activeInputs.countNumberOfSetBits();
    const int outputs = activeOutputs.countNumberOfSetBits();
    std::vector<std::vector<float>> in(static_cast<size_t>(inputs),
                                       std::vector<float>(static_cast<size_t>(bufferSize)));
    // Missing channels and the rest of short ones stay silent, and surplus is dropped: 100 samples
    // in a block of 512 leave 412 zeros.
    for (size_t c = 0; c < in.size() && c < input.size(); ++c)
        std::copy(input[c].begin(), input[c].begin() + std::min<size_t>(input[c].size(), in[c].size()), in[c].begin());
    std::vector<std::vector<float>> out(static_cast<size_t>(outputs),
                                        std::vector<float>(static_cast<size_t>(bufferSize)));
    std::vector<const float*> inPointers;
    for (auto& c : in)
        inPointers.push_back(c.data());
    std::vector<float*> outPointers;
    for (auto& c : out)
        outPointers.push_back(c.data());
    // With no callback attached the result is a block of silence.
    if (current != nullptr)
        current->audioDeviceIOCallbackWithContext(inPointers.data(), inputs, outPointers.data(), outputs, bufferSize,
                                                  {});
    return out;
}

TestAudioDeviceType::TestAudioDeviceType(double rate, int blockSize, int inputs, int outputs)
    : juce::AudioIODeviceType("Test"), sampleRate(rate), bufferSize(blockSize), numInputs(inputs), numOutputs(outputs)
{}

juce::AudioIODevice* TestAudioDeviceType::createDevice(const juce::String&, const juce::String&)
{
    return new TestAudioDevice(sampleRate, bufferSize, numInputs, numOutputs);
}
}
