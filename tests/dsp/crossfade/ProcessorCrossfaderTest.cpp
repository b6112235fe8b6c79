/*
 * Checks the fade curves, the fade between two buffers, and a class that holds two instances of a
 * processor and crossfades between them when a registered parameter changes. Such a change waits
 * for the next block, goes to the standby, and is faded in over a fixed number of samples; after
 * the swap the other instance gets the value too and is reset. The tests therefore have to render
 * blocks to move a fade along. LevelUnit makes the fade weights readable straight from the output,
 * while DelayMixer brings a signal history that the standby must take over.
 */
#include "dsp/crossfade/CrossfadeBuffers.h"
#include "dsp/delay/DelayMixer.h"
#include "dsp/crossfade/ProcessorCrossfader.h"
#include "framework/ParameterRange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using Pyrix::DelayMixer;
using Pyrix::ProcessorCrossfader;

namespace
{
// Outputs level x input + offset; parameter 0 is the level, 1 the offset.
struct LevelUnit
{
    float getSampleRate() const { return rate; }
    void setSampleRate(float r) { rate = r; }
    // Unknown indices read as 0 and are ignored when written.
    float getParameter(int index) const { return index == 0 ? level : index == 1 ? offset : 0.0f; }
    void setParameter(int index, float value)
    {
        if (index == 0)
            level = value;
        else if (index == 1)
            offset = value;
    }
    float processSample(float x) { return level * x + offset; }
    // Counts calls and leaves level and offset alone, so a test can see which instance was cleared
    // without losing the values it holds.
    void reset() { ++resets; }

    float rate = 44100.0f;
    float level = 1.0f;
    float offset = 0.0f;
    int resets = 0;
};

using LevelFader = ProcessorCrossfader<LevelUnit, float>;

std::unique_ptr<LevelFader> makeLevelFader(float fadeMs, int curve, int blockSize = 512)
{
    auto fader =
        std::make_unique<LevelFader>(std::make_unique<LevelUnit>(), std::make_unique<LevelUnit>(), fadeMs, curve);
    // Offset changes are faded, while the level stays unregistered and changes at once. Tests use
    // the level to set up a unit without starting a fade.
    fader->registerParameter(1);
    fader->setBlockSize(blockSize);
    return fader;
}

std::vector<float> render(LevelFader& fader, int n, float input = 1.0f)
{
    // With the default input of 1 and level of 1, each output sample is 1 plus the offset, or plus
    // the faded mix of two offsets.
    std::vector<float> in(n, input), out(n);
    fader.process(in.data(), out.data(), n);
    return out;
}

using MixerFader = ProcessorCrossfader<DelayMixer<float>, float>;

std::unique_ptr<MixerFader> makeMixerFader(int blockSize = 64)
{
    // the cabinet's delay stage: 10 ms lines, 10 ms linear fade
    auto fader = std::make_unique<MixerFader>(std::make_unique<DelayMixer<float>>(441, 44100.0f),
                                              std::make_unique<DelayMixer<float>>(441, 44100.0f), 10.0f, 0);
    // Both delay parameters are registered, so a change to either one fades.
    fader->registerParameter(0);
    fader->registerParameter(1);
    fader->setBlockSize(blockSize);
    return fader;
}
} // namespace

TEST(CrossfadeBuffersTest, CurvesFollowTheTable)
{
    // Curve 9 is not a known number and gives the same straight line as curve 0. Curve 7 runs from
    // 0.5 / 9 to 8.5 / 9 and so reaches neither 0 nor 1 at its ends.
    struct Case
    {
        int curve;
        float x, expected;
    } cases[] = {
        {0, 0.3f, 0.3f},   {9, 0.3f, 0.3f},        {1, 0.5f, 0.1f},        {2, 0.5f, 0.9f},
        {3, 0.25f, 0.05f}, {3, 0.5f, 0.5f},        {3, 0.75f, 0.95f},      {4, 0.25f, 0.45f},
        {4, 0.75f, 0.55f}, {5, 0.25f, 0.05f},      {5, 0.75f, 0.55f},      {6, 0.05f, 0.25f},
        {6, 0.55f, 0.75f}, {7, 0.0f, 0.5f / 9.0f}, {7, 1.0f, 8.5f / 9.0f}, {7, 0.5f, 4.5f / 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Pyrix::crossfadeCurve(c.x, c.curve), c.expected, 1e-6) << "curve " << c.curve << " x " << c.x;

    // the S and pivot curves are those of the parameter ranges
    for (float x = 0.0f; x <= 1.0f; x += 0.0625f)
    {
        // The step of 1/16 is exact in binary, so x lands on 17 points including both 0 and 1 with
        // no rounding built up.
        EXPECT_FLOAT_EQ(Pyrix::crossfadeCurve(x, 3), Pyrix::sCurve(x, 9.0f));
        EXPECT_FLOAT_EQ(Pyrix::crossfadeCurve(x, 4), Pyrix::inverseSCurve(x, 9.0f));
        EXPECT_FLOAT_EQ(Pyrix::crossfadeCurve(x, 5), Pyrix::pivotCurve(x, 0.5f, 0.1f));
        EXPECT_FLOAT_EQ(Pyrix::crossfadeCurve(x, 6), Pyrix::inversePivotCurve(x, 0.5f, 0.1f));
        EXPECT_NEAR(Pyrix::crossfadeCurve(static_cast<double>(x), 1), Pyrix::crossfadeCurve(x, 1), 1e-6);
    }
}

TEST(CrossfadeBuffersTest, BufferFadeMovesFromDestinationToSource)
{
    std::vector<float> dst(6, 0.0f);
    const std::vector<float> src(6, 1.0f);
    // The weight starts at 0 and grows by 0.25 per sample. The sixth sample would get 1.25 but is
    // held at 1.
    Pyrix::crossfadeBuffers(dst.data(), src.data(), 6, 0.25f, 0, 0.0f);
    EXPECT_EQ(dst, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    std::vector<double> d(3, 2.0);
    const std::vector<double> s(3, 0.0);
    // A count of 0 must leave the destination untouched.
    Pyrix::crossfadeBuffers(d.data(), s.data(), 0, 0.5, 0, 0.0);
    EXPECT_EQ(d[0], 2.0);
}

TEST(ProcessorCrossfaderTest, LinearFadeWeightsRunFromZeroToOneOverTheFadeLength)
{
    // 1 ms is 44.1 samples, which is rounded up to 45. The small block size of 16 still holds the
    // 13-sample blocks rendered below.
    auto fader = makeLevelFader(1.0f, 0, 16); // 45 samples at 44100 Hz
    const int length = fader->getFadeLength();
    ASSERT_EQ(length, 45);
    fader->setParameter(1, 1.0f); // offset 0 -> 1: the output is the weight + 1
    std::vector<float> out;
    for (int block = 0; block < 5; ++block)
    {
        // Five blocks of 13 are 65 samples, so the fade crosses three block borders and ends
        // inside the fourth block.
        const std::vector<float> part = render(*fader, 13);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // The last sample of the fade has the weight 44/45, not 1. The full new value first plays on
    // the sample after it, from the new instance alone.
    EXPECT_NEAR(out[length - 1], 1.0f + static_cast<float>(length - 1) / length, 1e-6);
    for (int i = 1; i < length; ++i)
        EXPECT_GT(out[i], out[i - 1]);
    for (size_t i = length; i < out.size(); ++i)
        EXPECT_EQ(out[i], 2.0f) << i;
    EXPECT_FALSE(fader->isFading());
}

TEST(ProcessorCrossfaderTest, AfterTheSwapBothInstancesHoldTheNewValueAndTheStandbyIsCleared)
{
    auto fader = makeLevelFader(1.0f, 0);
    fader->setParameter(1, 0.5f);
    // 100 samples outlast the 45 of the fade, so the swap happens within this one call.
    render(*fader, 100);
    EXPECT_FALSE(fader->isFading());
    EXPECT_EQ(fader->getActive().offset, 0.5f);
    EXPECT_EQ(fader->getStandby().offset, 0.5f);
    // The instance that faded out is the one reset. The one now playing must not be, as that would
    // cut off its sound.
    EXPECT_EQ(fader->getStandby().resets, 1);
    EXPECT_EQ(fader->getActive().resets, 0);
}

TEST(ProcessorCrossfaderTest, AChangeToTheCurrentValueStartsNoFade)
{
    auto fader = makeLevelFader(10.0f, 0);
    // The offset is 0 already, so there is nothing to fade to.
    fader->setParameter(1, 0.0f);
    render(*fader, 8);
    EXPECT_FALSE(fader->isFading());
}

TEST(ProcessorCrossfaderTest, OnlyTheLatestOfTwoChangesIsApplied)
{
    auto fader = makeLevelFader(1.0f, 0);
    fader->setParameter(1, 0.3f);
    // Both values are written before a block is rendered, so the second replaces the first while
    // it is still waiting.
    fader->setParameter(1, 0.7f);
    render(*fader, 200);
    EXPECT_EQ(fader->getActive().offset, 0.7f);
    EXPECT_EQ(fader->getStandby().resets, 1); // one fade
}

TEST(ProcessorCrossfaderTest, ChangesDuringAFadeWaitForTheFirstBlockAfterIt)
{
    auto fader = makeLevelFader(1.0f, 0); // 45 samples
    fader->setParameter(1, 1.0f);
    // 20 of the 45 samples are played, which leaves the fade running when the next value arrives.
    render(*fader, 20);
    ASSERT_TRUE(fader->isFading());
    fader->setParameter(1, 3.0f);
    // 25 samples finish the fade and 5 remain. The waiting value is not taken up in those 5, so
    // after the call nothing is fading and the offset is still 1.
    render(*fader, 30); // the first fade ends inside this block
    EXPECT_FALSE(fader->isFading());
    EXPECT_EQ(fader->getActive().offset, 1.0f);
    // The waiting value of 3 starts its fade here. The first sample is still the old instance
    // alone: 1 x 1 + 1 = 2.
    const std::vector<float> next = render(*fader, 4);
    EXPECT_TRUE(fader->isFading());
    EXPECT_FLOAT_EQ(next[0], 2.0f); // weight 0 of the new instance
}

TEST(ProcessorCrossfaderTest, UnregisteredParametersChangeBothInstancesAtOnce)
{
    auto fader = makeLevelFader(1.0f, 0);
    fader->setParameter(0, 0.5f);
    // No block has been rendered, so the value was written straight to both instances.
    EXPECT_EQ(fader->getActive().level, 0.5f);
    EXPECT_EQ(fader->getStandby().level, 0.5f);
    EXPECT_FALSE(fader->isFading());

    fader->setCrossfadeEnabled(false);
    // The offset is registered, but with crossfading off it takes the same direct way as the
    // level.
    fader->setParameter(1, 2.0f);
    EXPECT_EQ(fader->getActive().offset, 2.0f);
    EXPECT_EQ(fader->getStandby().offset, 2.0f);
}

TEST(ProcessorCrossfaderTest, FadeKeepsItsDurationWhenTheRateChanges)
{
    auto fader = makeLevelFader(200.0f, 0);
    // 200 ms is 8820 samples at 44100 Hz and 9600 at 48000 Hz. The fade time is what is kept; the
    // length has to be worked out again with each rate.
    EXPECT_EQ(fader->getFadeLength(), 8820);
    fader->setSampleRate(48000.0f);
    EXPECT_EQ(fader->getFadeLength(), 9600);
    EXPECT_EQ(fader->getActive().rate, 48000.0f);
    EXPECT_EQ(fader->getStandby().rate, 48000.0f);
}

TEST(ProcessorCrossfaderTest, AZeroFadeTimeIsClampedToOneSample)
{
    auto fader = makeLevelFader(0.0f, 0);
    EXPECT_EQ(fader->getFadeLength(), 1);
    fader->setParameter(1, 1.0f);
    const std::vector<float> out = render(*fader, 3);
    // Even a fade of one sample begins with weight 0, so the old value plays once before the new
    // one takes over.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
}

TEST(ProcessorCrossfaderTest, InPlaceRenderingGivesTheStandbyTheUnprocessedInput)
{
    auto a = makeLevelFader(1.0f, 0);
    auto b = makeLevelFader(1.0f, 0);
    // A level other than 1 makes processed and unprocessed input differ. For an input of 0.1 the
    // standby must give 1.2; fed with the active unit's output of 0.2 it would give 1.4.
    a->setParameter(0, 2.0f);
    b->setParameter(0, 2.0f);
    a->setParameter(1, 1.0f);
    b->setParameter(1, 1.0f);
    std::vector<float> in(60), separate(60);
    for (int i = 0; i < 60; ++i)
        in[i] = 0.01f * static_cast<float>(i);
    a->process(in.data(), separate.data(), 60);
    std::vector<float> inPlace = in;
    b->process(inPlace.data(), inPlace.data(), 60);
    EXPECT_EQ(inPlace, separate);
}

TEST(ProcessorCrossfaderTest, AnyBlockSplitOfAFadeGivesIdenticalOutput)
{
    const int n = 3000;
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.05f * static_cast<float>(i));

    // The buffers hold 4096 samples, so the reference plays all 3000 in a single piece.
    auto reference = makeMixerFader(4096);
    std::vector<float> expected(n);
    reference->setParameter(0, 3.0f);
    reference->process(in.data(), expected.data(), n);

    // A split of 441 ends the fade exactly on a block border, 1 makes each sample its own block,
    // and 7 leaves a short last block of 4.
    for (int split : {1, 7, 64, 441, 1000})
    {
        SCOPED_TRACE(split);
        auto fader = makeMixerFader(4096);
        fader->setParameter(0, 3.0f);
        std::vector<float> out(n);
        for (int start = 0; start < n; start += split)
            fader->process(in.data() + start, out.data() + start, std::min(split, n - start));
        // The comparison is exact, so weights and delay reads must not depend on where blocks
        // begin.
        EXPECT_EQ(out, expected);
    }
}

TEST(ProcessorCrossfaderTest, ABlockLongerThanTheMixBuffersIsFadedInChunks)
{
    // With buffers of 16 the single call below has to be cut up inside: the fade of 441 samples
    // takes 27 full chunks and ends 9 samples into the next.
    auto small = makeMixerFader(16);
    auto large = makeMixerFader(4096);
    const int n = 1500;
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::cos(0.01f * static_cast<float>(i));
    small->setParameter(1, 100.0f);
    large->setParameter(1, 100.0f);
    std::vector<float> a(n), b(n);
    small->process(in.data(), a.data(), n);
    large->process(in.data(), b.data(), n);
    EXPECT_EQ(a, b);
}

TEST(ProcessorCrossfaderTest, DelayChangeStartsTheStandbyFromTheActiveLine)
{
    auto fader = makeMixerFader(64);
    // A steady signal fills the 10 ms line.
    const int block = 64;
    std::vector<float> in(block, 1.0f), out(block);
    // 20 blocks are 1280 samples, well over the 441 of the line, so the history holds nothing but
    // ones.
    for (int b = 0; b < 20; ++b)
        fader->process(in.data(), out.data(), block);
    ASSERT_EQ(out.back(), 1.0f);

    // Shorten the delay: both the old and the new delay read the same steady
    // history, so the output must not drop out during the fade.
    fader->setParameter(0, 5.0f);
    // If the standby began with an empty line, its delay would read zeros at first and the mix
    // would sink below 1.
    float lowest = 1.0f;
    for (int b = 0; b < 20; ++b)
    {
        fader->process(in.data(), out.data(), block);
        for (float v : out)
            lowest = std::min(lowest, v);
    }
    EXPECT_FLOAT_EQ(lowest, 1.0f);
    // 5 ms is 220.5 samples, rounded up to 221.
    EXPECT_EQ(fader->getActive().getDelay(), 221);
    EXPECT_EQ(fader->getStandby().getDelay(), 221);
}

TEST(ProcessorCrossfaderTest, DelayChangeFadesBetweenTheOldAndTheNewDelayOfOneSignal)
{
    // An impulse written before the change is heard at the new delay too.
    auto fader = makeMixerFader(64);
    fader->setParameter(1, 100.0f);
    std::vector<float> silence(64, 0.0f), out(64);
    // Runs the fade to the delay of 100 samples to its end, so that the change tested below is the
    // next one.
    for (int b = 0; b < 20; ++b)
        fader->process(silence.data(), out.data(), 64);
    ASSERT_FALSE(fader->isFading());

    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    fader->process(impulse.data(), out.data(), 64); // written at t = 0
    fader->setParameter(1, 80.0f);                  // applied at t = 64
    std::vector<float> all;
    // Three blocks cover t = 64 to 255, so the output at time t is all[t - 64].
    for (int b = 0; b < 3; ++b)
    {
        fader->process(silence.data(), out.data(), 64);
        all.insert(all.end(), out.begin(), out.end());
    }
    // At t = 80 the new delay plays the impulse with the standby's weight
    // (16 samples into a 441-sample linear fade); at t = 100 the old delay
    // plays it with the rest.
    const float step = 1.0f / 441.0f;
    EXPECT_NEAR(all[80 - 64], 16.0f * step, 1e-6);
    EXPECT_NEAR(all[100 - 64], 1.0f - 36.0f * step, 1e-6);
}

// Writers on several threads and the audio thread rendering at the same time:
// once the writers are done, the next block runs with the value written last.
TEST(ProcessorCrossfaderTest, ConcurrentWritersEndOnTheFinalValue)
{
    // Threads interleave differently from run to run, so several rounds give more orderings a
    // chance to occur.
    for (int round = 0; round < 5; ++round)
    {
        auto fader = makeLevelFader(0.1f, 0, 64); // 5 samples
        std::atomic<bool> finalWritten{false};
        std::thread audio([&] {
            std::vector<float> in(64, 1.0f), out(64);
            for (;;)
            {
                // The flag is read before the block is rendered. When it reads true, the acquire
                // makes the final setParameter visible, so the block that follows can take that
                // value; read afterwards, the loop could end without such a block.
                const bool finished = finalWritten.load(std::memory_order_acquire);
                fader->process(in.data(), out.data(), 64);
                if (finished)
                    break;
            }
            // let a fade that the last take started run to its end
            for (int i = 0; i < 4; ++i)
                fader->process(in.data(), out.data(), 64);
        });
        std::vector<std::thread> writers;
        for (int w = 0; w < 3; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; i < 3000; ++i)
                    fader->setParameter(1, static_cast<float>(w * 10000 + i));
            });
        // All writers must be finished before 777 is written, or one of them could still replace
        // it.
        for (auto& t : writers)
            t.join();
        fader->setParameter(1, 777.0f);
        finalWritten.store(true, std::memory_order_release);
        // The instances are read without a lock below, so the audio thread has to be done with
        // them first.
        audio.join();
        EXPECT_EQ(fader->getActive().offset, 777.0f);
        EXPECT_EQ(fader->getStandby().offset, 777.0f);
    }
}
