/*
 * Checks a crossfader that owns two identical processors, one active and one on standby, and hides
 * a jump in a registered parameter by fading from one to the other. Setting such a parameter
 * touches neither processor; the next processed block starts the fade, and at its end the two swap
 * roles and hold the same value. Other parameters, the tempo, the modes and the metadata reach
 * both processors at once. The tests watch this through a small processor whose output can be
 * computed by hand.
 */
#include "dsp/crossfade/SpecializedAudioProcessorCrossfader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// out = level x in + offset; with two outputs the right one is negated.
// Parameter 0 "Level" (0 to 2), 1 "Offset" (0 to 1), 2 "Smoothing".
class Unit : public Pyrix::ProgrammableSpecializedAudioProcessor<float>
{
public:
    Unit() : ProgrammableSpecializedAudioProcessor<float>("Unit", 3, 1, 2, 44100.0f)
    {
        defineParameter(0, "Level", 0.5f, Pyrix::ParameterRange(0.0f, 2.0f, 0, true, true));
        defineParameter(1, "Offset", 0.0f, Pyrix::ParameterRange(0.0f, 1.0f, 0, true, true));
        defineParameter(2, "Smoothing", 1.0f, Pyrix::ParameterRange(0.0f, 1.0f, 0, true, true));
        defineMetadata("Path", Pyrix::Variant(Pyrix::String("none")));
        applyAllParameters();
    }

    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToStereo;

    void renderMono(const float* in, float* out, std::int32_t n) override
    {
        // Level is stored normalized: 0.5 on the range 0 to 2 reads as a gain of 1, so with the
        // default settings the output equals the input. The other two ranges are 0 to 1 already.
        const float level = getPlainValue(0), offset = getValue(1), c = getValue(2);
        for (int i = 0; i < n; ++i)
        {
            // With c = 1 the state takes the input at once; with 0.3 a constant input of 1 gives
            // 0.3, then 0.51. This memory makes a skipped or overwritten input sample show in
            // later output.
            state += (in[i] - state) * c;
            out[i] = level * state + offset;
        }
    }
    void renderMonoToStereo(const float* in, float* outL, float* outR, std::int32_t n) override
    {
        // Each input sample is read before its output is written, so outL may be the input buffer;
        // the right channel is then taken from the finished left one.
        renderMono(in, outL, n);
        for (int i = 0; i < n; ++i)
            outR[i] = -outL[i];
    }
    void resetState() override
    {
        state = 0.0f;
        ++resets;
    }
    void metadataChanged(const Pyrix::String& key, const Pyrix::Variant& value) override
    {
        (void)key;
        (void)value;
        ++metadataChanges;
    }

    float state = 0.0f;
    int resets = 0;
    int metadataChanges = 0;
};

using Crossfader = Pyrix::SpecializedAudioProcessorCrossfader<float>;

// Registers only Offset, so a change of parameter 1 fades, while Level and Smoothing take effect
// in both processors directly.
std::unique_ptr<Crossfader> makeCrossfader(float fadeMs, int curve = 0, int blockSize = 512)
{
    auto c = std::make_unique<Crossfader>(std::make_unique<Unit>(), std::make_unique<Unit>(), fadeMs, curve);
    c->registerParameter(1);
    c->setBlockSize(blockSize);
    return c;
}

Unit& unit(Pyrix::ProgrammableSpecializedAudioProcessor<float>& p)
{
    // Valid because makeCrossfader puts a Unit in both slots; the cast itself checks nothing.
    return static_cast<Unit&>(p);
}

std::vector<float> renderMono(Crossfader& c, int n, float x = 1.0f)
{
    std::vector<float> in(n, x), out(n);
    c.processMono(in.data(), out.data(), n);
    return out;
}
} // namespace

TEST(SpecializedAudioProcessorCrossfaderTest, MirrorsTheActiveProcessorsParametersAndMetadata)
{
    auto c = makeCrossfader(200.0f);
    EXPECT_EQ(c->getComponentName(), Pyrix::String("Unit"));
    EXPECT_EQ(c->getNumParameters(), 3);
    EXPECT_EQ(c->getParameter(0).name, Pyrix::String("Level"));
    EXPECT_EQ(c->getValue(0), 0.5f);
    EXPECT_EQ(c->getParameterRange(0).end, 2.0f);
    EXPECT_EQ(c->getNumInputs(), 1);
    EXPECT_EQ(c->getNumOutputs(), 2);
    EXPECT_EQ(c->getMetadata("Path"), Pyrix::Variant(Pyrix::String("none")));
    // 200 ms at 44100 Hz are 8820 samples; the fade is kept as a time, so 48000 Hz makes it 9600.
    EXPECT_EQ(c->getFadeLength(), 8820);
    c->setSampleRate(48000.0f);
    EXPECT_EQ(c->getFadeLength(), 9600);
    EXPECT_EQ(c->getActive().getSampleRate(), 48000.0f);
    EXPECT_EQ(c->getStandby().getSampleRate(), 48000.0f);

    const int before = unit(c->getActive()).metadataChanges;
    c->setMetadata("Path", Pyrix::Variant(Pyrix::String("a.wav")));
    EXPECT_EQ(unit(c->getActive()).metadataChanges, before + 1);
    EXPECT_EQ(c->getStandby().getMetadata("Path"), Pyrix::Variant(Pyrix::String("a.wav")));
}

TEST(SpecializedAudioProcessorCrossfaderTest, RegisteredChangeFadesLinearlyThenSwaps)
{
    auto c = makeCrossfader(1.0f, 0, 16); // 45 samples
    ASSERT_EQ(c->getFadeLength(), 45);
    c->setParameter(1, 1.0f); // offset 0 -> 1: the output is 1 + the weight
    EXPECT_EQ(c->getActive().getValue(1), 0.0f);
    EXPECT_EQ(c->getStandby().getValue(1), 0.0f); // nothing touched before the block
    std::vector<float> out;
    // The 44.1 samples of 1 ms are rounded up to 45. Blocks of 10 put that end inside the fifth
    // block, so the swap has to work in the middle of a block.
    for (int b = 0; b < 6; ++b)
    {
        const std::vector<float> part = renderMono(*c, 10);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // The weight is i / 45: 0 at the first sample, 44/45 at the last one of the fade. From sample
    // 45 on the new processor plays alone, hence exactly 2.
    EXPECT_NEAR(out[44], 1.0f + 44.0f / 45.0f, 1e-6);
    for (size_t i = 45; i < out.size(); ++i)
        EXPECT_EQ(out[i], 2.0f);
    EXPECT_FALSE(c->isFading());
    EXPECT_EQ(c->getActive().getValue(1), 1.0f);
    EXPECT_EQ(c->getStandby().getValue(1), 1.0f);
    EXPECT_EQ(unit(c->getStandby()).state, 0.0f); // the new standby is reset
}

TEST(SpecializedAudioProcessorCrossfaderTest, UnregisteredChangesAndStatesReachBothProcessorsAtOnce)
{
    auto c = makeCrossfader(10.0f);
    c->setParameter(0, 1.0f);
    EXPECT_EQ(c->getActive().getValue(0), 1.0f);
    EXPECT_EQ(c->getStandby().getValue(0), 1.0f);
    EXPECT_FALSE(c->isFading());

    c->setProcessingState(Pyrix::ProcessingState::Bypassed);
    EXPECT_EQ(c->getActive().getProcessingState(), Pyrix::ProcessingState::Bypassed);
    EXPECT_EQ(c->getStandby().getProcessingState(), Pyrix::ProcessingState::Bypassed);
    c->setProcessingState(Pyrix::ProcessingState::Active);
    c->setTempo(95.0f);
    EXPECT_EQ(c->getStandby().getTempo(), 95.0f);
    c->setChannelMode(Pyrix::ChannelMode::MonoToStereo);
    EXPECT_EQ(c->getActive().getChannelMode(), Pyrix::ChannelMode::MonoToStereo);
    EXPECT_TRUE(c->supportsChannelMode(Pyrix::ChannelMode::MonoToStereo));
    EXPECT_FALSE(c->supportsChannelMode(Pyrix::ChannelMode::Stereo));
}

TEST(SpecializedAudioProcessorCrossfaderTest, AChangeToTheCurrentValueStartsNoFade)
{
    auto c = makeCrossfader(10.0f);
    c->setParameter(1, 0.0f);
    // A registered change is taken up by the next block, so the check below needs one to be
    // processed first.
    renderMono(*c, 8);
    EXPECT_FALSE(c->isFading());
}

TEST(SpecializedAudioProcessorCrossfaderTest, StereoFormsFadeBothOutputsAndInPlaceReadsTheInput)
{
    auto a = makeCrossfader(1.0f);
    auto b = makeCrossfader(1.0f);
    for (auto* c : {a.get(), b.get()})
    {
        c->setParameter(2, 0.3f); // stateful smoothing
        c->setParameter(1, 0.5f);
    }
    const int n = 100;
    std::vector<float> in(n), l(n), r(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.2f * static_cast<float>(i));
    a->processMonoToStereo(in.data(), l.data(), r.data(), n);
    std::vector<float> inPlace = in, r2(n);
    // Both processors need the same input during the fade, yet the left output lands on it. 100
    // samples cover the 45 of the fade and the stretch after the swap.
    b->processMonoToStereo(inPlace.data(), inPlace.data(), r2.data(), n);
    EXPECT_EQ(inPlace, l);
    EXPECT_EQ(r2, r);
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(r[i], -l[i]);
}

TEST(SpecializedAudioProcessorCrossfaderTest, AnyBlockSplitOfAFadeGivesIdenticalOutput)
{
    const int n = 3000;
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.05f * static_cast<float>(i));
    auto whole = makeCrossfader(20.0f, 1, 4096);
    whole->setParameter(2, 0.2f);
    whole->setParameter(1, 0.75f);
    std::vector<float> expected(n);
    whole->processMono(in.data(), expected.data(), n);

    // The fade of about 882 samples ends in the 68th block of 13, the fourth of 256 and the first
    // of 1000. Fade position and smoother state must carry over exactly, as the comparison has no
    // tolerance.
    for (int split : {1, 13, 256, 1000})
    {
        SCOPED_TRACE(split);
        auto c = makeCrossfader(20.0f, 1, 4096);
        c->setParameter(2, 0.2f);
        c->setParameter(1, 0.75f);
        std::vector<float> out(n);
        for (int start = 0; start < n; start += split)
            c->processMono(in.data() + start, out.data() + start, std::min(split, n - start));
        EXPECT_EQ(out, expected);
    }
}

TEST(SpecializedAudioProcessorCrossfaderTest, ConcurrentWritersEndOnTheFinalValue)
{
    for (int round = 0; round < 5; ++round)
    {
        // A fade of 0.1 ms is about 5 samples, so a block of 64 has ample room to finish one.
        auto c = makeCrossfader(0.1f, 0, 64);
        std::atomic<bool> finalWritten{false};
        std::thread audio([&] {
            std::vector<float> in(64, 1.0f), out(64);
            for (;;)
            {
                // Read before processing: once the flag is seen, the block that follows starts
                // after the final value was written. Read afterwards, the loop could end on a
                // block that began too early.
                const bool finished = finalWritten.load(std::memory_order_acquire);
                c->processMono(in.data(), out.data(), 64);
                if (finished)
                    break;
            }
            // The extra blocks let a fade still running end and the final value reach both
            // processors.
            for (int i = 0; i < 4; ++i)
                c->processMono(in.data(), out.data(), 64);
        });
        std::vector<std::thread> writers;
        for (int w = 0; w < 3; ++w)
            writers.emplace_back([&, w] {
                // the hook the component's setter ends in, on each writer's thread
                for (int i = 0; i < 2000; ++i)
                    c->parameterChanged(1, static_cast<float>((w * 2000 + i) % 1000) / 1000.0f);
            });
        // The writers must be done first, or one of their values could follow the final one.
        for (auto& t : writers)
            t.join();
        c->setParameter(1, 0.125f);
        finalWritten.store(true, std::memory_order_release);
        audio.join();
        EXPECT_EQ(c->getActive().getValue(1), 0.125f);
        EXPECT_EQ(c->getStandby().getValue(1), 0.125f);
    }
}
