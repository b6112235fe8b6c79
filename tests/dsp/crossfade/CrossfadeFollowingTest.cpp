// A gain and a switch after a crossfade of two sources, told to follow it
// (as the chain's output stages follow the amplifiers' model crossfade): a
// new level or a switch is taken along the crossfade, so the source fading
// out is heard near the level it played at and the one fading in near its
// own; the glide ends exactly with the crossfade, the next change takes the
// usual time again, and any block split gives the same samples.

#include "dsp/crossfade/ProcessorChoiceFader.h"
#include "dsp/crossfade/SmoothedGain.h"
#include "dsp/crossfade/SwitchFader.h"
#include "framework/ProcessingState.h"
#include "framework/SpecializedAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr int crossfadeLength = 1440; // 30 ms at the rate
constexpr int switchLength = 240;     // 5 ms

// Plays a constant whatever it hears: its share of a crossfade's output is
// its weight there.
class Constant : public Pyrix::SpecializedAudioProcessor<double>
{
public:
    explicit Constant(double v) : Pyrix::SpecializedAudioProcessor<double>(1, 1, rate), value(v) {}
    using Pyrix::AudioProcessor::renderMono;
    void renderMono(const double*, double* out, std::int32_t n) override { std::fill(out, out + n, value); }
    double value;
};

// A crossfade from the source of level outgoing to that of level incoming
// starting at sample 0 and played in blocks; before each block,
// atBlock(remaining, out, count) hears how many samples the crossfade has
// still to run and gets the block's output to work on.
template <typename AtBlock>
std::vector<double> crossfade(double outgoing, double incoming, int n, int block, AtBlock&& atBlock)
{
    Constant from(outgoing);
    Constant to(incoming);
    Pyrix::ProcessorChoiceFader<double> fader;
    fader.prepare(rate, 512);
    std::vector<double> out(static_cast<size_t>(n));
    const std::vector<double> in(static_cast<size_t>(n), 1.0);
    fader.choose(from);
    double scratch = 0.0;
    fader.renderMono(in.data(), &scratch, 1);
    fader.choose(to);
    for (int at = 0; at < n; at += block)
    {
        const int count = std::min(block, n - at);
        const std::int32_t remaining = fader.getRemaining();
        fader.renderMono(in.data() + at, out.data() + at, count);
        atBlock(remaining, out.data() + at, count);
    }
    return out;
}

// The gain glides from `from` to `to` following the crossfade: the samples
// of a source fading out (outgoing) or in through it.
std::vector<double> throughGain(float from, float to, bool outgoing, int block = 64, bool follow = true)
{
    Pyrix::SmoothedGain gain(rate);
    double settled = 1.0;
    gain.apply(from, &settled, 1);
    return crossfade(outgoing ? 1.0 : 0.0, outgoing ? 0.0 : 1.0, 3 * crossfadeLength, block,
                     [&](std::int32_t remaining, double* out, int count) {
                         if (follow)
                             gain.followCrossfade(remaining);
                         gain.apply(to, out, count);
                     });
}

double largestDb(const std::vector<double>& samples, double reference)
{
    double largest = 0.0;
    for (const double x : samples)
        largest = std::max(largest, std::fabs(x));
    return 20.0 * std::log10(std::max(largest, 1e-12) / reference);
}
} // namespace

// A level 12 dB louder or quieter with the crossfade: the source fading out
// rises at most 4 dB above what it played at, the one fading in at most
// 4 dB above its new level (with the gain's own glide of a few
// milliseconds, the source fading out takes almost the whole 12 dB).
TEST(CrossfadeFollowingTest, AGainFollowingACrossfadeKeepsEachSourceNearItsOwnLevel)
{
    struct Case
    {
        float from, to;
    };
    for (const Case c : {Case{0.5f, 2.0f}, Case{2.0f, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_LT(largestDb(throughGain(c.from, c.to, true), c.from), 4.0);
        EXPECT_LT(largestDb(throughGain(c.from, c.to, false), c.to), 4.0);
    }
    EXPECT_GT(largestDb(throughGain(0.5f, 2.0f, true, 64, false), 0.5), 10.0);
    // From silence the source fading out stays far below the new level.
    EXPECT_LT(largestDb(throughGain(0.0f, 1.0f, true), 1.0), -20.0);
    EXPECT_LT(largestDb(throughGain(1.0f, 0.0f, false), 1.0), -20.0);
}

// The glide ends on the target exactly where the crossfade ends, and the
// gain is then steady there; any block split gives the same gains.
TEST(CrossfadeFollowingTest, AGainFollowingACrossfadeLandsWithItWhateverTheBlocks)
{
    Pyrix::SmoothedGain gain(rate);
    double settled = 1.0;
    gain.apply(0.25f, &settled, 1);
    std::vector<double> gains;
    crossfade(1.0, 1.0, 2 * crossfadeLength, 100, [&](std::int32_t remaining, double*, int count) {
        std::vector<double> ones(static_cast<size_t>(count), 1.0);
        gain.followCrossfade(remaining);
        gain.apply(1.5f, ones.data(), count);
        gains.insert(gains.end(), ones.begin(), ones.end());
    });
    EXPECT_LT(gains[crossfadeLength - 2], 1.5);
    for (size_t i = crossfadeLength - 1; i < gains.size(); ++i)
        ASSERT_EQ(gains[i], 1.5) << i;
    EXPECT_TRUE(gain.isSteady());
    for (size_t i = 1; i < static_cast<size_t>(crossfadeLength); ++i)
        ASSERT_GT(gains[i], gains[i - 1]) << i;

    const std::vector<double> reference = throughGain(0.5f, 2.0f, true, 64);
    for (const int block : {1, 37, 512})
        EXPECT_EQ(throughGain(0.5f, 2.0f, true, block), reference) << block;
}

// A switch met during the crossfade fades over the rest of it; the next
// switch, with no crossfade, takes the fader's own 5 ms again.
TEST(CrossfadeFollowingTest, ASwitchFollowingACrossfadeTakesItsTimeOnce)
{
    auto play = [](int block) {
        // The processor's output is silence: the output is the share of the
        // input that passes, 1 - the switch's weight.
        Constant silent(0.0);
        Pyrix::SwitchFader<double> fade;
        fade.prepare(rate, 512);
        silent.setProcessingState(Pyrix::ProcessingState::Bypassed);
        std::vector<double> out;
        const std::vector<double> in(static_cast<size_t>(block), 1.0);
        std::vector<double> y(static_cast<size_t>(block));
        auto run = [&](int n, std::int32_t remaining) {
            for (int at = 0; at < n; at += block)
            {
                const int count = std::min(block, n - at);
                fade.followCrossfade(std::max(0, remaining - at));
                fade.processMono(silent, in.data(), y.data(), count);
                out.insert(out.end(), y.begin(), y.begin() + count);
            }
        };
        run(block, 0);
        silent.setProcessingState(Pyrix::ProcessingState::Active);
        run(2 * crossfadeLength, crossfadeLength);
        silent.setProcessingState(Pyrix::ProcessingState::Bypassed);
        run(crossfadeLength, 0);
        return out;
    };
    const std::vector<double> out = play(64);
    const size_t on = 64;
    EXPECT_GT(out[on + switchLength], 0.9);
    EXPECT_GT(out[on + crossfadeLength - 2], 0.0);
    EXPECT_EQ(out[on + crossfadeLength - 1], 0.0);
    const size_t off = on + 2 * crossfadeLength;
    EXPECT_LT(out[off + switchLength - 2], 1.0);
    EXPECT_EQ(out[off + switchLength - 1], 1.0);
    for (const int block : {1, 100, 512})
    {
        const std::vector<double> split = play(block);
        // The first block is one block long, so compare from the switch on.
        EXPECT_TRUE(std::equal(out.begin() + on, out.end(), split.begin() + block)) << block;
    }
}
