/*
 * Runs Pyrix::PingPongDelayEffect<double>, built at 44.1 kHz, through its echo pattern, delay
 * selection, line sizes, tail, bypass states, rate changes and use from two threads. The cases
 * share one path: a parameter, tempo or rate change settles getDelaySamples(), a process call
 * renders with it, and getLine(0) and getLine(1) show what the two delay lines took over. Several
 * cases ask for 10 ms, which is 441 samples, so that echo positions can be written as multiples of
 * that number. Where a case leaves feedback or wet level alone, the expected gains count each as
 * 0.5.
 */
#include "dsp/delay/PingPongDelayEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using Delay = Pyrix::PingPongDelayEffect<double>;
namespace State = Pyrix::ProcessingState;

namespace
{
// The range of 0.01 to 1000 ms passed here has to match the constants in timeValue(), or the cases
// that ask for 10 ms would get another number of samples.
std::unique_ptr<Delay> makeDelay(int blockSize = 512)
{
    auto delay = std::make_unique<Delay>("Ping Pong Delay", 0.01, 1000.0, 44100.0f);
    delay->setBlockSize(blockSize);
    return delay;
}

// "Delay Time" value for a delay of ms with the 0.01 .. 1000 ms range.
float timeValue(double ms)
{
    // Inverts a linear range: for 10 ms, 9.99 / 999.99 gives about 0.00999, which the effect maps
    // back to 10 ms.
    return static_cast<float>((ms - 0.01) / (1000.0 - 0.01));
}

struct Stereo
{
    std::vector<double> left, right;
};

// Runs an input through the mono-to-stereo form in blocks.
Stereo runMonoToStereo(Delay& delay, const std::vector<double>& in, int block)
{
    // Both sides are sized up front because the effect writes through raw pointers.
    Stereo out{std::vector<double>(in.size()), std::vector<double>(in.size())};
    const int n = static_cast<int>(in.size());
    // The last block is cut to what remains: 6000 samples in blocks of 4096 run as 4096 and 1904.
    // The block length must be above zero, since with 0 the loop would not end.
    for (int start = 0; start < n; start += block)
        delay.processMonoToStereo(in.data() + start, out.left.data() + start, out.right.data() + start,
                                  std::min(block, n - start));
    return out;
}

std::vector<double> impulse(int n)
{
    // n must be at least 1, as the first sample is written without a check.
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    return x;
}
} // namespace

// Entries are fractions of a whole note, which lasts 240 / BPM seconds. They come in threes around
// each straight value, such as 1/6, 1/4 and 3/8 for the quarter note, so moving one entry changes
// what stored "Delay Tempo" values mean.
TEST(PingPongDelayEffectTest, TempoTableHoldsTheNoteValuesInTripletStraightDottedOrder)
{
    auto delay = makeDelay();
    const double expected[21] = {1.0 / 48, 1.0 / 32, 3.0 / 64, 1.0 / 24, 1.0 / 16, 3.0 / 32, 1.0 / 12,
                                 1.0 / 8,  3.0 / 16, 1.0 / 6,  1.0 / 4,  3.0 / 8,  1.0 / 3,  1.0 / 2,
                                 3.0 / 4,  2.0 / 3,  1.0,      3.0 / 2,  4.0 / 3,  2.0,      3.0};
    // The fractions are narrowed to float before the exact comparison, because a double 1/48
    // differs from its float form.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(delay->noteValue(i), static_cast<float>(expected[i])) << i;

    // At 120 BPM a whole note is 2 s. A value of 0 gives 2 s / 48 = 1837.5 samples, which must
    // come out as 1838, and 0.99 already selects the last entry, as 1.0 does.
    struct Case
    {
        float value, bpm;
        int samples;
    } cases[] = {
        {0.5f, 120.0f, 22050},  // index 10, a quarter note, 500 ms
        {1.0f, 120.0f, 264600}, // index 20 (not 21): three whole notes, 6 s
        {0.0f, 120.0f, 1838},   // 1/48 of 2 s = 41.67 ms
        {0.5f, 90.0f, 29400},   // a quarter note at 90 BPM
        {0.99f, 120.0f, 264600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delay->delaySamplesFromTempo(c.value, c.bpm), c.samples) << c.value << " at " << c.bpm;
}

TEST(PingPongDelayEffectTest, ImpulseBouncesLeftRightLeftWithTheFeedbackGains)
{
    // Blocks of 256 are shorter than the delay of 441, so each echo comes from samples that an
    // earlier call wrote to the lines.
    auto delay = makeDelay(256);
    delay->setParameter(Delay::delayTimeParameter, timeValue(10.0)); // 441 samples
    const int d = 441;
    ASSERT_EQ(delay->getDelaySamples(), d);
    // Neither parameter is set in this test, so these are the values the effect starts with.
    const double fb = 0.5, wet = 0.5;

    // The run ends just past the fifth echo, whose gain is 0.5 * 0.5^4 = 0.03125.
    const Stereo out = runMonoToStereo(*delay, impulse(5 * d + 10), 256);
    for (int i = 0; i < 5 * d + 10; ++i)
    {
        // Outside the six listed positions both sides must be silent, which also catches an echo
        // that leaks into the opposite channel.
        double l = 0.0, r = 0.0;
        if (i == 0)
            l = r = 1.0; // the dry input on both sides
        else if (i == d)
            l = wet;
        else if (i == 2 * d)
            r = wet * fb;
        else if (i == 3 * d)
            l = wet * fb * fb;
        else if (i == 4 * d)
            r = wet * fb * fb * fb;
        else if (i == 5 * d)
            l = wet * fb * fb * fb * fb;
        ASSERT_DOUBLE_EQ(out.left[i], l) << i;
        ASSERT_DOUBLE_EQ(out.right[i], r) << i;
    }
}

TEST(PingPongDelayEffectTest, MonoAndStereoFormsEchoOnTheirOwnLines)
{
    const int d = 441;
    auto mono = makeDelay();
    mono->setParameter(Delay::delayTimeParameter, timeValue(10.0));
    // A feedback unlike the wet level of 0.5 keeps the two factors apart; if both were 0.5,
    // swapping them would go unnoticed.
    mono->setParameter(Delay::feedbackParameter, 0.25f);
    std::vector<double> x = impulse(3 * d + 1), y(3 * d + 1);
    mono->processMono(x.data(), y.data(), 3 * d + 1);
    EXPECT_DOUBLE_EQ(y[0], 1.0);
    // The mono form has no sides to alternate between, so an echo is due after every delay: 0.5,
    // 0.125, 0.03125.
    EXPECT_DOUBLE_EQ(y[d], 0.5);
    EXPECT_DOUBLE_EQ(y[2 * d], 0.5 * 0.25);
    EXPECT_DOUBLE_EQ(y[3 * d], 0.5 * 0.25 * 0.25);
    EXPECT_DOUBLE_EQ(y[d + 1], 0.0);

    // Stereo: an impulse in the right input is heard right after one delay,
    // then left after two.
    auto stereo = makeDelay();
    stereo->setParameter(Delay::delayTimeParameter, timeValue(10.0));
    // With 2 * d + 1 samples the second echo falls on the last index.
    std::vector<double> silence(2 * d + 1, 0.0), inR = impulse(2 * d + 1), l(2 * d + 1), r(2 * d + 1);
    stereo->processStereo(silence.data(), inR.data(), l.data(), r.data(), 2 * d + 1);
    EXPECT_DOUBLE_EQ(r[0], 1.0);
    EXPECT_DOUBLE_EQ(l[0], 0.0);
    EXPECT_DOUBLE_EQ(r[d], 0.5);
    EXPECT_DOUBLE_EQ(l[d], 0.0);
    // The crossing costs one feedback pass, hence wet times feedback, while the right side stays
    // silent at this position.
    EXPECT_DOUBLE_EQ(l[2 * d], 0.5 * 0.5);
    EXPECT_DOUBLE_EQ(r[2 * d], 0.0);
}

// The output may not depend on how the stream is cut into calls, so the vectors are compared for
// exact equality and not within a tolerance.
TEST(PingPongDelayEffectTest, AnyBlockSplitGivesIdenticalOutput)
{
    const int n = 6000;
    // The sine stops after 2000 of 6000 samples, which leaves the rest of the run to the echoes
    // alone.
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.013 * i) * (i < 2000 ? 1.0 : 0.0);

    // The block size of 8192 covers the reference run, which renders all 6000 samples in one call.
    auto whole = makeDelay(8192);
    whole->setParameter(Delay::delayTimeParameter, timeValue(23.0));
    whole->setParameter(Delay::feedbackParameter, 0.7f);
    const Stereo expected = runMonoToStereo(*whole, in, n);

    // A delay of 23 ms is about 1014 samples. The first four lengths are shorter than that and
    // 4096 is longer, so the list covers both echoes of earlier calls and echoes of input from the
    // same call.
    for (int block : {1, 32, 100, 511, 4096})
    {
        SCOPED_TRACE(block);
        auto delay = makeDelay(8192);
        delay->setParameter(Delay::delayTimeParameter, timeValue(23.0));
        delay->setParameter(Delay::feedbackParameter, 0.7f);
        const Stereo out = runMonoToStereo(*delay, in, block);
        EXPECT_EQ(out.left, expected.left);
        EXPECT_EQ(out.right, expected.right);
    }
}

TEST(PingPongDelayEffectTest, SyncChoosesWhichParameterSetsTheDelay)
{
    auto delay = makeDelay();
    const int fromTime = delay->getDelaySamples();
    EXPECT_EQ(fromTime, delay->delaySamplesFromTime(0.5f)); // "Delay Time" 0.5 at construction

    // The starting delay of about 500 ms equals a quarter note at 120 BPM in length, so a
    // different tempo value is needed to tell the two sources apart.
    delay->setParameter(Delay::delayTempoParameter, 0.0f); // ignored while sync is off
    EXPECT_EQ(delay->getDelaySamples(), fromTime);

    // A value set while it is ignored is still kept: turning sync on applies the tempo value of 0
    // without another call, and turning it off later applies the time value of 0.1.
    delay->setParameter(Delay::bpmSyncParameter, 1.0f);
    EXPECT_EQ(delay->getDelaySamples(), 1838);            // "Delay Tempo" 0 at 120 BPM
    delay->setParameter(Delay::delayTimeParameter, 0.1f); // ignored while sync is on
    EXPECT_EQ(delay->getDelaySamples(), 1838);
    delay->setParameter(Delay::delayTempoParameter, 0.5f);
    EXPECT_EQ(delay->getDelaySamples(), 22050);
    // At 60 BPM a whole note lasts 4 s, so the quarter note is 1 s.
    delay->setTempo(60.0f);
    EXPECT_EQ(delay->getDelaySamples(), 44100);

    delay->setParameter(Delay::bpmSyncParameter, 0.0f);
    EXPECT_EQ(delay->getDelaySamples(), delay->delaySamplesFromTime(0.1f));
    delay->setTempo(90.0f); // no effect without sync
    EXPECT_EQ(delay->getDelaySamples(), delay->delaySamplesFromTime(0.1f));
}

// A delay beyond the lines is shortened to the longest one they hold. Growing them instead would
// replace the buffer on a tempo change, which the address comparison would show.
TEST(PingPongDelayEffectTest, SlowTempoIsClampedToTheLinesAndNeverReallocates)
{
    auto delay = makeDelay();
    const float* before = delay->getLine(0).getBuffer();
    const int longest = delay->getLine(0).getMaxDelay();
    EXPECT_EQ(longest, 264600); // three whole notes at 120 BPM fit

    delay->setParameter(Delay::bpmSyncParameter, 1.0f);
    delay->setParameter(Delay::delayTempoParameter, 1.0f);
    // A whole note lasts 240 / 2 = 120 s here, so three of them far exceed the 6 s that fit.
    delay->setTempo(2.0f); // three whole notes would be six minutes
    EXPECT_EQ(delay->getDelaySamples(), longest);
    std::vector<double> in(512, 0.0), l(512), r(512);
    delay->processMonoToStereo(in.data(), l.data(), r.data(), 512);
    EXPECT_EQ(delay->getLine(0).getBuffer(), before);
    EXPECT_EQ(delay->getLine(0).getDelay(), longest);
    EXPECT_EQ(delay->getLine(1).getDelay(), longest);

    // A tempo of 0 gives a delay of 0: the input is heard at once.
    delay->setTempo(0.0f);
    EXPECT_EQ(delay->getDelaySamples(), 0);
    std::vector<double> x(4, 1.0), y(4);
    delay->processMono(x.data(), y.data(), 4);
    // The dry sample alone gives 1.0, so anything above it is the wet part arriving without delay.
    EXPECT_GT(y[0], 1.0);
}

TEST(PingPongDelayEffectTest, LongerTimeRangeGrowsTheLinesAtPreparation)
{
    auto delay = makeDelay();
    // The lines must hold the longer of two lengths: the end of the time range and three whole
    // notes at 120 BPM, which is 6 s. A range of 2 s leaves them at 6 s, while the 8 s below
    // decide the size.
    delay->setParameterRange(Delay::delayTimeParameter,
                             Pyrix::ParameterRange(1.0f, 2000.0f, Pyrix::ParameterRange::Linear, true, true));
    delay->setParameter(Delay::delayTimeParameter, 1.0f);
    EXPECT_EQ(delay->getDelaySamples(), 88200);
    EXPECT_EQ(delay->getLine(0).getMaxDelay(), 264600); // the synced delays are longer still

    // A range beyond the longest synced delay: the lines hold just its end.
    delay->setParameterRange(Delay::delayTimeParameter,
                             Pyrix::ParameterRange(1.0f, 8000.0f, Pyrix::ParameterRange::Linear, true, true));
    delay->setParameter(Delay::delayTimeParameter, 1.0f);
    EXPECT_EQ(delay->getDelaySamples(), 352800);
    EXPECT_EQ(delay->getLine(0).getMaxDelay(), 352800);
    // The buffer keeps one sample more than the longest delay.
    EXPECT_EQ(delay->getLine(1).getCapacity(), 352801);
}

TEST(PingPongDelayEffectTest, TailLengthFollowsFeedbackAndWetLevel)
{
    auto delay = makeDelay();
    delay->setParameter(Delay::bpmSyncParameter, 1.0f); // 22050 samples, 500 ms
    ASSERT_EQ(delay->getDelaySamples(), 22050);
    // Twenty counts of 500 ms times 4 make 40000 ms; the transition length is the same span in
    // samples, 40 s * 44100.
    EXPECT_DOUBLE_EQ(delay->getTailLengthMs(), 40000.0);
    EXPECT_EQ(delay->getTransitionLength(), 1764000);
    EXPECT_EQ(delay->getTransitionTarget(), State::Bypassed);

    delay->setParameter(Delay::wetLevelParameter, 0.0f);
    EXPECT_DOUBLE_EQ(delay->getTailLengthMs(), 2000.0); // one count
    delay->setParameter(Delay::wetLevelParameter, 1.0f);
    delay->setParameter(Delay::feedbackParameter, 1.0f);
    // The delay is now 6 s and one count 24 s, so five counts already reach the limit.
    delay->setParameter(Delay::delayTempoParameter, 1.0f);
    EXPECT_DOUBLE_EQ(delay->getTailLengthMs(), 120000.0); // at most two minutes

    // a feedback value above 1 never decays: the longest tail, no endless loop
    delay->setParameter(Delay::feedbackParameter, 2.0f);
    EXPECT_DOUBLE_EQ(delay->getTailLengthMs(), 120000.0);
}

TEST(PingPongDelayEffectTest, TailSpilloverRingsOutAndEndsBypassedAfterTheTail)
{
    auto delay = makeDelay(512);
    delay->setParameter(Delay::delayTimeParameter, timeValue(10.0)); // 441 samples
    delay->setParameter(Delay::tailSpilloverParameter, 1.0f);
    ASSERT_DOUBLE_EQ(delay->getTailLengthMs(), 800.0); // 20 x 10 ms x 4
    const int tailSamples = 35280;

    std::vector<double> x = impulse(512), l(512), r(512);
    // This block holds the impulse and its first echo at 441. The second, due at 882, is still in
    // the lines when the effect is switched off.
    delay->processMonoToStereo(x.data(), l.data(), r.data(), 512);

    delay->setParameter(Delay::statusParameter, 0.0f);
    EXPECT_EQ(delay->getProcessingState(), State::BypassWithTail);

    // The echo of the impulse keeps sounding; a new input passes dry only.
    std::vector<double> in(512, 0.0);
    in[100] = 0.25;
    delay->processMonoToStereo(in.data(), l.data(), r.data(), 512);
    // Sample 882 of the stream is index 370 of this block, and its level is wet times feedback.
    EXPECT_DOUBLE_EQ(r[2 * 441 - 512], 0.25); // the second echo, right
    EXPECT_DOUBLE_EQ(l[100], 0.25);
    // Counting starts with the block rendered since the switch-off. The bound of ten tails in the
    // loop keeps the test from hanging if the state does not change.
    int rendered = 512;
    std::vector<double> silence(512, 0.0);
    while (delay->getProcessingState() == State::BypassWithTail && rendered < 10 * tailSamples)
    {
        delay->processMonoToStereo(silence.data(), l.data(), r.data(), 512);
        rendered += 512;
    }
    EXPECT_EQ(delay->getProcessingState(), State::Bypassed);
    // The state is looked at between blocks, so the count may pass the tail by less than one
    // block: 69 blocks, or 35328 samples, are the one count that meets both bounds.
    EXPECT_GE(rendered, tailSamples);
    EXPECT_LT(rendered, tailSamples + 512);
}

TEST(PingPongDelayEffectTest, SwitchingOffWithoutSpilloverClearsTheLines)
{
    auto delay = makeDelay(512);
    delay->setParameter(Delay::delayTimeParameter, timeValue(10.0));
    // These 256 samples end before the first echo at 441, so the impulse is still waiting in the
    // lines when the effect goes off.
    std::vector<double> x = impulse(256), l(256), r(256);
    delay->processMonoToStereo(x.data(), l.data(), r.data(), 256);

    delay->setParameter(Delay::statusParameter, 0.0f);
    EXPECT_EQ(delay->getProcessingState(), State::Bypassed);
    std::vector<double> in(256, 0.5);
    delay->processMonoToStereo(in.data(), l.data(), r.data(), 256);
    EXPECT_EQ(l, in); // bypassed: the input passes
    EXPECT_EQ(r, in);

    delay->setParameter(Delay::statusParameter, 1.0f);
    // More than two delays of 441 are rendered, enough for a leftover impulse to show on the left
    // and on the right.
    std::vector<double> silence(1024, 0.0), l2(1024), r2(1024);
    delay->processMonoToStereo(silence.data(), l2.data(), r2.data(), 1024);
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ(l2[i], 0.0) << i; // the impulse written before is gone
        ASSERT_EQ(r2[i], 0.0) << i;
    }
}

// Without force the effect moves its own state to the tail. With force its own state stays Active
// and getEffectiveState() reports the bypass, so the two getters must not be used interchangeably.
TEST(PingPongDelayEffectTest, MasterBypassRingsOutOnlyWithoutForce)
{
    auto delay = makeDelay();
    delay->setParameter(Delay::tailSpilloverParameter, 1.0f);
    delay->setMasterState(State::Bypassed, false);
    EXPECT_EQ(delay->getProcessingState(), State::BypassWithTail);

    auto forced = makeDelay();
    forced->setParameter(Delay::tailSpilloverParameter, 1.0f);
    forced->setMasterState(State::Bypassed, true);
    EXPECT_EQ(forced->getProcessingState(), State::Active);
    EXPECT_EQ(forced->getEffectiveState(), State::Bypassed);
}

TEST(PingPongDelayEffectTest, NewRateKeepsTheDelayDuration)
{
    auto delay = makeDelay();
    delay->setParameter(Delay::bpmSyncParameter, 1.0f);
    ASSERT_EQ(delay->getDelaySamples(), 22050);
    delay->setSampleRate(48000.0f);
    EXPECT_EQ(delay->getDelaySamples(), 24000);
    // No block is rendered in between, so the rate change itself has to set both lines.
    EXPECT_EQ(delay->getLine(0).getDelay(), 24000);
    EXPECT_EQ(delay->getLine(1).getDelay(), 24000);
    // The lines hold 6 s at the new rate and no more, also when it falls.
    for (const auto& [rate, longest] : {std::pair{48000.0f, 288000}, {96000.0f, 576000}, {22050.0f, 132300}})
    {
        // The expected size is 6 s times the rate, for example 6 * 96000 = 576000. The last rate
        // is lower than the one before, so the lines must shrink as well.
        delay->setSampleRate(rate);
        EXPECT_EQ(delay->getLine(0).getMaxDelay(), longest) << rate;
        EXPECT_EQ(delay->getLine(1).getCapacity(), longest + 1) << rate;
    }
    EXPECT_EQ(delay->getDelaySamples(), 11025);
}

// Delay changes from another thread while the audio thread renders: the
// lines end on the last change once the fades it waited for are over.
TEST(PingPongDelayEffectTest, DelayChangesFromAnotherThreadTakeEffectAtBlockBoundaries)
{
    auto delay = makeDelay(256);
    std::atomic<bool> done{false};
    // An ASSERT macro between here and join() could return from the test early and destroy a
    // joinable thread, which terminates the program.
    std::thread audio([&] {
        std::vector<double> in(256, 0.1), l(256), r(256);
        // The acquire load pairs with the release store below: once done is seen, the blocks that
        // follow also see the last delay, which was set before it.
        while (!done.load(std::memory_order_acquire))
            delay->processMonoToStereo(in.data(), l.data(), r.data(), 256);
        // A running fade, then the one to the last delay (20 ms each).
        for (int block = 0; block < 16; ++block)
            delay->processMonoToStereo(in.data(), l.data(), r.data(), 256);
    });
    for (int i = 0; i < 2000; ++i)
        delay->setParameter(Delay::delayTimeParameter, static_cast<float>(i % 100) / 100.0f);
    delay->setParameter(Delay::delayTimeParameter, timeValue(10.0));
    done.store(true, std::memory_order_release);
    audio.join();
    // The lines are read after join(), when nothing renders any more. The 16 closing blocks make
    // 4096 samples, more than the 1764 that two fades of 882 need.
    EXPECT_EQ(delay->getLine(0).getDelay(), 441);
    EXPECT_EQ(delay->getLine(1).getDelay(), 441);
}
