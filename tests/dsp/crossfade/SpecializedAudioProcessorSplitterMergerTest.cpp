/*
 * Checks a processor that feeds the same input to two inner processors and adds their outputs,
 * each times its weight. Weights set before the first block apply at once, later ones glide to the
 * new balance, and once a balance with a single nonzero weight has settled, the other processor is
 * no longer run. The inner processors are passed by pointer and keep their own state, so the tests
 * compare against separate reference objects or fresh fixtures. Sample rate, block size, tempo and
 * reset are passed on to them.
 */
#include "dsp/crossfade/SpecializedAudioProcessorSplitterMerger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A one-pole smoother with a gain, mono and mono-to-stereo (right = -left),
// counting its render calls.
class Smoother : public Pyrix::SpecializedAudioProcessor<float>
{
public:
    Smoother(float g, float c) : SpecializedAudioProcessor<float>(1, 2, 44100.0f), gain(g), coefficient(c) {}

    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToStereo;

    void renderMono(const float* in, float* out, std::int32_t n) override
    {
        ++calls;
        for (int i = 0; i < n; ++i)
        {
            state += (in[i] - state) * coefficient;
            out[i] = gain * state;
        }
    }
    void renderMonoToStereo(const float* in, float* outL, float* outR, std::int32_t n) override
    {
        // Goes through the mono form, so a stereo block also counts as one call, and in may be the
        // same buffer as outL.
        renderMono(in, outL, n);
        for (int i = 0; i < n; ++i)
            outR[i] = -outL[i];
    }
    void resetState() override { state = 0.0f; }

    float gain, coefficient;
    float state = 0.0f;
    int calls = 0;
};

using Merger = Pyrix::SpecializedAudioProcessorSplitterMerger<float, 2>;

struct Fixture
{
    // The inner processors differ in gain, sign and speed, so swapped slots would show. No weights
    // are set here: both start at 0.5. The pointers are passed in the constructor body, when a and
    // b exist although merger is declared before them.
    Fixture(int blockSize = 256) : merger(1, 2, 44100.0f), a(2.0f, 0.5f), b(-1.0f, 0.1f)
    {
        merger.setBlockSize(blockSize);
        merger.setInnerProcessor(0, &a);
        merger.setInnerProcessor(1, &b);
    }
    Merger merger;
    Smoother a, b;
};

std::vector<float> signal(int n)
{
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.02f * static_cast<float>(i)) + 0.25f;
    return x;
}
} // namespace

TEST(SpecializedAudioProcessorSplitterMergerTest, BlendsBothInnerOutputsWithTheirWeights)
{
    Fixture f;
    Smoother refA(2.0f, 0.5f), refB(-1.0f, 0.1f);
    f.merger.setWeight(0, 0.75f);
    f.merger.setWeight(1, 0.25f);
    EXPECT_TRUE(f.merger.isBlending());
    const int n = 200;
    const std::vector<float> in = signal(n);
    std::vector<float> out(n), ya(n), yb(n);
    f.merger.processMono(in.data(), out.data(), n);
    refA.processMono(in.data(), ya.data(), n);
    refB.processMono(in.data(), yb.data(), n);
    // For the first input, 0.25, the smoothers give 0.25 and -0.025, so the blend is 0.75 x 0.25 -
    // 0.25 x 0.025 = 0.18125.
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(out[i], ya[i] * 0.75f + 0.25f * yb[i]);
}

TEST(SpecializedAudioProcessorSplitterMergerTest, SingleWeightRunsOnlyThatProcessorAndZeroWeightsAreSilent)
{
    Fixture f;
    f.merger.setWeight(1, 0.0f); // weights (0.5, 0), taken at once before the first block
    EXPECT_FALSE(f.merger.isBlending());
    EXPECT_EQ(f.merger.getSoleIndex(), 0);
    const std::vector<float> in = signal(64);
    std::vector<float> out(64), ref(64);
    f.merger.processMono(in.data(), out.data(), 64);
    Smoother refA(2.0f, 0.5f);
    refA.processMono(in.data(), ref.data(), 64);
    // The remaining weight is not scaled up to 1: the output stays at half.
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f * ref[i]);
    EXPECT_EQ(f.b.calls, 0);

    // Later changes glide for some milliseconds; 100 ms settle them.
    auto settle = [&] {
        // 70 blocks of 64 are 4480 samples, about 102 ms at 44100 Hz.
        for (int block = 0; block < 70; ++block)
            f.merger.processMono(in.data(), out.data(), 64);
    };
    f.merger.setWeight(0, 0.0f); // (0, 0): the sole processor stays, at weight 0
    settle();
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(f.b.calls, 0);

    f.merger.setWeight(1, 1.0f); // (0, 1)
    EXPECT_EQ(f.merger.getSoleIndex(), 1);
    settle();
    // Counted after settling, since the first processor may still run while the weights glide;
    // from here on only the second one may.
    const int aCalls = f.a.calls, bCalls = f.b.calls;
    f.merger.processMono(in.data(), out.data(), 64);
    EXPECT_EQ(f.a.calls, aCalls);
    EXPECT_EQ(f.b.calls, bCalls + 1);
}

TEST(SpecializedAudioProcessorSplitterMergerTest, ANewBalanceGlidesWithoutAStep)
{
    // Two constant sources: the output is the first weight plus twice the
    // second, so it shows the weights as heard.
    class Constant : public Pyrix::SpecializedAudioProcessor<float>
    {
    public:
        explicit Constant(float v) : SpecializedAudioProcessor<float>(1, 1, 48000.0f), value(v) {}
        using AudioProcessor::renderMono;
        void renderMono(const float*, float* out, std::int32_t n) override
        {
            for (int i = 0; i < n; ++i)
                out[i] = value;
        }
        float value;
    };
    for (int block : {1, 64, 500})
    {
        SCOPED_TRACE(block);
        Merger merger(1, 1, 48000.0f);
        merger.setSampleRate(48000.0f);
        merger.setBlockSize(block);
        Constant one(1.0f), two(2.0f);
        merger.setInnerProcessor(0, &one);
        merger.setInnerProcessor(1, &two);
        merger.setWeights({{1.0f, 0.0f}});
        std::vector<float> in(4800, 0.0f), out(4800);
        // One block has to be processed with the first balance; weights set before any block are
        // taken at once, which would leave no glide to measure.
        merger.processMono(in.data(), out.data(), block);
        merger.setWeights({{0.0f, 1.0f}});
        for (int at = block; at < 4800; at += block)
            merger.processMono(in.data() + at, out.data() + at, std::min(block, 4800 - at));
        // From 1 to 2 without a jump: no step larger than 1 % of the change,
        // never outside the two, halfway after some milliseconds, there after
        // 75 ms.
        float largestStep = 0.0f;
        // The loop also crosses block borders, where a weight updated once per block would jump.
        // Steps below 0.01 mean that the way from 1 to 2 takes more than 100 samples.
        for (int i = 1; i < 4800; ++i)
        {
            largestStep = std::max(largestStep, std::fabs(out[i] - out[i - 1]));
            EXPECT_GE(out[i], 1.0f - 1e-6f);
            EXPECT_LE(out[i], 2.0f + 1e-6f);
        }
        EXPECT_LT(largestStep, 0.01f);
        // If 1.5 is never reached, the index is 4800 and the upper limit below fails.
        const int half =
            static_cast<int>(std::find_if(out.begin(), out.end(), [](float v) { return v >= 1.5f; }) - out.begin());
        EXPECT_GT(half, block + 48);  // later than 1 ms
        EXPECT_LT(half, block + 480); // within 10 ms
        // 3600 samples are 75 ms at 48000 Hz. The exact comparison demands that the glide lands on
        // its target instead of only coming close.
        for (int i = 3600 + block; i < 4800; ++i)
            EXPECT_EQ(out[i], 2.0f);
    }
}

TEST(SpecializedAudioProcessorSplitterMergerTest, TwoOutputFormsBlendPerChannelAlsoInPlace)
{
    Fixture f;
    Fixture g;
    const int n = 100;
    const std::vector<float> in = signal(n);
    std::vector<float> l(n), r(n);
    f.merger.processMonoToStereo(in.data(), l.data(), r.data(), n);
    std::vector<float> inPlace = in, r2(n);
    // The left output overwrites the input, so the input must be kept until the second inner
    // processor has read it.
    g.merger.processMonoToStereo(inPlace.data(), inPlace.data(), r2.data(), n);
    EXPECT_EQ(inPlace, l);
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(r[i], -l[i]);
}

TEST(SpecializedAudioProcessorSplitterMergerTest, AnyBlockSplitGivesIdenticalOutput)
{
    const int n = 1000;
    const std::vector<float> in = signal(n);
    Fixture whole(1024);
    std::vector<float> expected(n);
    whole.merger.processMono(in.data(), expected.data(), n);

    // 999 leaves a last block of one sample and 255 one of 235. Each split gets a new fixture,
    // because the smoothers remember what they have processed.
    for (int split : {1, 3, 64, 255, 999})
    {
        SCOPED_TRACE(split);
        Fixture f(1024);
        std::vector<float> out(n);
        for (int start = 0; start < n; start += split)
            f.merger.processMono(in.data() + start, out.data() + start, std::min(split, n - start));
        EXPECT_EQ(out, expected);
    }

    // a block longer than the scratch buffers gives the same output too
    Fixture small(16);
    std::vector<float> out(n);
    small.merger.processMono(in.data(), out.data(), n);
    EXPECT_EQ(out, expected);
}

TEST(SpecializedAudioProcessorSplitterMergerTest, PreparationAndResetReachTheInnerProcessors)
{
    Fixture f;
    f.merger.setSampleRate(48000.0f);
    f.merger.setBlockSize(300);
    f.merger.setTempo(90.0f);
    for (Smoother* s : {&f.a, &f.b})
    {
        EXPECT_EQ(s->getSampleRate(), 48000.0f);
        EXPECT_EQ(s->getBlockSize(), 300);
        EXPECT_EQ(s->getTempo(), 90.0f);
    }
    const std::vector<float> in = signal(32);
    std::vector<float> out(32);
    // Gives both smoothers a nonzero state; otherwise the checks after the reset would prove
    // nothing.
    f.merger.processMono(in.data(), out.data(), 32);
    f.merger.reset();
    EXPECT_EQ(f.a.state, 0.0f);
    EXPECT_EQ(f.b.state, 0.0f);

    // a processor set later takes the merger's settings
    Smoother late(1.0f, 1.0f);
    f.merger.setInnerProcessor(1, &late);
    EXPECT_EQ(late.getSampleRate(), 48000.0f);
    EXPECT_EQ(late.getBlockSize(), 300);
    EXPECT_EQ(late.getTempo(), 90.0f);

    // an inner processor's own state applies: bypassed, it passes the input
    f.a.setProcessingState(Pyrix::ProcessingState::Bypassed);
    f.merger.setWeight(1, 0.0f);
    f.merger.setWeight(0, 1.0f);
    f.merger.processMono(in.data(), out.data(), 32);
    // Exact equality needs weight 1 from the first sample, so the new weights must apply here
    // without a glide, although a block was processed before the reset.
    EXPECT_EQ(out, in);
}

namespace
{
// Outputs a constant, whatever the input.
class Constant : public Pyrix::SpecializedAudioProcessor<float>
{
public:
    explicit Constant(float v) : SpecializedAudioProcessor<float>(1, 1, 44100.0f), value(v) {}
    using AudioProcessor::renderMono;
    void renderMono(const float*, float* out, std::int32_t n) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = value;
    }
    float value;
};

TEST(SpecializedAudioProcessorSplitterMergerTest, ABalanceSetFromAnotherThreadIsNeverSeenHalfWritten)
{
    Merger merger(1, 1, 44100.0f);
    merger.setBlockSize(64);
    // With these values a half-written balance can be told apart: weights (0, 0) lead towards 0
    // and (1, 1) towards 3, while a proper glide stays between 1 and 2.
    Constant one(1.0f), two(2.0f);
    merger.setInnerProcessor(0, &one);
    merger.setInnerProcessor(1, &two);
    merger.setWeights({{1.0f, 0.0f}});
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i)
            merger.setWeights(i % 2 == 0 ? Merger::WeightSet{{0.0f, 1.0f}} : Merger::WeightSet{{1.0f, 0.0f}});
    });
    std::vector<float> in(64, 0.0f), out(64);
    // Failures are counted and checked once after the loop, not for each of the 1.28 million
    // samples. The negated range test below also counts a NaN.
    int wrong = 0;
    for (int block = 0; block < 20000; ++block)
    {
        merger.processMono(in.data(), out.data(), 64);
        // The weights glide between cabinet 1 alone (1) and cabinet 2 alone
        // (2), always summing to 1: a half-written set (silence, or both)
        // would pull the output outside.
        for (float v : out)
            if (!(v >= 1.0f - 1e-6f && v <= 2.0f + 1e-6f))
                ++wrong;
    }
    // Must come before the join, as the writer loops until it sees the flag.
    stop.store(true);
    writer.join();
    EXPECT_EQ(wrong, 0);
}
} // namespace
