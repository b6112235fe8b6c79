/*
 * Feeds impulses and noise through a processor and checks that its EditorConnection reports the
 * levels the chain measured and that its tuner commands reach the audio. The level and tuner tests
 * share a stereo set-up with the amplifier, pedal and cabinets off, so a threshold on the output
 * judges the connection and not the tone stages. The last test plays nothing: it turns a time into
 * a host parameter value through the connection's range and reads it back from the delay.
 */
#include "app/EditorConnection.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "support/AppTestSupport.h"
#include "support/Peak.h"

#include <gtest/gtest.h>

#include <vector>

using AppTest::Processor;
using Signal = std::vector<std::vector<float>>;

namespace
{
class EditorConnectionTest : public ::testing::Test
{
protected:
    // As a fixture member it is built before the test body and outlives the processors the body
    // creates.
    juce::ScopedJuceInitialiser_GUI juce;
};

// Stereo throughout, without the amplifier and the cabinets: each channel's
// level reaches its meters unchanged but for the gains.
std::unique_ptr<Processor> makeStereoProcessor()
{
    auto processor = AppTest::makeProcessor(2, 2);
    processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant("Stereo"));
    for (int index : {HostParameters::ampStatus, HostParameters::odStatus, HostParameters::cabStatus})
        AppTest::setParameter(*processor, index, 0.0f);
    return processor;
}

// One impulse per channel, of different heights.
Signal impulses(float left, float right)
{
    // Different heights and positions make swapped or summed channels show up as a wrong reading.
    Signal in(2, std::vector<float>(480, 0.0f));
    in[0][10] = left;
    in[1][20] = right;
    return in;
}
}

TEST_F(EditorConnectionTest, ReadingsAreThoseOfTheChannelTheyName)
{
    auto processor = makeStereoProcessor();
    EditorConnection& connection = processor->getEditorConnection();
    AppTest::run(*processor, impulses(0.25f, 0.5f), {480});

    for (int channel : {0, 1})
    {
        SCOPED_TRACE(channel);
        // Exact equality is meant: no block runs between the two reads, so both must see the same
        // meter state.
        EXPECT_EQ(connection.getInputLevel(channel), processor->getChain().getInputMeter(channel).getLevel());
        EXPECT_EQ(connection.getOutputLevel(channel), processor->getChain().getOutputMeter(channel).getLevel());
    }
    // The right impulse is the higher one.
    EXPECT_GT(connection.getInputLevel(1), connection.getInputLevel(0));
    EXPECT_GT(connection.getInputLevel(0), 0.0f);
    // Only the sum is checked, so this line alone doesn't show that both outputs carry signal.
    EXPECT_GT(connection.getOutputLevel(0) + connection.getOutputLevel(1), 0.0f);

    // The held peak: the left input before the input gain, until reset.
    EXPECT_EQ(connection.getHeldInputPeak(), 0.25f);
    AppTest::run(*processor, impulses(0.125f, 0.0f), {480});
    EXPECT_EQ(connection.getHeldInputPeak(), 0.25f);
    connection.resetHeldInputPeak();
    EXPECT_EQ(connection.getHeldInputPeak(), 0.0f);
    AppTest::run(*processor, impulses(0.125f, 0.0f), {480});
    // 0.125 is below the earlier 0.25, so it can be held only because the reset cleared the old
    // peak.
    EXPECT_EQ(connection.getHeldInputPeak(), 0.125f);
}

TEST_F(EditorConnectionTest, TunerCommandsSwitchTheTunerAndMuteTheOutputOnlyWhileItRuns)
{
    struct Case
    {
        bool running;
        bool muted;
        bool silent;
    };
    // Silence is expected only in the last row, where both flags are set; a mute without a running
    // tuner must pass the signal.
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "running " << c.running << ", muted " << c.muted);
        // A new processor for each row keeps tuner state from leaking into the next.
        auto processor = makeStereoProcessor();
        EditorConnection& connection = processor->getEditorConnection();
        connection.setTunerRunning(c.running);
        connection.setTunerMuted(c.muted);
        EXPECT_EQ(connection.isTunerRunning(), c.running);
        const Signal out =
            AppTest::run(*processor, {AppTest::noise(4800, 0.5f, 1), AppTest::noise(4800, 0.5f, 2)}, {480});
        if (c.silent)
            EXPECT_LT(PyrixTest::peak(out[0]), 1e-4f);
        else
            EXPECT_GT(PyrixTest::peak(out[0]), 0.1f);
    }

    // A running, muted tuner switched off passes the signal again.
    auto processor = makeStereoProcessor();
    EditorConnection& connection = processor->getEditorConnection();
    connection.setTunerRunning(true);
    connection.setTunerMuted(true);
    // The mute flag stays set here, so stopping the tuner must be enough to bring the signal back.
    connection.setTunerRunning(false);
    EXPECT_FALSE(connection.isTunerRunning());
    EXPECT_GT(PyrixTest::peak(
                  AppTest::run(*processor, {AppTest::noise(480, 0.5f, 3), AppTest::noise(480, 0.5f, 4)}, {480})[0]),
              0.1f);
}

TEST_F(EditorConnectionTest, TheDelayTimeRangeIsTheDelaysOneToTwoThousandMilliseconds)
{
    auto processor = AppTest::makeProcessor(2, 2);
    const Pyrix::ParameterRange range = processor->getEditorConnection().getDelayTimeRange();
    EXPECT_FLOAT_EQ(range.start, 1.0f);
    EXPECT_FLOAT_EQ(range.end, 2000.0f);
    // The pedal's millisecond field writes through this range: 350 ms lands
    // on the delay as 350 ms.
    AppTest::setParameter(*processor, HostParameters::delayTime, (350.0f - range.start) / (range.end - range.start));
    // The normalised value is 349 / 1999, about 0.1746; a mapping that left out the start of 1
    // would give about 349.2 ms and fail the tolerance.
    EXPECT_NEAR(processor->getChain().getPreDelay(0).getPlainValue(1), 350.0f, 0.01f);
}
