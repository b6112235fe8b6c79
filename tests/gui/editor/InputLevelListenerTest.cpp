#include "gui/editor/InputLevelListenerComponent.h"

#include "app/MetadataKeys.h"
#include "support/MessageLoop.h"
#include "support/ProductProcessor.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace PyrixTest;

namespace
{
double inputLevel(VDKSonavelXQAudioApplication& processor)
{
    const auto& value = processor.getSessionMetadata(MetadataKeys::inputLevel);
    return value.isInt() ? value.getInt() : value.getDouble();
}

class InputLevelListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useGeneratedArchives();
        processor = makeProductProcessor();
        assistant = std::make_unique<InputLevelListenerComponent>(processor.get(), processor->getEditorConnection());
        assistant->setVisible(true);
    }

    // Plays a tone whose first-channel peak is the given level.
    void play(float peak) { processMono(*processor, sine(220.0, 0.1, peak)); }

    void pick(int pickupType)
    {
        assistant->pickupTypeBox.setSelectedId(pickupType, juce::sendNotificationAsync);
        runMessageLoop(30);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;
    std::unique_ptr<InputLevelListenerComponent> assistant;
};
}

TEST_F(InputLevelListenerTest, ThePeakPlayedSetsTheLevelThatPutsItOnThePickupsTarget)
{
    struct Case
    {
        int pickupType;
        float peak;
        double level;
        const char* label; // at the refresh after
    };
    // Target after the input gain: k x 2 x 10^(-6/20) of full scale.
    const Case cases[] = {{2, 0.5f, 0.5009, "0.0 dB"}, {2, 1.0f, 0.25, "-6.0 dB"}, {1, 1.0f, 0.0, "-12.0 dB"},
                          {2, 0.01f, 1.0, "12.0 dB"},  {3, 0.25f, 1.0, "12.0 dB"}, {1, 0.25f, 0.5009, "0.0 dB"},
                          {3, 0.5f, 0.7517, "6.0 dB"}, {2, 0.2f, 0.8325, "8.0 dB"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pickupType);
        SCOPED_TRACE(c.peak);
        if (assistant->getPickupType() != c.pickupType)
            pick(c.pickupType);
        assistant->restartMeasurement();
        EXPECT_NEAR(InputLevelListenerComponent::levelForPeak(c.peak, c.pickupType), c.level, 1e-4);

        play(c.peak);
        assistant->refreshFromProcessor();
        EXPECT_NEAR(inputLevel(*processor), c.level, 2e-4);
        EXPECT_NEAR(processor->getChain().getInputGain(),
                    VDKSonavelXQAudioApplication::inputGainFor(static_cast<float>(inputLevel(*processor))), 1e-6);
        assistant->refreshFromProcessor();
        EXPECT_EQ(assistant->levelLabel.getText(), c.label);
        EXPECT_NEAR(assistant->levelKnob.getValue(), c.level, 2e-4);
    }
}

TEST_F(InputLevelListenerTest, OnlyALouderPeakLowersTheLevelUntilThePickupTypeChanges)
{
    play(0.25f);
    assistant->refreshFromProcessor();
    const double first = inputLevel(*processor);
    EXPECT_NEAR(first, InputLevelListenerComponent::levelForPeak(0.25f, 2), 2e-4);

    play(0.1f); // quieter: the held peak stays, nothing changes
    assistant->refreshFromProcessor();
    EXPECT_DOUBLE_EQ(inputLevel(*processor), first);

    play(0.8f); // louder: a lower level
    assistant->refreshFromProcessor();
    EXPECT_NEAR(inputLevel(*processor), InputLevelListenerComponent::levelForPeak(0.8f, 2), 2e-4);
    EXPECT_LT(inputLevel(*processor), first);

    // Choosing the selected item again restarts nothing.
    pick(2);
    EXPECT_NEAR(assistant->getPeakSeen(), 0.8f, 1e-3);
    EXPECT_NEAR(processor->getChain().getInputPeakHolder().getPeak(), 0.8f, 1e-3);

    // Another pickup type restarts: a quieter peak counts again.
    pick(1);
    EXPECT_EQ(assistant->getPickupType(), 1);
    EXPECT_EQ(assistant->getPeakSeen(), 0.0f);
    EXPECT_EQ(processor->getChain().getInputPeakHolder().getPeak(), 0.0f);
    play(0.1f);
    assistant->refreshFromProcessor();
    EXPECT_NEAR(inputLevel(*processor), InputLevelListenerComponent::levelForPeak(0.1f, 1), 2e-4);
}

TEST_F(InputLevelListenerTest, AHiddenAssistantMeasuresNothingButActsOnThePeakAtItsFirstRefresh)
{
    assistant->setVisible(false);
    processor->setSessionMetadata(MetadataKeys::inputLevel, Pyrix::Variant(0.5));
    play(1.0f);
    assistant->refreshFromProcessor();
    EXPECT_DOUBLE_EQ(inputLevel(*processor), 0.5);
    EXPECT_NEAR(processor->getChain().getInputPeakHolder().getPeak(), 1.0f, 1e-3) << "the held peak still rises";
    assistant->setVisible(true); // refreshes at once
    EXPECT_NEAR(inputLevel(*processor), 0.25, 2e-4);
}

TEST_F(InputLevelListenerTest, TheFirstRefreshWritesTheLabelAndTheMeterShowsTheInputLevel)
{
    struct Case
    {
        double level;
        const char* label;
    };
    const Case cases[] = {{0.5, "0.0 dB"}, {0.0, "-12.0 dB"}, {1.0, "12.0 dB"}, {0.75, "6.0 dB"}};
    for (const Case& c : cases)
    {
        processor->setSessionMetadata(MetadataKeys::inputLevel, Pyrix::Variant(c.level));
        InputLevelListenerComponent fresh(processor.get(), processor->getEditorConnection());
        EXPECT_EQ(fresh.levelLabel.getText(), "");
        fresh.refreshFromProcessor();
        EXPECT_EQ(fresh.levelLabel.getText(), c.label);
    }

    // Meter: x = reading / 3, drawn at 9x / (8x + 1).
    struct Meter
    {
        float reading;
        float drawn;
    };
    const Meter meters[] = {{0.3f, 0.5f}, {0.75f, 0.75f}, {1.5f, 0.9f}, {0.0f, 0.0f}, {3.0f, 1.0f}, {6.0f, 1.0f}};
    for (const Meter& m : meters)
        EXPECT_NEAR(InputLevelListenerComponent::meterLevelFor(m.reading), m.drawn, 1e-6) << m.reading;
    processor->setSessionMetadata(MetadataKeys::inputLevel, Pyrix::Variant(0.5));
    play(0.3f);
    assistant->refreshFromProcessor();
    const float reading = processor->getChain().getInputMeter(0).getLevel();
    EXPECT_GT(reading, 0.2f);
    EXPECT_NEAR(assistant->levelMeter.getRawLevel(), InputLevelListenerComponent::meterLevelFor(reading), 1e-6);
}

TEST_F(InputLevelListenerTest, LayoutAndChildren)
{
    EXPECT_EQ(assistant->getName(), "InputLevelListenerView");
    EXPECT_EQ(assistant->getWidth(), 798);
    EXPECT_EQ(assistant->getHeight(), 360);
    EXPECT_EQ(assistant->pickupTypeBox.getText(), "Medium Output");
    EXPECT_EQ(assistant->pickupTypeBox.getNumItems(), 3);
    EXPECT_FALSE(assistant->levelKnob.isEnabled());
    EXPECT_EQ(assistant->levelMeter.getBounds(), juce::Rectangle<int>(24, 42, 24, 280));
    EXPECT_EQ(assistant->instructionsLabel.getBounds().getCentre(), juce::Point<int>(532, 200));
    EXPECT_TRUE(assistant->instructionsLabel.getText().startsWith("1. Select your pickup type\n\n2. Set"));
    assistant->setSize(399, 180);
    EXPECT_EQ(assistant->levelMeter.getBounds(), juce::Rectangle<int>(12, 21, 12, 140));
    EXPECT_NEAR(assistant->titleLabel.getFont().getHeight(), 12.0f, 0.01f);
}
