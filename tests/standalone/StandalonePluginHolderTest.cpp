// The device holder without a window: with no sound device at all, and
// with a device the test drives block by block (support/TestAudioDevice).
#include "standalone/FilterStateText.h"
#include "standalone/StandalonePluginHolder.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/TestAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/StandaloneTestSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
using StandaloneTest::TestAudioDevice;
using StandaloneTest::TestAudioDeviceType;

using StandaloneTest::programChannels;
using StandaloneTest::settingsIn;

class StandalonePluginHolderTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    // Switches the holder's device manager to the test's device, which
    // starts it (the holder's device-start callback runs).
    static TestAudioDevice& useTestDevice(StandalonePluginHolder& holder, double rate = 48000.0, int block = 128)
    {
        auto& manager = holder.getDeviceManager();
        manager.addAudioDeviceType(std::make_unique<TestAudioDeviceType>(rate, block, 1, 1));
        manager.setCurrentAudioDeviceType("Test", true);
        auto* device = TestAudioDevice::lastOpened;
        EXPECT_NE(device, nullptr);
        EXPECT_TRUE(device->isPlaying());
        return *device;
    }

    // The output level of blocks of a 220 Hz sine at -10 dBFS, after the
    // chain has settled.
    static double outputLevel(TestAudioDevice& device, int block = 128)
    {
        double phase = 0.0;
        double sum = 0.0;
        int counted = 0;
        for (int b = 0; b < 200; ++b)
        {
            std::vector<float> input(static_cast<size_t>(block));
            for (auto& s : input)
            {
                s = static_cast<float>(0.316 * std::sin(phase));
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0;
            }
            const auto out = device.render({input});
            if (b < 100 || out.empty())
                continue;
            for (float s : out[0])
            {
                sum += static_cast<double>(s) * s;
                ++counted;
            }
        }
        return counted > 0 ? std::sqrt(sum / counted) : 0.0;
    }

    static juce::String stateText(juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        return juce::String::fromUTF8(static_cast<const char*>(state.getData()), static_cast<int>(state.getSize()));
    }

    // "Output Level" is the host's parameter 71, named "Output".
    static float outputLevelParameter(juce::AudioProcessor& processor)
    {
        const auto& parameters = processor.getParameters();
        if (parameters.size() <= 71 || parameters[71]->getName(100) != "Output")
        {
            ADD_FAILURE() << "no parameter Output at 71";
            return -1.0f;
        }
        return parameters[71]->getValue();
    }
};
}

TEST_F(StandalonePluginHolderTest, WithoutASoundDeviceItStartsMutedAt44100And512AndTheDialogListsWhatExists)
{
    auto settings = settingsIn("no_device");
    StandalonePluginHolder holder(settings.get(), false, {}, nullptr, programChannels);

    ASSERT_NE(holder.getProcessor(), nullptr);
    EXPECT_TRUE(static_cast<bool>(holder.getMuteInputValue().getValue()));
    EXPECT_TRUE(holder.isInputMutedForAudio());
    EXPECT_TRUE(holder.hasPotentialFeedbackLoop());
    // Sorted: {1, 1} first, which decides what is asked of the device.
    ASSERT_EQ(holder.getChannelConfigurations().size(), 3);
    EXPECT_EQ(holder.getChannelConfigurations()[0].numIns, 1);
    EXPECT_EQ(holder.getChannelConfigurations()[0].numOuts, 1);
    EXPECT_EQ(holder.getChannelConfigurations()[2].numIns, 2);
    EXPECT_DOUBLE_EQ(holder.getProcessor()->getSampleRate(), 44100.0);
    EXPECT_EQ(holder.getProcessor()->getBlockSize(), 512);

    // 1 to 2 inputs and outputs; MIDI inputs listed, no MIDI output; the
    // mute row on top at the selector's item height.
    EXPECT_EQ(holder.getSettingsDialogChannelLimits(), juce::Array<int>({1, 2, 1, 2}));
    StandalonePluginHolder::SettingsComponent dialog(holder, holder.getDeviceManager(), 1, 2, 1, 2);
    dialog.setSize(500, 550);
    const int itemHeight = dialog.getDeviceSelector().getItemHeight();
    EXPECT_EQ(dialog.getMuteToggle().getBounds(), juce::Rectangle<int>(175, itemHeight / 2, 300, itemHeight));
    EXPECT_EQ(dialog.getDeviceSelector().getY(), itemHeight + itemHeight / 2);
    EXPECT_EQ(dialog.getMuteLabel().getText(), "Feedback Loop:");
    EXPECT_EQ(dialog.getMuteLabel().getAttachedComponent(), &dialog.getMuteToggle());
    EXPECT_TRUE(dialog.getMuteToggle().getToggleState());
    // The toggle and the mute value follow each other.
    dialog.getMuteToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(static_cast<bool>(holder.getMuteInputValue().getValue()));
}

TEST_F(StandalonePluginHolderTest, MutedInputReachesTheProcessorAsSilenceAndUnmutedAsTheDeviceGaveIt)
{
    auto settings = settingsIn("mute");
    StandalonePluginHolder holder(settings.get(), false, {}, nullptr, programChannels);
    TestAudioDevice& device = useTestDevice(holder, 48000.0, 128);
    // Prepared for the device's own rate and block size.
    EXPECT_DOUBLE_EQ(holder.getProcessor()->getSampleRate(), 48000.0);
    EXPECT_EQ(holder.getProcessor()->getBlockSize(), 128);

    const double muted = outputLevel(device);
    holder.getMuteInputValue().setValue(false);
    // The audio side follows the value once its change message is out.
    PyrixTest::runMessageLoop(50);
    EXPECT_FALSE(holder.isInputMutedForAudio());
    const double open = outputLevel(device);
    EXPECT_LT(muted, 1e-6);
    EXPECT_GT(open, 1e-3);

    holder.getMuteInputValue().setValue(true);
    PyrixTest::runMessageLoop(50);
    EXPECT_TRUE(holder.isInputMutedForAudio());
    EXPECT_LT(outputLevel(device), 1e-6);
}

TEST_F(StandalonePluginHolderTest, TheDeviceSetupAndTheMuteFlagAreStoredAtTheEndAndReadAtTheNextStart)
{
    auto settings = settingsIn("keys");
    {
        StandalonePluginHolder holder(settings.get(), false, {}, nullptr, programChannels);
        useTestDevice(holder);
        holder.getMuteInputValue().setValue(false);
    }
    // "audioSetup": JUCE's device-setup XML, kept by the file as an element
    // and given back on one line without a header.
    const std::unique_ptr<juce::XmlElement> setup = settings->getXmlValue("audioSetup");
    ASSERT_NE(setup, nullptr) << settings->getValue("audioSetup");
    EXPECT_TRUE(setup->hasTagName("DEVICESETUP"));
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "Test");
    EXPECT_FALSE(settings->getValue("audioSetup").contains("<?xml"));
    EXPECT_EQ(settings->getValue("shouldMuteInput"), "0");
    EXPECT_FALSE(settings->containsKey("filterState"));

    // Saved and read again from the file: the next start takes the flag
    // (the "Test" type is not there at start, so the default device opens).
    ASSERT_TRUE(settings->save());
    auto reread =
        std::make_unique<juce::PropertiesFile>(settings->getFile(), StandalonePluginWrapper::settingsFileOptions());
    EXPECT_EQ(reread->getValue("shouldMuteInput"), "0");
    {
        StandalonePluginHolder holder(reread.get(), false, {}, nullptr, programChannels);
        EXPECT_FALSE(static_cast<bool>(holder.getMuteInputValue().getValue()));
        EXPECT_FALSE(holder.isInputMutedForAudio());
        TestAudioDevice& device = useTestDevice(holder);
        EXPECT_GT(outputLevel(device), 1e-3);
        holder.getMuteInputValue().setValue(true);
    }
    EXPECT_EQ(reread->getValue("shouldMuteInput"), "1");
}

TEST_F(StandalonePluginHolderTest, WithoutSettingsNothingIsReadOrStoredAndInputStaysMuted)
{
    StandalonePluginHolder holder(nullptr, false, {}, nullptr, programChannels);
    EXPECT_EQ(holder.getSettings(), nullptr);
    EXPECT_TRUE(static_cast<bool>(holder.getMuteInputValue().getValue()));
}

TEST_F(StandalonePluginHolderTest, ASavedStateIsRestoredThroughTheProcessorsOwnChecksExactlyAsAHostStateIs)
{
    // A state with one value far out of its range, as a damaged or hostile
    // file could hold it.
    std::unique_ptr<juce::AudioProcessor> source(createPluginFilter());
    const std::string text = stateText(*source).toStdString();
    const std::string outOfRange =
        std::regex_replace(text, std::regex("\"Output Level\"\\s*:\\s*[-+0-9.eE]+"), "\"Output Level\": 7.5");
    ASSERT_NE(outOfRange, text);
    juce::MemoryBlock bytes(outOfRange.c_str(), outOfRange.size() + 1);

    std::unique_ptr<juce::AudioProcessor> host(createPluginFilter());
    host->setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));

    auto settings = settingsIn("state");
    settings->setValue("filterState", bytes.toBase64Encoding());
    StandalonePluginHolder holder(settings.get(), false, {}, nullptr, programChannels);

    EXPECT_FLOAT_EQ(outputLevelParameter(*holder.getProcessor()), 1.0f);
    EXPECT_EQ(stateText(*holder.getProcessor()), stateText(*host));
}

TEST_F(StandalonePluginHolderTest, AFilterStateThatIsNoStateRestoresNothingAndNeverAllocatesWhatItClaims)
{
    std::unique_ptr<juce::AudioProcessor> fresh(createPluginFilter());
    const juce::String defaults = stateText(*fresh);
    // Texts JUCE's own decoder would take at their word: a negative or huge
    // byte count, a count the characters do not fill, no dot, no bytes.
    for (const char* text :
         {"0.", "-1.", "4000000000.", "99999999999999999999.", "8.AAAA", "no dot at all", "5.h$llo", ""})
    {
        SCOPED_TRACE(text);
        auto settings = settingsIn("bad_state");
        settings->setValue("filterState", text);
        StandalonePluginHolder holder(settings.get(), false, {}, nullptr, programChannels);
        EXPECT_EQ(stateText(*holder.getProcessor()), defaults);
    }
}

namespace
{
struct DecodeCase
{
    const char* text;
    bool decodes;
    size_t bytes;
    bool restorable;
};
}

TEST(FilterStateText, DecodesOnlyTextsWhoseCountAndCharactersAgree)
{
    juce::MemoryBlock state("{\"a\":1}", 8);
    const juce::String valid = state.toBase64Encoding();
    juce::MemoryBlock noState("hello", 5);
    const juce::String garbage = noState.toBase64Encoding();
    const std::vector<std::pair<juce::String, DecodeCase>> cases{
        {valid, {"a state", true, 8, true}},
        {garbage, {"bytes that are no state", true, 5, false}},
        {"0.", {"no bytes", true, 0, true}},
        {valid.dropLastCharacters(1), {"a character short", false, 0, false}},
        {valid + "A", {"a character too many", false, 0, false}},
        {"-1.", {"a negative count", false, 0, false}},
        {"17000000.", {"a count beyond the largest state", false, 0, false}},
        {"nodot", {"no dot", false, 0, false}},
        {"8.{\"a\":1}", {"characters outside the alphabet", false, 0, false}},
    };
    for (const auto& [text, c] : cases)
    {
        SCOPED_TRACE(c.text);
        juce::MemoryBlock decoded;
        EXPECT_EQ(FilterStateText::decode(text, decoded), c.decodes);
        EXPECT_EQ(decoded.getSize(), c.bytes);
        EXPECT_EQ(FilterStateText::isRestorable(text), c.restorable);
    }
    juce::MemoryBlock decoded;
    ASSERT_TRUE(FilterStateText::decode(valid, decoded));
    EXPECT_EQ(decoded, state);
}
