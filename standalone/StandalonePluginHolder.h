#pragma once

#include "standalone/ChannelConfig.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The standalone program's device host: creates the product's processor and
// owns it, owns the audio device manager and the processor player, feeds
// device audio and MIDI through the player to the processor, replaces the
// input by silence while input is muted, keeps the device setup, the mute
// flag and the plug-in state in the settings, and opens the audio and MIDI
// settings dialog.
//
// Threads: everything runs on the message thread except the device
// callbacks, which JUCE's audio device thread makes; they read the mute flag
// from an atomic that follows the mute value, and take no lock of their own.
class StandalonePluginHolder : private juce::AudioIODeviceCallback, private juce::Value::Listener
{
public:
    // The settings dialog's content: the device selector with a
    // "Mute audio input" toggle on top.
    class SettingsComponent : public juce::Component
    {
    public:
        SettingsComponent(StandalonePluginHolder& owner, juce::AudioDeviceManager& deviceManager,
                          int minAudioInputChannels, int maxAudioInputChannels, int minAudioOutputChannels,
                          int maxAudioOutputChannels);

        void paint(juce::Graphics& g) override;
        void resized() override;

        juce::AudioDeviceSelectorComponent& getDeviceSelector() { return deviceSelector; }
        juce::ToggleButton& getMuteToggle() { return shouldMuteButton; }
        juce::Label& getMuteLabel() { return shouldMuteLabel; }

    private:
        StandalonePluginHolder& owner;
        juce::AudioDeviceSelectorComponent deviceSelector;
        juce::Label shouldMuteLabel;
        juce::ToggleButton shouldMuteButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsComponent)
    };

    // settingsToUse may be null (nothing is then read or stored);
    // preferredSetupOptions may be null.
    StandalonePluginHolder(juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings = false,
                           const juce::String& preferredDefaultDeviceName = juce::String(),
                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                           const juce::Array<ChannelConfig>& channels = juce::Array<ChannelConfig>());
    ~StandalonePluginHolder() override;

    virtual void createPluginInstance();
    virtual void destroyPluginInstance();

    void startAudioAndRestoreState(bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void restoreDeviceSetup(bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    // Opens the "Audio/MIDI Settings" dialog and returns at once.
    void openAudioSettingsDialog();
    // The minimum and maximum input and output channel counts the dialog
    // offers.
    juce::Array<int> getSettingsDialogChannelLimits() const;

    juce::PropertySet* getSettings() const noexcept { return settings.get(); }
    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }
    const juce::Array<ChannelConfig>& getChannelConfigurations() const noexcept { return channelConfiguration; }
    bool hasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }
    // A bool: true while the device input is replaced by silence.
    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }
    bool isInputMutedForAudio() const noexcept { return muteInputForAudio.load(std::memory_order_relaxed); }

private:
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError(const juce::String& errorMessage) override;
    void valueChanged(juce::Value& value) override;

    juce::OptionalScopedPointer<juce::PropertySet> settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<ChannelConfig> channelConfiguration;
    bool processorHasPotentialFeedbackLoop = true;
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> options;
    std::atomic<bool> muteInputForAudio{true};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginHolder)
};
