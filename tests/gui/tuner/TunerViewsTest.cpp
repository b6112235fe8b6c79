/*
 * Tests the full and the mini tuner view against a real processor. Most tests follow one path:
 * audio or a session value goes into the processor, the view is refreshed, and its labels, needle
 * or controls are read. The opposite path is tested too, where a control or the reference field
 * writes a session value that must reach the tuner. Views are not updated by the audio itself, so
 * a refresh has to come between a change in the processor and the check.
 */
#include "gui/tuner/TunerComponent.h"
#include "gui/tuner/TunerMiniComponent.h"

#include "app/MetadataKeys.h"
#include "dsp/tuner/GuitarTuner.h"
#include "support/MessageLoop.h"
#include "support/ProductProcessor.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PyrixTest;

namespace
{
// Reads a number stored either as an integer or as a floating-point value, so the checks do not
// depend on which of the two the session holds.
double sessionNumber(VDKSonavelXQAudioApplication& processor, const Pyrix::String& key)
{
    const auto& value = processor.getSessionMetadata(key);
    return value.isInt() ? value.getInt() : value.getDouble();
}

// The deviation in cents the status text names: 0 for "In tune".
int centsInStatus(const juce::String& status)
{
    if (status == "In tune")
        return 0;
    // getIntValue reads the leading digits, so "7 cents flat" gives 7 and is returned as -7, while
    // "7 cents sharp" stays 7.
    const int n = status.getIntValue();
    return status.endsWith(" cents flat") ? -n : n;
}

// Each test gets its own processor with the tuner switched on. Views made in a test hold a pointer
// to that processor; as locals of the test body they are gone before the fixture releases it.
class TunerViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useGeneratedArchives();
        processor = makeProductProcessor();
        // The footer switches the tuner on while a tuner view shows.
        processor->getChain().getTuner().setParameter(Pyrix::GuitarTuner::statusParameter, 1.0f);
    }

    // The refreshes of a second and a half of an open view, while the tone
    // plays: the needle's smoothing settles.
    void playAndRefresh(const std::vector<float>& input, Pyrix::juce_ext::AudioApplicationEditor& view)
    {
        // All the audio is processed before the first refresh, so the refreshes see the tuner's
        // state at the end of the input, not its progress through it.
        processMono(*processor, input);
        for (int i = 0; i < 45; ++i)
            view.refreshFromProcessor();
    }

    // Declared before the processor so that JUCE is initialised before the processor exists and
    // shut down after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;
};
}

TEST_F(TunerViewsTest, TonesThroughTheProcessorShowTheirNoteAndCents)
{
    // A deviation of c cents multiplies the frequency by 2^(c/1200): 110 Hz lowered by 20 cents is
    // about 108.74 Hz, which must still be named A.
    struct Case
    {
        double frequency;
        const char* note;
        int cents;
    };
    // The three tones of the brief in tune, and detuned ones on both sides.
    const Case cases[] = {{110.0, "A", 0},
                          {196.0, "G", 0},
                          {440.0, "A", 0},
                          {110.0 * std::pow(2.0, -20.0 / 1200.0), "A", -20},
                          {196.0 * std::pow(2.0, 15.0 / 1200.0), "G", 15},
                          {440.0 * std::pow(2.0, 35.0 / 1200.0), "A", 35},
                          {329.627557, "E", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        // New views for each case start without the needle position of the previous tone. The
        // processor is shared, so the half second of the new tone also has to displace the old one
        // in the tuner.
        TunerComponent tuner(processor.get(), processor->getEditorConnection());
        TunerMiniComponent mini(processor.get(), processor->getEditorConnection());
        playAndRefresh(sine(c.frequency, 0.5, 0.25f), tuner);
        EXPECT_EQ(tuner.noteLabel.getText(), c.note);
        const juce::String status = tuner.noteLabel.getDescription();
        // The needle reads within a cent of the tone (the scale is linear
        // in Hz across a semitone; the tuner itself reads within half a
        // cent).
        EXPECT_NEAR(centsInStatus(status), c.cents, 1) << status;
        // centsInStatus also gives 0 for a text without a leading number, so the exact words are
        // checked here.
        if (c.cents == 0)
            EXPECT_EQ(status, "In tune");
        // The needle's range of 0 to 1 covers 50 cents on either side of the centre: -20 cents is
        // 0.3 and 35 cents is 0.85. The margin of 0.011 is just over one cent.
        EXPECT_NEAR(tuner.needleMeter.getRawValue(), 0.5 + c.cents / 100.0, 0.011);

        // A shorter tone is enough here, because the tuner has just been fed the same frequency
        // for the full view.
        playAndRefresh(sine(c.frequency, 0.2, 0.25f), mini);
        EXPECT_EQ(mini.noteLabel.getText(), c.note);
        EXPECT_NEAR(mini.needleMeter.getRawValue(), 0.5 + c.cents / 100.0, 0.011);
    }
}

// Goes through the states without a note in turn: before any audio, after a tone has stopped, and
// during noise. The tone in between proves that the label had a note to clear.
TEST_F(TunerViewsTest, SilenceAndNoiseShowNoNote)
{
    TunerComponent tuner(processor.get(), processor->getEditorConnection());
    TunerMiniComponent mini(processor.get(), processor->getEditorConnection());
    tuner.refreshFromProcessor();
    EXPECT_EQ(tuner.noteLabel.getText(), "") << "nothing analysed yet";
    EXPECT_EQ(tuner.noteLabel.getDescription(), "No clear note detected.");
    EXPECT_FLOAT_EQ(tuner.needleMeter.getRawValue(), 0.5f) << "no note: the indicator rests at the centre";

    playAndRefresh(sine(110.0, 0.5, 0.25f), tuner);
    ASSERT_EQ(tuner.noteLabel.getText(), "A");

    // The tone stops: the next windows hold silence.
    playAndRefresh(std::vector<float>(24000, 0.0f), tuner);
    EXPECT_EQ(tuner.noteLabel.getText(), "");
    EXPECT_EQ(tuner.noteLabel.getDescription(), "No clear note detected.");
    EXPECT_FLOAT_EQ(tuner.needleMeter.getRawValue(), 0.5f);
    // This is the mini view's first refresh. It never showed the tone, so a single refresh is
    // enough and no needle movement has to settle.
    mini.refreshFromProcessor();
    EXPECT_EQ(mini.noteLabel.getText(), "");
    EXPECT_FLOAT_EQ(mini.needleMeter.getRawValue(), 0.5f);

    // The fixed seed gives the same noise on every run, so the result cannot vary by chance. The
    // samples lie between -0.3 and 0.3.
    juce::Random random(7);
    std::vector<float> noise(24000);
    for (auto& x : noise)
        x = 0.3f * (2.0f * random.nextFloat() - 1.0f);
    playAndRefresh(noise, tuner);
    EXPECT_EQ(tuner.noteLabel.getText(), "");
}

TEST_F(TunerViewsTest, NoteNamesCountFromA)
{
    const char* const names[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(TunerComponent::getNoteName(i), names[i]);
    // Valid indices are 0 to 11. Index 12 does not wrap round to A; values on either side of the
    // range give "Error".
    EXPECT_EQ(TunerComponent::getNoteName(12), "Error");
    EXPECT_EQ(TunerComponent::getNoteName(-1), "Error");
}

TEST_F(TunerViewsTest, StatusTextFollowsTheNeedle)
{
    struct Case
    {
        double position;
        const char* text;
    };
    // The cents are the distance from 0.5 times 100. Two cents either way, 0.48 and 0.52, still
    // count as in tune. Half a cent rounds away from the centre: 0.525 is 2.5 cents and reads 3
    // sharp, and 0.475 reads 3 flat.
    const Case cases[] = {{0.53, "3 cents sharp"}, {0.52, "In tune"},       {0.48, "In tune"},
                          {0.5, "In tune"},        {0.47, "3 cents flat"},  {0.43, "7 cents flat"},
                          {0.0, "50 cents flat"},  {1.0, "50 cents sharp"}, {0.525, "3 cents sharp"},
                          {0.475, "3 cents flat"}};
    for (const Case& c : cases)
        EXPECT_EQ(TunerComponent::statusText(c.position, true), c.text) << c.position;
    // Without a note the position is ignored, even at the exact centre.
    EXPECT_EQ(TunerComponent::statusText(0.5, false), "No clear note detected.");
}

TEST_F(TunerViewsTest, ReturnInTheReferenceFieldStoresAClampedNumberAndShowsTheTunersReference)
{
    struct Case
    {
        const char* typed;
        double stored;     // "TunerFrequency" afterwards
        const char* shown; // the field at once
        const char* later; // the field after the next refresh
    };
    // Each case starts from 440.
    const Case cases[] = {
        {"1000", 600.0, "600", "600"},  {"50", 200.0, "200", "200"},    {"440.5", 440.5, "440", "440.5"},
        {"  432", 432.0, "432", "432"}, {"4.4e2", 440.0, "440", "440"}, {"440 Hz", 440.0, "440", "440"},
        {"abc", 440.0, "440", "440"},   {"", 440.0, "440", "440"},      {"441 ", 440.0, "440", "440"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The processor outlives the single case, so without this reset the 200 stored by "50"
        // would carry over into the next one.
        processor->setSessionMetadata(MetadataKeys::tunerFrequency, Pyrix::Variant(440.0));
        TunerComponent tuner(processor.get(), processor->getEditorConnection());
        // The false suppresses the change notification, so commitReference alone is responsible
        // for what gets stored.
        tuner.referenceField.setText(c.typed, false);
        tuner.commitReference();
        EXPECT_DOUBLE_EQ(sessionNumber(*processor, MetadataKeys::tunerFrequency), c.stored);
        EXPECT_NEAR(processor->getChain().getTuner().getCalibrationFrequency(), c.stored, 1e-3);
        EXPECT_EQ(tuner.referenceField.getText(), c.shown);
        tuner.refreshFromProcessor();
        EXPECT_EQ(tuner.referenceField.getText(), c.later);
    }
}

TEST_F(TunerViewsTest, MuteAndSensitivityAreSessionValuesBothWays)
{
    TunerComponent tuner(processor.get(), processor->getEditorConnection());
    // A new session starts with the sensitivity at its middle and the mute off; the click below
    // relies on that to switch the mute on.
    EXPECT_DOUBLE_EQ(tuner.sensitivityKnob.getValue(), 0.5);
    EXPECT_FALSE(tuner.muteButton.getToggleState());

    // The controls write the session values, which reach the tuner.
    click(tuner.muteButton, tuner.muteButton.getLocalBounds().getCentre().toFloat(), leftButton);
    EXPECT_TRUE(processor->getSessionMetadata(MetadataKeys::tunerMute).getBool());
    // The synchronous notification runs the knob's handler before setValue returns, so the session
    // value can be checked on the next line without a message loop.
    tuner.sensitivityKnob.setValue(0.8, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(sessionNumber(*processor, MetadataKeys::tunerSensitivity), 0.8);
    EXPECT_NEAR(processor->getChain().getTuner().getPlainValue(Pyrix::GuitarTuner::sensitivityParameter), 680.0f,
                0.01f);

    // Values changed elsewhere (a restored project) show at the next refresh.
    processor->setSessionMetadata(MetadataKeys::tunerMute, Pyrix::Variant(false));
    processor->setSessionMetadata(MetadataKeys::tunerSensitivity, Pyrix::Variant(0.25));
    tuner.refreshFromProcessor();
    EXPECT_FALSE(tuner.muteButton.getToggleState());
    // Knob and button already hold the restored values here; only the knob's label and handler
    // still wait for the message loop.
    EXPECT_DOUBLE_EQ(tuner.sensitivityKnob.getValue(), 0.25);
    // The knob's change reaches its label and handler asynchronously, and
    // writes back the value it was given.
    runMessageLoop(50);
    // The label does not repeat the stored number: with the knob at 0.25 it reads 75 %. The
    // session value must still be 0.25 after the handler has written it back.
    EXPECT_EQ(tuner.sensitivityValueLabel.getText(), "75 %");
    EXPECT_DOUBLE_EQ(sessionNumber(*processor, MetadataKeys::tunerSensitivity), 0.25);
}

TEST_F(TunerViewsTest, LayoutScalesWithTheWidthAndTheMiniTunerTakesNoClicks)
{
    TunerComponent tuner(processor.get(), processor->getEditorConnection());
    EXPECT_EQ(tuner.getName(), "TunerView");
    EXPECT_EQ(tuner.getWidth(), 1000);
    EXPECT_EQ(tuner.getHeight(), 331);
    EXPECT_EQ(tuner.needleMeter.getBounds(), juce::Rectangle<int>(60, 99, 880, 45));
    EXPECT_EQ(tuner.referenceField.getBounds().getCentre(), juce::Point<int>(882, 244));
    // The scale's end values fit whole inside the view, below the meter.
    for (const juce::Label* end : {&tuner.leftScaleLabel, &tuner.rightScaleLabel})
    {
        SCOPED_TRACE(end->getText());
        EXPECT_TRUE(tuner.getLocalBounds().contains(end->getBounds()));
        EXPECT_GE(end->getBounds().getY(), tuner.needleMeter.getBottom());
        // The label must be at least as high as its font and as wide as its text, otherwise the
        // number would be cut off or squeezed.
        EXPECT_GE(static_cast<float>(end->getHeight()), end->getFont().getHeight());
        EXPECT_GE(end->getWidth(), end->getFont().getStringWidth(end->getText()));
    }
    tuner.setSize(500, 165);
    // At half the width the meter's bounds are halved and fractions dropped: y goes from 99 to 49
    // and the height from 45 to 22.
    EXPECT_EQ(tuner.needleMeter.getBounds(), juce::Rectangle<int>(30, 49, 440, 22));
    EXPECT_FLOAT_EQ(tuner.titleLabel.getFont().getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(tuner.noteLabel.getFont().getHeight(), 40.0f) << "not rescaled";
    // The knob is drawn at two thirds of its size around its centre.
    const auto knob = tuner.sensitivityKnob.getBoundsInParent();
    // getBoundsInParent includes the component's transform, so these checks see the knob as drawn.
    // The expected width is 128 x 0.5 x 0.666, about 42.6 pixels.
    EXPECT_NEAR(knob.getCentreX(), 153, 1);
    EXPECT_NEAR(knob.getCentreY(), 122, 1);
    EXPECT_NEAR(knob.getWidth(), 128 * 0.5 * 0.666, 1.5);

    TunerMiniComponent mini(processor.get(), processor->getEditorConnection());
    EXPECT_EQ(mini.getName(), "TunerMiniView");
    EXPECT_EQ(mini.getWidth(), 72);
    EXPECT_EQ(mini.needleMeter.getBounds(), juce::Rectangle<int>(4, 66, 64, 12));
    EXPECT_EQ(mini.noteLabel.getBounds(), juce::Rectangle<int>(4, 25, 64, 54));
    EXPECT_FLOAT_EQ(mini.noteLabel.getFont().getHeight(), 34.0f);
    // Both flags start as true, so the checks can only pass if the view reports false for itself
    // and for its children. Clicks then go to whatever lies behind it.
    bool self = true, children = true;
    mini.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}
