/*
 * Gives tests an audio device type whose devices have a rate, block size and channel counts fixed
 * at construction. The type's createDevice() copies its own four values into a new device, which
 * then goes through open(), start(), render() and stop(). Because code under test may create the
 * device itself, the test can find it through a static pointer.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace StandaloneTest
{
// A device the test drives itself: one block per render() call, on the
// test's thread, with the rate, block size and channel counts the test
// chose. Its type ("Test") offers one device, "Test Device".
class TestAudioDevice : public juce::AudioIODevice
{
public:
    TestAudioDevice(double rate, int blockSize, int inputs, int outputs);
    ~TestAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return {sampleRate}; }
    juce::Array<int> getAvailableBufferSizes() override { return {bufferSize}; }
    int getDefaultBufferSize() override { return bufferSize; }
    // The rate and block size passed here are ignored; the getters go on reporting the
    // constructor's values.
    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double rate,
                      int blockSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return current != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // One block: input (one vector per active input channel) in, the
    // output channels' samples out.
    std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& input);

    // Set by open() and reset when that device is destroyed, but not by close(): it can point to a
    // closed device. It owns nothing.
    static TestAudioDevice* lastOpened;

private:
    double sampleRate;
    int bufferSize;
    int numInputs;
    int numOutputs;
    bool opened = false;
    // The masks after open() has cut them to the existing channels.
    juce::BigInteger activeInputs, activeOutputs;
    // Not owned; it must stay valid until stop(). Null means not playing, even while the device is
    // open.
    juce::AudioIODeviceCallback* current = nullptr;
};

class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    TestAudioDeviceType(double rate, int blockSize, int inputs, int outputs);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"Test Device"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    // Any device counts as the single entry, index 0; null gives -1 for none.
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    // One device serves both directions, so createDevice() can ignore both names.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

private:
    double sampleRate;
    int bufferSize;
    int numInputs;
    int numOutputs;
};
}
