/*
 * Owns the processor and connects it to the audio and MIDI devices through a JUCE player, with
 * this object standing between the device and the player so that it can silence the input.
 * Construction runs in a fixed order: create the processor, open the devices with the stored
 * setup, restore the processor's state, and only then give the processor to the player. The mute
 * setting exists twice, as a Value shared with the user interface and as an atomic flag that the
 * audio thread reads; valueChanged carries it from the first to the second. Destruction detaches
 * the processor first and the device callbacks last.
 */
#include "standalone/StandalonePluginHolder.h"

#include "app/VDKSonavelXQAudioApplication.h"
#include "standalone/FilterStateText.h"

#include <algorithm>
#include <climits>

// ---- Construction and the processor ---------------------------------------------------

StandalonePluginHolder::StandalonePluginHolder(juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                               const juce::String& preferredDefaultDeviceName,
                                               const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                               const juce::Array<ChannelConfig>& channels)
    : settings(settingsToUse, takeOwnershipOfSettings), player(false), channelConfiguration(channels),
      shouldMuteInput(juce::var(true))
{
    // The layouts in ascending order of inputs, then outputs: the first is
    // the smallest, and it decides what is asked of the device.
    if (channelConfiguration.size() > 1)
    {
        // Layouts of (2 in, 2 out), (1, 2) and (1, 1) become (1, 1), (1, 2), (2, 2), so index 0,
        // which the rest of the code reads, is the 1 in, 1 out layout.
        std::stable_sort(channelConfiguration.begin(), channelConfiguration.end(),
                         [](const ChannelConfig& a, const ChannelConfig& b) {
                             return a.numIns != b.numIns ? a.numIns < b.numIns : a.numOuts < b.numOuts;
                         });
    }
    shouldMuteInput.addListener(this);

    // Needed before the devices start, since the processor's main buses give the channel counts
    // when no layouts were passed in.
    createPluginInstance();

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup>(*preferredSetupOptions);

    // Audio input is always asked for; this platform has no run-time
    // permission for it.
    startAudioAndRestoreState(true, preferredDefaultDeviceName);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // Processing stops before the processor goes; the device setup and the
    // mute flag are stored before the devices close.
    destroyPluginInstance();

    if (settings != nullptr)
    {
        // Taken while the device manager still has its setup.
        const std::unique_ptr<juce::XmlElement> state = deviceManager.createStateXml();
        settings->setValue("audioSetup", state.get());
        settings->setValue("shouldMuteInput", static_cast<bool>(shouldMuteInput.getValue()));
    }

    // The callbacks come off here, while the player and the silent buffer they use still exist.
    deviceManager.removeMidiInputDeviceCallback(juce::String(), &player);
    deviceManager.removeAudioCallback(this);
    shouldMuteInput.removeListener(this);
}

void StandalonePluginHolder::createPluginInstance()
{
    // The wrapper type is read by the AudioProcessor constructor, so it has to be set around this
    // one creation and put back afterwards.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    // Leaves the holder without a processor. The code that uses it later tests for null, and the
    // devices still open.
    if (created == nullptr)
        return;

    // The player must not hold a processor that the next assignment may delete.
    player.setProcessor(nullptr);
    processor = std::move(created);
    processor->disableNonMainBuses();
    // Provisional values, so that the processor has a valid rate and block size before a device is
    // open; the player prepares it with the device's own once one runs.
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    int inputs = 0;
    int outputs = 0;
    if (!channelConfiguration.isEmpty())
    {
        inputs = channelConfiguration[0].numIns;
        outputs = channelConfiguration[0].numOuts;
    }
    else
    {
        inputs = processor->getMainBusNumInputChannels();
        outputs = processor->getMainBusNumOutputChannels();
    }
    // A loop needs both directions: 2 in and 2 out counts as one, 0 in and 2 out does not. The
    // result decides whether the mute controls and the bar are offered at all.
    processorHasPotentialFeedbackLoop = inputs > 0 && outputs > 0;
}

void StandalonePluginHolder::destroyPluginInstance()
{
    // The player is told first, so that the audio thread no longer calls the processor when it is
    // deleted.
    player.setProcessor(nullptr);
    processor.reset();
}

// ---- Devices and the stored state ------------------------------------------------------

void StandalonePluginHolder::startAudioAndRestoreState(bool enableAudioInput,
                                                       const juce::String& preferredDefaultDeviceName)
{
    // Registered before a device is opened. The player has no processor yet, so callbacks that
    // arrive during the restore below do not touch it.
    deviceManager.addAudioCallback(this);
    deviceManager.addMidiInputDeviceCallback(juce::String(), &player);

    restoreDeviceSetup(enableAudioInput, preferredDefaultDeviceName, options.get());

    // The state goes through the processor's own restore, which checks and
    // clamps it exactly as it does a host's state. A text that is not a
    // state (see FilterStateText) restores nothing.
    if (settings != nullptr && processor != nullptr)
    {
        juce::MemoryBlock data;
        // Runs before the player gets the processor, so no audio block is processed with a
        // half-restored state.
        if (FilterStateText::decode(settings->getValue("filterState"), data) && data.getSize() > 0)
            processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
    }

    // The last step: from here on the audio thread may call the processor. A null processor is
    // allowed and leaves the player idle.
    player.setProcessor(processor.get());
}

void StandalonePluginHolder::restoreDeviceSetup(bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        savedState = settings->getXmlValue("audioSetup");
        // With nothing stored the input starts muted, the same default as in the constructor.
        shouldMuteInput.setValue(settings->getBoolValue("shouldMuteInput", true));
    }
    // Value listeners are called later, from the message loop, so the flag is set directly here;
    // otherwise the device opened below could run its first blocks with the old mute setting.
    muteInputForAudio.store(static_cast<bool>(shouldMuteInput.getValue()), std::memory_order_relaxed);

    int inputs = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    // A given layout overrides the processor's buses. With neither a layout nor a processor, no
    // channels are asked for.
    if (!channelConfiguration.isEmpty())
    {
        inputs = channelConfiguration[0].numIns;
        outputs = channelConfiguration[0].numOuts;
    }

    // A device that cannot be opened falls back to the default one; the
    // error text is not shown (the settings dialog shows what is open).
    deviceManager.initialise(enableAudioInput ? inputs : 0, outputs, savedState.get(), true, preferredDefaultDeviceName,
                             preferredSetupOptions);
}

void StandalonePluginHolder::valueChanged(juce::Value& value)
{
    // Relaxed order is enough because the flag stands alone: no other data is handed to the audio
    // thread with it.
    muteInputForAudio.store(static_cast<bool>(value.getValue()), std::memory_order_relaxed);
}

// ---- Device callbacks (audio device thread) ----------------------------------------------

void StandalonePluginHolder::audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                                              int numInputChannels, float* const* outputChannelData,
                                                              int numOutputChannels, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInputForAudio.load(std::memory_order_relaxed))
    {
        // A device that delivers more channels or samples than it announced
        // gets no input at all rather than a read past the silent buffer.
        if (numInputChannels > emptyBuffer.getNumChannels() || numSamples > emptyBuffer.getNumSamples())
        {
            player.audioDeviceIOCallbackWithContext(nullptr, 0, outputChannelData, numOutputChannels, numSamples,
                                                    context);
            return;
        }
        emptyBuffer.clear();
        // Only the local pointer changes; the device's own input is neither read nor written while
        // muted.
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
    }
    player.audioDeviceIOCallbackWithContext(inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                            numSamples, context);
}

void StandalonePluginHolder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    // Sized by the number of active channels, not by the highest index: with channels 0 and 2
    // active it has 2 channels. Allocating here keeps allocation out of the audio callback.
    emptyBuffer.setSize(device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();
    player.audioDeviceAboutToStart(device);
    player.setMidiOutput(nullptr);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    // The player stops before the buffer whose pointers it was given is emptied.
    player.audioDeviceStopped();
    emptyBuffer.setSize(0, 0);
}

void StandalonePluginHolder::audioDeviceError(const juce::String&)
{}

// ---- Settings dialog ------------------------------------------------------------------------

juce::Array<int> StandalonePluginHolder::getSettingsDialogChannelLimits() const
{
    // The minimum starts at the largest int so that the first count always replaces it. A layout
    // of 1 in and 2 out with a processor whose default buses are 2 in and 2 out gives {1, 2, 2,
    // 2}.
    int minNumInputs = INT_MAX;
    int maxNumInputs = 0;
    int minNumOutputs = INT_MAX;
    int maxNumOutputs = 0;
    auto fold = [](int count, int& minimum, int& maximum) {
        minimum = std::min(minimum, count);
        maximum = std::max(maximum, count);
    };
    if (!channelConfiguration.isEmpty())
    {
        fold(channelConfiguration[0].numIns, minNumInputs, maxNumInputs);
        fold(channelConfiguration[0].numOuts, minNumOutputs, maxNumOutputs);
    }
    if (processor != nullptr)
    {
        if (auto* bus = processor->getBus(true, 0))
            fold(bus->getDefaultLayout().size(), minNumInputs, maxNumInputs);
        if (auto* bus = processor->getBus(false, 0))
            fold(bus->getDefaultLayout().size(), minNumOutputs, maxNumOutputs);
    }
    // When nothing was folded in for a direction, its minimum is still INT_MAX and its maximum 0;
    // this brings the minimum down to 0.
    minNumInputs = std::min(minNumInputs, maxNumInputs);
    minNumOutputs = std::min(minNumOutputs, maxNumOutputs);
    return {minNumInputs, maxNumInputs, minNumOutputs, maxNumOutputs};
}

void StandalonePluginHolder::openAudioSettingsDialog()
{
    const juce::Array<int> limits = getSettingsDialogChannelLimits();
    // The limits arrive as minimum and maximum inputs, then minimum and maximum outputs. The
    // component keeps a reference to this holder, so the holder has to outlive the dialog.
    auto* content = new SettingsComponent(*this, deviceManager, limits[0], limits[1], limits[2], limits[3]);
    content->setSize(500, 550);

    juce::DialogWindow::LaunchOptions o;
    o.content.setOwned(content);
    o.dialogTitle = juce::translate("Audio/MIDI Settings");
    o.dialogBackgroundColour = content->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    o.componentToCentreAround = nullptr;
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    // Returns at once; the dialog owns the content and deletes it when it closes.
    o.launchAsync();
}

// ---- SettingsComponent --------------------------------------------------------------------------

StandalonePluginHolder::SettingsComponent::SettingsComponent(StandalonePluginHolder& pluginHolder,
                                                             juce::AudioDeviceManager& deviceManagerToUse,
                                                             int minAudioInputChannels, int maxAudioInputChannels,
                                                             int minAudioOutputChannels, int maxAudioOutputChannels)
    : owner(pluginHolder),
      deviceSelector(deviceManagerToUse, minAudioInputChannels, maxAudioInputChannels, minAudioOutputChannels,
                     maxAudioOutputChannels, pluginHolder.processor != nullptr && pluginHolder.processor->acceptsMidi(),
                     pluginHolder.processor != nullptr && pluginHolder.processor->producesMidi(), false, false),
      shouldMuteLabel("Feedback Loop:", "Feedback Loop:"), shouldMuteButton("Mute audio input")
{
    setOpaque(true);
    shouldMuteButton.setClickingTogglesState(true);
    // The button shares the holder's value instead of copying it, so it opens in the present
    // state, and a click reaches the audio flag and the window's bar through their listeners.
    shouldMuteButton.getToggleStateValue().referTo(owner.shouldMuteInput);

    addAndMakeVisible(deviceSelector);
    // Without a possible loop the toggle and its label are not added as children and so do not
    // appear; resized tests the same flag.
    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible(shouldMuteButton);
        addAndMakeVisible(shouldMuteLabel);
        shouldMuteLabel.attachToComponent(&shouldMuteButton, true);
    }
}

void StandalonePluginHolder::SettingsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    juce::Rectangle<int> r = getLocalBounds();
    if (owner.processorHasPotentialFeedbackLoop)
    {
        const int itemHeight = deviceSelector.getItemHeight();
        const juce::Rectangle<int> top = r.removeFromTop(std::min(itemHeight, r.getHeight()));
        const int gap = itemHeight >> 1;
        // The label hangs to the left of the button, in the 35 percent left free there. At a width
        // of 500 and an item height of 24 the button is at (175, 12) and 300 x 24 in size; it ends
        // at 36, where the selector starts after 24 rows and a gap of 12.
        shouldMuteButton.setBounds(static_cast<int>(static_cast<float>(top.getWidth()) * 0.35f), gap,
                                   static_cast<int>(static_cast<float>(top.getWidth()) * 0.6f), itemHeight);
        r.removeFromTop(std::min(gap, r.getHeight()));
    }
    deviceSelector.setBounds(r);
}
