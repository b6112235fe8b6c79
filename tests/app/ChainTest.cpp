/*
 * Runs the whole processing chain on synthetic signals and checks the result against the routing,
 * meters, latency and stored state. Each test builds its own processors, sets them through host
 * parameters or metadata, and feeds noise, impulses or constant signals in chosen block sizes. It
 * then reads both the output and what the chain remembers, such as peak hold and meter levels.
 * Outputs are compared exactly where the same work is done twice, and within 1e-6 where only the
 * block division differs. The usage report and host tempo tests call processBlock directly,
 * because they depend on what one single block does.
 */
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "support/AppTestSupport.h"
#include "support/Peak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using AppTest::Processor;
using Pyrix::Variant;
using Signal = std::vector<std::vector<float>>;

namespace
{
using PyrixTest::peak;

class ChainTest : public ::testing::Test
{
protected:
    // As a fixture member this is built before the test body and destroyed after it, so processors
    // local to a test are gone before JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI juce;
};

// NaN and both infinities fail the check; an empty vector passes.
bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float s) { return std::isfinite(s); });
}

// Largest absolute difference at equal positions. The loop runs over the length of a, so b must
// hold at least as many samples. For {0.1, 0.5} and {0.1, 0.2} the result is 0.3.
float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// A host play head with a tempo that the test sets (none: no position).
class TestPlayHead : public juce::AudioPlayHead
{
public:
    // Plays three kinds of host: no position at all (empty result), a position without a tempo
    // (bpm at 0 or below leaves the field unset), and a position with a tempo.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm(bpm);
        return info;
    }
    bool hasPosition = true;
    double bpm = 100.0;
};

// Keeps a copy of each posted report, so a test can inspect them after processBlock has returned.
class CountingHandler : public Pyrix::online::IPluginProcReportHandler
{
public:
    bool postReport(const Pyrix::online::PluginProcReport& report) noexcept override
    {
        reports.push_back(report);
        return true;
    }
    std::uint32_t nextPluginInstanceId() noexcept override { return next++; }
    std::vector<Pyrix::online::PluginProcReport> reports;
    // The first id handed out is 500. The usage report test looks for this number to tell whether
    // the reporter really took its id from this handler.
    std::uint32_t next = 500;
};

// Leaves a path on which a single impulse stays recognisable, which the peak, image and latency
// tests need.
void bypassAmpAndCabinets(Processor& processor)
{
    AppTest::setParameter(processor, HostParameters::ampStatus, 0.0f);
    AppTest::setParameter(processor, HostParameters::odStatus, 0.0f);
    AppTest::setParameter(processor, HostParameters::cabStatus, 0.0f);
}
}

TEST_F(ChainTest, SilenceInGivesSilenceOutOnEveryRoad)
{
    // Three routings, each with the default settings and with everything on, make six runs. Each
    // has a fresh processor, so no tail from one run can reach the next.
    for (const char* routing : {"Mono", "Mono/Stereo", "Stereo"})
        for (bool everything : {false, true})
        {
            SCOPED_TRACE(routing);
            auto processor = AppTest::makeProcessor(2, 2);
            processor->setProgramMetadata(MetadataKeys::routing, Variant(routing));
            if (everything)
                AppTest::switchEverythingOn(*processor);
            const Signal out = AppTest::run(*processor, Signal(2, std::vector<float>(48000, 0.0f)), {512});
            // The tube stages settle from their operating point with a start
            // transient far below hearing (about -100 dBFS); nothing else.
            EXPECT_LT(peak(out[0]), 1e-4f);
            // 1e-4 is -80 dBFS, which leaves about 20 dB of room above the settling transient.
            EXPECT_LT(peak(out[1]), 1e-4f);
            EXPECT_TRUE(allFinite(out[0]));
        }
}

TEST_F(ChainTest, TheMonoRoadCopiesLeftToRight)
{
    auto processor = AppTest::makeProcessor(2, 2);
    AppTest::switchEverythingOn(*processor);
    // The two inputs differ in content and level. If any of the louder right input were mixed in
    // on one side only, the exact comparison of the outputs would fail.
    const Signal in = {AppTest::noise(9600, 0.3f, 1), AppTest::noise(9600, 0.9f, 2)};
    const Signal out = AppTest::run(*processor, in, {512});
    EXPECT_GT(peak(out[0]), 0.0f);
    EXPECT_EQ(out[0], out[1]);
    // The right input carries noise up to 0.9, yet its meter stays at zero because the mono road
    // does not measure it. The right output meter repeats the left one.
    EXPECT_EQ(processor->getChain().getInputMeter(1).getLevel(), 0.0f);
    EXPECT_EQ(processor->getChain().getOutputMeter(1).getLevel(), processor->getChain().getOutputMeter(0).getLevel());
    EXPECT_GT(processor->getChain().getOutputMeter(0).getLevel(), 0.0f);
}

TEST_F(ChainTest, OneOutputChannelAlwaysTakesTheMonoRoad)
{
    auto processor = AppTest::makeProcessor(1, 1);
    // The program asks for stereo, but with one output channel the request has no effect. The
    // second input meter can still be read and stays at zero.
    processor->setProgramMetadata(MetadataKeys::routing, Variant("Stereo"));
    const Signal out = AppTest::run(*processor, {AppTest::noise(4800, 0.3f, 3)}, {480});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GT(peak(out[0]), 0.0f);
    EXPECT_EQ(processor->getChain().getInputMeter(1).getLevel(), 0.0f);
}

TEST_F(ChainTest, ThePeakHoldIsTakenBeforeTheInputGainAndOnTheLeftOnly)
{
    auto processor = AppTest::makeProcessor(2, 2);
    processor->setProgramMetadata(MetadataKeys::routing, Variant("Stereo"));
    bypassAmpAndCabinets(*processor);
    Signal in(2, std::vector<float>(480, 0.0f));
    // The impulses have different sizes so that the reading identifies its source. A peak taken
    // after the gain of 2 would be 0.5 from the left, and one that included the right channel
    // would be at least 0.5. Only a left-only reading before the gain gives exactly 0.25.
    in[0][10] = 0.25f;
    in[1][20] = 0.5f;
    AppTest::run(*processor, in, {480});
    EXPECT_EQ(processor->getChain().getInputPeakHolder().getPeak(), 0.25f);
    // The meters follow the gained input (x 2 at "InputLevel" 0.5).
    EXPECT_GT(processor->getChain().getInputMeter(0).getLevel(), 0.25f);
    EXPECT_GT(processor->getChain().getInputMeter(1).getLevel(), 0.5f);
    // The right impulse reaches 0.5 x 2 = 1.0 after the gain, so the meter may not show more.
    EXPECT_LE(processor->getChain().getInputMeter(1).getLevel(), 1.0f);
}

TEST_F(ChainTest, TheOutputGainComesLast)
{
    auto processor = AppTest::makeProcessor(2, 2);
    AppTest::switchEverythingOn(*processor);
    // With the last gain at zero, no stage may add sound behind it, so the output must be exactly
    // zero even with everything on. The output meter reads zero too, as it measures after this
    // gain, while the input meter proves that a signal came in.
    AppTest::setParameter(*processor, HostParameters::outputLevel, 0.0f);
    const Signal out = AppTest::run(*processor, {AppTest::noise(9600, 0.5f, 4), AppTest::noise(9600, 0.5f, 5)}, {256});
    EXPECT_EQ(peak(out[0]), 0.0f);
    EXPECT_EQ(processor->getChain().getOutputMeter(0).getLevel(), 0.0f);
    EXPECT_GT(processor->getChain().getInputMeter(0).getLevel(), 0.0f);
}

TEST_F(ChainTest, TheMutedTunerSilencesEverythingBehindIt)
{
    auto processor = AppTest::makeProcessor(2, 2);
    processor->getChain().getTuner().setParameter(0, 1.0f);
    processor->setSessionMetadata(MetadataKeys::tunerMute, Variant(true));
    const Signal out = AppTest::run(*processor, {AppTest::noise(4800, 0.5f, 6), AppTest::noise(4800, 0.5f, 7)}, {480});
    // Only the tube stages' start transient (about -100 dBFS) passes.
    EXPECT_LT(peak(out[0]), 1e-4f);
    // The input meter still moves, so the quiet output comes from the mute and not from a missing
    // input.
    EXPECT_GT(processor->getChain().getInputMeter(0).getLevel(), 0.0f);
}

TEST_F(ChainTest, MonoToStereoTakesItsImageFromThePostAmpDelayOrReverb)
{
    // Only the left input has a click. Whatever appears on the right output was put there by the
    // chain itself.
    Signal in(2, std::vector<float>(48000, 0.0f));
    in[0][0] = 0.5f;
    {
        // Delay after the amplifier: the ping-pong puts the first echo left
        // and the second right, so the channels differ.
        auto processor = AppTest::makeProcessor(2, 2);
        bypassAmpAndCabinets(*processor);
        processor->setProgramMetadata(MetadataKeys::routing, Variant("Mono/Stereo"));
        AppTest::setParameter(*processor, HostParameters::stompsStatus, 1.0f);
        AppTest::setParameter(*processor, HostParameters::delayPosition, 1.0f);
        AppTest::setParameter(*processor, HostParameters::delayStatus, 1.0f);
        AppTest::setParameter(*processor, HostParameters::delayTime, 0.05f);
        const Signal out = AppTest::run(*processor, in, {512});
        EXPECT_GT(maxDifference(out[0], out[1]), 0.01f);
        EXPECT_GT(peak(out[1]), 0.0f);
    }
    {
        // Delay before the amplifier (not called after it): the bypassed
        // post-amp reverb spreads the mono signal to both channels.
        auto processor = AppTest::makeProcessor(2, 2);
        bypassAmpAndCabinets(*processor);
        processor->setProgramMetadata(MetadataKeys::routing, Variant("Mono/Stereo"));
        AppTest::setParameter(*processor, HostParameters::delayPosition, 0.0f);
        AppTest::setParameter(*processor, HostParameters::reverbStatus, 0.0f);
        const Signal out = AppTest::run(*processor, in, {512});
        // Without the delay behind the amplifier nothing separates the channels, so they must
        // match exactly and not just closely.
        EXPECT_EQ(out[0], out[1]);
        EXPECT_GT(peak(out[1]), 0.0f);
    }
}

TEST_F(ChainTest, AnyHostBlockSplitGivesTheSameOutput)
{
    const Signal in = {AppTest::noise(30000, 0.4f, 8), AppTest::noise(30000, 0.4f, 9)};
    for (const char* routing : {"Mono", "Mono/Stereo", "Stereo"})
    {
        SCOPED_TRACE(routing);
        // Declared inside the routing loop, so each routing is compared with its own reference,
        // the run in blocks of 4096.
        Signal reference;
        for (const std::vector<int>& split :
             {std::vector<int>{4096}, std::vector<int>{1}, std::vector<int>{64, 1, 333, 4096, 2, 1000, 17},
              std::vector<int>{4095, 3}})
        {
            // Prepared for 4096, the longest block in any split, so only the division of the
            // signal varies here. Blocks beyond the prepared size have their own test below.
            auto processor = AppTest::makeProcessor(2, 2, 48000.0, 4096);
            processor->setProgramMetadata(MetadataKeys::routing, Variant(routing));
            AppTest::switchEverythingOn(*processor);
            const Signal out = AppTest::run(*processor, in, split);
            if (reference.empty())
            {
                reference = out;
                EXPECT_GT(peak(out[0]), 0.0f);
                continue;
            }
            EXPECT_LE(maxDifference(out[0], reference[0]), 1e-6f);
            EXPECT_LE(maxDifference(out[1], reference[1]), 1e-6f);
        }
    }
}

TEST_F(ChainTest, ABlockLongerThanPreparedRunsInPieces)
{
    const Signal in = {AppTest::noise(8192, 0.4f, 10), AppTest::noise(8192, 0.4f, 11)};
    // This processor then receives blocks sixteen times longer than announced (4096 against 256),
    // while the other one gets blocks of exactly its announced size.
    auto small = AppTest::makeProcessor(2, 2, 48000.0, 256);
    auto large = AppTest::makeProcessor(2, 2, 48000.0, 4096);
    const Signal a = AppTest::run(*small, in, {4096});
    const Signal b = AppTest::run(*large, in, {4096});
    EXPECT_GT(peak(a[0]), 0.0f);
    EXPECT_LE(maxDifference(a[0], b[0]), 1e-6f);
}

TEST_F(ChainTest, AClickArrivesAtTheReportedLatencyAtEveryRate)
{
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 32000.0, 64000.0})
    {
        SCOPED_TRACE(rate);
        auto processor = AppTest::makeProcessor(2, 2, rate, 512);
        // With the amplifier and cabinets off, the click stays the largest sample of the output,
        // so its position can be searched for.
        bypassAmpAndCabinets(*processor);
        Signal in(2, std::vector<float>(4096, 0.0f));
        const int at = 300;
        in[0][at] = 0.5f;
        const Signal out = AppTest::run(*processor, in, {512});
        const auto largest = std::max_element(out[0].begin(), out[0].end(),
                                              [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        const int arrival = static_cast<int>(largest - out[0].begin());
        // The distance between the click at 300 and the largest output sample is the true delay; a
        // host that compensates by the reported number relies on both being equal. The
        // oversampler's latency and factor are printed on failure.
        EXPECT_EQ(arrival - at, processor->getLatencySamples())
            << processor->getChain().getOversampler().getLatency() << " "
            << processor->getChain().getOversampler().getOversamplingFactor();
        EXPECT_EQ(processor->getLatencySamples(), processor->getChainLatency());
        // The amp simulators are told the rate they run at.
        const int factor = processor->getChain().getOversampler().getOversamplingFactor();
        // A power of two shares no bits with the number below it: 4 & 3 is 0, while 6 & 5 is 4.
        EXPECT_EQ(factor & (factor - 1), 0);
        EXPECT_FLOAT_EQ(processor->getChain().getAmpSimulator(0).getSampleRate(), static_cast<float>(rate) * factor);
    }
}

TEST_F(ChainTest, OversamplingFactorsNearFourTimes44100)
{
    // The listed factors fit 176400 / rate, rounded up and limited to 8. For 24000 that is 7.35,
    // giving 8; for 32000 it is 5.51, giving 6; for 11025 it is 16, limited to 8.
    const std::pair<float, int> cases[] = {{22050.0f, 8}, {24000.0f, 8}, {44100.0f, 4},  {48000.0f, 4},
                                           {88200.0f, 2}, {96000.0f, 2}, {176400.0f, 1}, {192000.0f, 1},
                                           {11025.0f, 8}, {32000.0f, 6}, {64000.0f, 3}};
    for (const auto& [rate, factor] : cases)
        EXPECT_EQ(Processor::oversamplingFactorFor(rate), factor) << rate;

    auto processor = AppTest::makeProcessor(2, 2, 32000.0, 512);
    // The oversampler in use runs at a power of two, so the computed 6 for 32000 becomes 4 and the
    // amplifier works at 32000 x 4 = 128000.
    EXPECT_EQ(processor->getChain().getOversampler().getOversamplingFactor(), 4);
    EXPECT_FLOAT_EQ(processor->getChain().getAmpSimulator(1).getSampleRate(), 128000.0f);
    // Preparing the same processor again must pass the new rate on to the amp simulators: 11025 x
    // 8 = 88200.
    processor->prepareToPlay(11025.0, 512);
    EXPECT_FLOAT_EQ(processor->getChain().getAmpSimulator(0).getSampleRate(), 88200.0f);
}

TEST_F(ChainTest, NonFiniteSamplesAreRepairedAndTheProcessorsResetOnce)
{
    for (const char* routing : {"Mono", "Stereo"})
    {
        SCOPED_TRACE(routing);
        auto processor = AppTest::makeProcessor(2, 2);
        processor->setProgramMetadata(MetadataKeys::routing, Variant(routing));
        AppTest::switchEverythingOn(*processor);
        Signal in = {AppTest::noise(512, 0.3f, 12), AppTest::noise(512, 0.3f, 13)};
        // All three kinds of non-finite value arrive within one block, spread over both channels.
        in[0][100] = std::numeric_limits<float>::quiet_NaN();
        in[1][200] = std::numeric_limits<float>::infinity();
        in[0][300] = -std::numeric_limits<float>::infinity();
        const Signal bad = AppTest::run(*processor, in, {512});
        EXPECT_TRUE(allFinite(bad[0]));
        EXPECT_TRUE(allFinite(bad[1]));
        // The rest of the block is ordinary noise, which would leave a peak and a meter level
        // behind. Zeros here show that the reset cleared them.
        EXPECT_EQ(processor->getChain().getInputPeakHolder().getPeak(), 0.0f);
        EXPECT_EQ(processor->getChain().getOutputMeter(0).getLevel(), 0.0f);

        // Runs on the same processor. A bad value left in a filter or delay line would come out
        // again in this clean signal, and the bound of 100 catches a state that has run away while
        // still finite.
        const Signal next =
            AppTest::run(*processor, {AppTest::noise(48000, 0.3f, 14), AppTest::noise(48000, 0.3f, 15)}, {512});
        EXPECT_TRUE(allFinite(next[0]));
        EXPECT_TRUE(allFinite(next[1]));
        EXPECT_GT(peak(next[0]), 0.0f);
        EXPECT_LT(peak(next[0]), 100.0f);
    }
}

TEST_F(ChainTest, HugeFiniteInputStillEndsFinite)
{
    auto processor = AppTest::makeProcessor(2, 2);
    processor->setProgramMetadata(MetadataKeys::routing, Variant("Stereo"));
    // 3.0e38 lies just under the float limit of about 3.4e38, so a gain of 2 already overflows.
    // The infinities therefore arise inside the chain, although the input is finite.
    const Signal out = AppTest::run(*processor, Signal(2, std::vector<float>(1024, 3.0e38f)), {512});
    EXPECT_TRUE(allFinite(out[0]));
    EXPECT_TRUE(allFinite(out[1]));
}

TEST_F(ChainTest, ASavedStateRestoresIntoAFreshProcessorWithIdenticalOutput)
{
    auto original = AppTest::makeProcessor(2, 2);
    AppTest::switchEverythingOn(*original);
    AppTest::setParameter(*original, HostParameters::delayTime, 0.12f);
    AppTest::setParameter(*original, HostParameters::reverbWetLevel, 0.8f);
    AppTest::setParameter(*original, HostParameters::outputLevel, 0.4f);
    AppTest::setParameter(*original, HostParameters::ampModel, 0.3f);
    original->setProgramMetadata(MetadataKeys::routing, Variant("Mono/Stereo"));
    original->setSessionMetadata(MetadataKeys::inputLevel, Variant(0.6));
    juce::MemoryBlock state;
    original->getStateInformation(state);

    auto restored = AppTest::makeProcessor(2, 2);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Routing travels as program metadata and input level as session metadata, so these two checks
    // cover parts of the state that the parameter loop at the end does not.
    EXPECT_EQ(restored->getChain().getRoutingMode(), Processor::MonoStereo);
    EXPECT_FLOAT_EQ(restored->getChain().getInputGain(), original->getChain().getInputGain());

    // Both start from a cleared history.
    original->reset();
    auto fresh = AppTest::makeProcessor(2, 2);
    fresh->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    const Signal in = {AppTest::noise(24000, 0.3f, 16), AppTest::noise(24000, 0.3f, 17)};
    const Signal a = AppTest::run(*restored, in, {512});
    const Signal b = AppTest::run(*fresh, in, {512});
    EXPECT_GT(peak(a[0]), 0.0f);
    // Two processors loaded from the same bytes must agree in every sample, without tolerance.
    EXPECT_EQ(a, b);
    for (int i = 0; i < HostParameters::count; ++i)
        EXPECT_EQ(restored->getStoredParameterValue(i), original->getStoredParameterValue(i)) << i;
}

TEST_F(ChainTest, EveryBlockPostsOneUsageReport)
{
    auto processor = AppTest::makeProcessor(2, 2, 44100.0, 512);
    auto handler = std::make_shared<CountingHandler>();
    auto& reporter = processor->getReporter();
    // The reporter may already have a handler when the test gets here, so this one is attached
    // only if there is none. An instance id other than 500 means the id came from elsewhere and
    // the reports would not arrive here, so the test is skipped.
    if (!reporter.isAttached())
        reporter.attach(handler);
    if (reporter.getInstanceId() != 500)
        GTEST_SKIP() << "the process's handler was attached first";
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    // A block without samples still posts a report, with a sample count of 0.
    juce::AudioBuffer<float> empty(2, 0);
    processor->processBlock(empty, midi);
    ASSERT_EQ(handler->reports.size(), 2u);
    EXPECT_EQ(handler->reports[0].mSamplerate, 44100u);
    EXPECT_EQ(handler->reports[0].mNumSamples, 512u);
    EXPECT_EQ(handler->reports[0].mPluginInstanceId, 500u);
    EXPECT_EQ(handler->reports[1].mNumSamples, 0u);
    const auto now = juce::Time::currentTimeMillis();
    // The timestamp is in milliseconds since the epoch, and up to five seconds of distance from
    // the current time is accepted.
    EXPECT_LE(std::llabs(handler->reports[1].mTstamp - now), 5000);
}

TEST_F(ChainTest, SyncedDelaysFollowTheHostTempo)
{
    auto processor = AppTest::makeProcessor(2, 2);
    TestPlayHead playHead;
    processor->setPlayHead(&playHead);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // The tempo is picked up while a block is processed, so every change to the play head needs a
    // call of this before the delays are read.
    auto block = [&] {
        buffer.clear();
        processor->processBlock(buffer, midi);
    };
    // The sync switch changes state at 0.5: 0.49 still counts as off and the delay keeps its 120,
    // while 0.5 counts as on.
    AppTest::setParameter(*processor, HostParameters::delayBpmSync, 0.49f);
    playHead.bpm = 100.0;
    block();
    EXPECT_EQ(processor->getChain().getPostDelay().getTempo(), 120.0f) << "not synced: the host tempo is not read";

    AppTest::setParameter(*processor, HostParameters::delayBpmSync, 0.5f);
    block();
    EXPECT_EQ(processor->getChain().getPreDelay(0).getTempo(), 100.0f);
    EXPECT_EQ(processor->getChain().getPostDelay().getTempo(), 100.0f);
    playHead.bpm = 90.0;
    block();
    EXPECT_EQ(processor->getChain().getPreDelay(1).getTempo(), 90.0f);
    // When the host gives no position, the delays keep the last tempo they were given, here 90,
    // and do not fall back to 120.
    playHead.hasPosition = false;
    block();
    EXPECT_EQ(processor->getChain().getPreDelay(1).getTempo(), 90.0f);
    playHead.hasPosition = true;
    playHead.bpm = 0.0; // a position without a tempo reads 120
    block();
    EXPECT_EQ(processor->getChain().getPostDelay().getTempo(), 120.0f);
    // The play head is declared after the processor and so is destroyed first. Taking it out here
    // keeps the processor from holding a pointer to a dead object.
    processor->setPlayHead(nullptr);
}
