/*
 * Drives the cabinet processor and its two-channel wrapper through their public calls and compares
 * the samples with references computed another way: a direct convolution, separately built
 * filters, or a second processor set up alike. The usual path is to prepare a processor, set its
 * parameters or load a response, push seeded noise or an impulse through it in blocks, then check
 * the output and the state left behind. Order matters throughout, because loaded responses and
 * filter changes wait for the next processed block, while filter, convolver and delay history
 * carries over from one block to the next until a reset. Exact comparisons are used where two
 * paths must do the same arithmetic, and small tolerances where rounding may differ.
 */
#include "dsp/convolution/IRCabinetDualChannelProcessor.h"
#include "dsp/convolution/IRCabinetProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
using Processor = Pyrix::IRCabinetProcessor<float, 1>;
using Pyrix::VicanekFilter;

// The state steps modulo 2^32 by unsigned wraparound, so a seed gives the same samples on each
// run. Dropping the low 8 bits leaves 24, which a float holds exactly after scaling; the samples
// lie from -0.5 up to, but not including, 0.5.
std::vector<float> noise(size_t n, uint32_t seed)
{
    std::vector<float> x(n);
    uint32_t s = seed;
    for (auto& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>((s >> 8) * (1.0 / 16777216.0) - 0.5);
    }
    return x;
}

// Runs the processor over the input in blocks of the given sizes (cycled).
std::vector<float> run(Processor& p, const std::vector<float>& in, const std::vector<int>& blocks)
{
    // The list of block sizes must not be empty, since its size is the divisor in the cycling, and
    // must contain a positive size, or the position would not advance. The last call is shortened
    // to what remains of the input.
    std::vector<float> out(in.size());
    size_t pos = 0;
    for (size_t k = 0; pos < in.size(); ++k)
    {
        const size_t n = std::min(in.size() - pos, static_cast<size_t>(blocks[k % blocks.size()]));
        p.processMono(in.data() + pos, out.data() + pos, static_cast<int32_t>(n));
        pos += n;
    }
    return out;
}

// A prepared processor whose band-limiting filters are switched off, so that
// the output is the (delayed, scaled) convolution alone.
void prepare(Processor& p, int blockSize, bool filtersOff)
{
    // The filter mixes set here are picked up by the next processed block. With filtersOff false
    // they keep the values the processor already had.
    p.setSampleRate(44100.0f);
    p.setBlockSize(blockSize);
    if (filtersOff)
    {
        p.setHighPassMix(0.0f);
        p.setLowPassMix(0.0f);
    }
}

// Direct causal sum used as the reference. Input before x[0] counts as zero and the output stops
// at the length of x, so taps at or beyond that length add nothing. Summing in double keeps the
// reference's own rounding well below the tolerances.
std::vector<float> convolve(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<float> y(x.size(), 0.0f);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double acc = 0.0;
        for (size_t k = 0; k < h.size() && k <= i; ++k)
            acc += static_cast<double>(h[k]) * x[i - k];
        y[i] = static_cast<float>(acc);
    }
    return y;
}

// Compares the half-open range from 'from' to 'to', with 'to' cut to the vector length. A failed
// ASSERT returns from this helper alone; the calling test goes on.
void expectClose(const std::vector<float>& a, const std::vector<float>& b, double tolerance, size_t from = 0,
                 size_t to = SIZE_MAX)
{
    ASSERT_EQ(a.size(), b.size());
    to = std::min(to, a.size());
    for (size_t i = from; i < to; ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << "sample " << i;
}

// Before a response is loaded the convolver passes its input through, so what remains is the two
// filters at their starting settings, with no delay or gain.
TEST(IRCabinetProcessor, NewProcessorOnlyBandLimitsItsInput)
{
    Processor p(44100.0f);
    prepare(p, 256, false);
    const auto x = noise(4096, 1);
    const auto y = run(p, x, {256});

    const float q = std::sqrt(2.0f) * 0.5f;
    VicanekFilter<double> hp(VicanekFilter<double>::highPass, 10.0f, q, 1.0f, 44100.0f);
    VicanekFilter<double> lp(VicanekFilter<double>::lowPass, 22000.0f, q, 1.0f, 44100.0f);
    std::vector<float> expected(x);
    // Working in place on a float buffer rounds the high-pass result to float before the low-pass
    // reads it.
    hp.processBlock(expected.data(), expected.data(), static_cast<int>(expected.size()));
    lp.processBlock(expected.data(), expected.data(), static_cast<int>(expected.size()));
    expectClose(y, expected, 1e-5);
}

// The delay and its crossfade both start at 10 ms, so their sample counts scale with the rate:
// 0.010 * 96000 = 960. The delay time is set although its mix is 0, which leaves the sound
// undelayed.
TEST(IRCabinetProcessor, ConstructionStateFollowsTheRate)
{
    struct Case
    {
        float rate;
        int32_t delay;
        int32_t fade;
    };
    for (const Case c : {Case{44100.0f, 441, 441}, Case{48000.0f, 480, 480}, Case{96000.0f, 960, 960}})
    {
        Processor p(c.rate);
        EXPECT_EQ(p.delayCrossfader.getActive().getDelay(), c.delay);
        EXPECT_EQ(p.delayCrossfader.getStandby().getDelay(), c.delay);
        EXPECT_EQ(p.delayCrossfader.getActive().getMix(), 0.0f);
        EXPECT_EQ(p.delayCrossfader.getFadeLength(), c.fade);
        EXPECT_FLOAT_EQ(p.delayCrossfader.getActive().getDelayMs(), 10.0f);
        EXPECT_FLOAT_EQ(p.resonanceFilter.getSampleRate(), c.rate);
        EXPECT_EQ(p.getInputGain(), 1.0f);
        EXPECT_EQ(p.getOutputGain(), 1.0f);
        EXPECT_EQ(p.getResonanceMix(), 0.0f);
        EXPECT_FALSE(p.isPhaseInverted());
        EXPECT_EQ(p.getHighPassFilter().type, VicanekFilter<double>::highPass);
        EXPECT_EQ(p.getLowPassFilter().frequency, 22000.0f);
        // The convolver in place before a load already has a length of 64.
        EXPECT_EQ(p.getActiveConvolver().getLength(), 64);
    }
}

TEST(IRCabinetProcessor, ResponseSetBetweenTwoBlocksIsHeardExactlyFromTheNextBlock)
{
    Processor p(44100.0f);
    prepare(p, 128, true);
    const auto x1 = noise(128, 2);
    const auto x2 = noise(128, 3);
    std::vector<float> y1(128), y2(128);
    p.processMono(x1.data(), y1.data(), 128);
    expectClose(y1, x1, 1e-6);

    std::vector<float> h(300, 0.0f);
    h[3] = 0.5f;
    // With empty history this tap lies past the 128-sample block and adds nothing. If the earlier
    // block leaked in, it would add -0.25 * x1[i - 122] from sample 122 on, and the tap at 3 would
    // add 0.5 * x1[125 + i] to samples 0 to 2.
    h[250] = -0.25f;
    ASSERT_TRUE(p.setImpulseResponse(h.data(), static_cast<int32_t>(h.size())));
    // A load only parks the new convolver; the next processMono takes it over and clears the
    // pending state.
    EXPECT_TRUE(p.hasPendingConvolver());

    // In place: the block starts with the new response at its first sample;
    // the new convolver holds no history of the earlier block.
    y2 = x2;
    p.processMono(y2.data(), y2.data(), 128);
    EXPECT_FALSE(p.hasPendingConvolver());
    expectClose(y2, convolve(x2, h), 1e-6);
}

TEST(IRCabinetProcessor, LoadsBeforeTheNextBlockNeverTouchTheConvolverInUse)
{
    Processor p(44100.0f);
    prepare(p, 64, true);
    std::vector<float> h1(64, 0.0f), h2(64, 0.0f), h3(64, 0.0f);
    h1[0] = 1.0f;
    h2[1] = 2.0f;
    h3[2] = 3.0f;
    const auto x = noise(64, 4);
    std::vector<float> y(64);

    ASSERT_TRUE(p.setImpulseResponse(h1.data(), 64));
    p.processMono(x.data(), y.data(), 64);
    // Taken after the block above, because that block is what makes the h1 convolver the active
    // one.
    const auto* inUse = &p.getActiveConvolver();
    // A copy of the values, since comparing through the pointer later would compare the memory
    // with itself.
    const std::vector<float> inUseResponse(inUse->getImpulseResponse(), inUse->getImpulseResponse() + 64);

    // Two loads before the next block: the convolver of the running blocks
    // stays as it is, and the later load wins.
    ASSERT_TRUE(p.setImpulseResponse(h2.data(), 64));
    ASSERT_TRUE(p.setImpulseResponse(h3.data(), 64));
    EXPECT_EQ(&p.getActiveConvolver(), inUse);
    EXPECT_EQ(std::vector<float>(inUse->getImpulseResponse(), inUse->getImpulseResponse() + 64), inUseResponse);
    EXPECT_EQ(inUse->getLength(), 64);

    p.processMono(x.data(), y.data(), 64);
    // The three responses differ in both gain and position, so the output names its source: h3
    // gives 3 * x[i - 2], where h2 would give 2 * x[i - 1]. The reference also starts from
    // silence, so history from the first block would show.
    expectClose(y, convolve(x, h3), 1e-6);
}

// One thread loads responses while this one renders. A block may use any of the loaded gains, but
// it must use the same one from its first sample to its last.
TEST(IRCabinetProcessor, ConcurrentLoadsAlwaysLeaveOneWholeResponsePerBlock)
{
    Processor p(44100.0f);
    prepare(p, 64, true);
    const float gains[] = {1.0f, 2.0f, 3.0f, 5.0f};
    std::atomic<bool> done{false};

    std::thread loader([&] {
        std::vector<float> h(64, 0.0f);
        for (int k = 0; k < 300; ++k)
        {
            h[0] = gains[k % 4];
            p.setImpulseResponse(h.data(), 64);
            if (k % 3 == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    // With constant input and a single tap at index 0, the output is 0.25 times the gain in use at
    // each sample. A response swapped or half written inside a block would therefore show as a
    // step.
    std::vector<float> x(64, 0.25f), y(64);
    int blocks = 0;
    // Runs until the loader has finished and at least 200 blocks are checked, so a loader that
    // finishes early does not leave the test with few blocks.
    while (!done.load() || blocks < 200)
    {
        p.processMono(x.data(), y.data(), 64);
        const float g = y[0] / 0.25f;
        bool known = false;
        for (float candidate : gains)
            known = known || std::fabs(g - candidate) < 1e-4f;
        ASSERT_TRUE(known || std::fabs(g - 1.0f) < 1e-4f) << g;
        for (float v : y)
            ASSERT_NEAR(v, y[0], 1e-5f); // one response for the whole block
        ++blocks;
        if (blocks > 200000)
            break;
    }
    loader.join();
    // The last load is heard once the loader is done.
    p.processMono(x.data(), y.data(), 64);
    // The last load has k = 299, and 299 % 4 = 3 selects gain 5, so the expected sample is 1.25.
    EXPECT_NEAR(y[0], 0.25f * gains[299 % 4], 1e-5f);
}

TEST(IRCabinetProcessor, ResetClearsTheWholeConvolverStateAndFilters)
{
    Processor p(44100.0f);
    prepare(p, 64, false);
    // Fully wet, so state left in the resonance filter would reach the output too.
    p.setResonanceMix(1.0f);
    // A long response spreads every input over many blocks.
    auto h = noise(3000, 5);
    ASSERT_TRUE(p.setImpulseResponse(h.data(), static_cast<int32_t>(h.size())));
    // The sizes add up to 114 per cycle; 17 cycles give 1938 samples and a final call of 62. As
    // 2000 is not a multiple of 64, the reset comes in the middle of a 64-sample stretch.
    run(p, noise(2000, 6), {64, 17, 33});

    p.reset();
    // Longer than the 3000-tap response, so input left anywhere in the convolver's history would
    // have time to come out. The check is for exact zero, which also catches very small remains.
    const std::vector<float> silence(4000, 0.0f);
    const auto y = run(p, silence, {64});
    for (size_t i = 0; i < y.size(); ++i)
        ASSERT_EQ(y[i], 0.0f) << i;

    // A non-finite sample poisons every state; after a reset finite input
    // gives finite output again.
    std::vector<float> bad(64, 0.1f);
    bad[10] = NAN;
    std::vector<float> out(64);
    p.processMono(bad.data(), out.data(), 64);
    // Sample 20 was finite on the way in; it is NaN because the bad value at sample 10 stays in
    // the state that later samples are computed from.
    EXPECT_TRUE(std::isnan(out[20]));
    p.reset();
    // Again longer than the response, so all the history it can reach is read after the reset.
    const auto after = run(p, noise(5000, 7), {64});
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(std::isfinite(after[i])) << i;
}

TEST(IRCabinetProcessor, ResonanceFilterFollowsTheInputWhileDry)
{
    Processor p(44100.0f);
    prepare(p, 128, true);
    const auto x = noise(1024, 8);
    std::vector<float> y(1024);
    // One call may be longer than the block size: 512 samples here with a block size of 128.
    p.processMono(x.data(), y.data(), 512);
    expectClose(std::vector<float>(y.begin(), y.begin() + 512), std::vector<float>(x.begin(), x.begin() + 512), 1e-6);

    p.setResonanceMix(1.0f);
    p.processMono(x.data() + 512, y.data() + 512, 512);

    // The filter has run over the whole input, not only since the switch.
    Pyrix::SpeakerResonanceFilter<double> reference(44100.0f);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The reference runs from sample 0 to build up its state, but is compared from 512 on. A
        // filter that began at the switch would start from zero state and differ at first.
        const float r = static_cast<float>(reference.processSample(x[i]));
        if (i >= 512)
        {
            ASSERT_NEAR(y[i], r, 1e-5) << i;
        }
    }
}

// Polarity is kept as the sign of the input gain: 0.5 inverted reads back as -0.5, and with an
// output gain of 3 the total is -1.5. Repeating the flag must not flip the sign a second time.
TEST(IRCabinetProcessor, PolarityAndGainsScaleTheOutput)
{
    Processor p(44100.0f);
    prepare(p, 64, true);
    const auto x = noise(64, 9);
    std::vector<float> y(64);

    p.setInputGain(0.5f);
    p.setOutputGain(3.0f);
    p.setPhaseInverted(true);
    EXPECT_EQ(p.getInputGain(), -0.5f);
    p.setPhaseInverted(true); // same flag: no change
    EXPECT_EQ(p.getInputGain(), -0.5f);
    p.processMono(x.data(), y.data(), 64);
    for (size_t i = 0; i < 64; ++i)
        ASSERT_NEAR(y[i], -1.5f * x[i], 1e-6) << i;

    p.setPhaseInverted(false);
    EXPECT_EQ(p.getInputGain(), 0.5f);
}

TEST(IRCabinetProcessor, DelayIsCrossfadedAndHoldsTwentyMilliseconds)
{
    struct Case
    {
        float ms;
        int samples;
    };
    // Delays round to the nearest sample: 5 ms is 220.5 samples and becomes 221, and 19.9 ms is
    // 877.59 and becomes 878.
    for (const Case c : {Case{5.0f, 221}, Case{19.9f, 878}, Case{20.0f, 882}})
    {
        Pyrix::IRCabinetDualChannelProcessor<float, 1> pair;
        pair.setBlockSize(64);
        Processor& p = pair.getProcessor(0);
        p.setHighPassMix(0.0f);
        p.setLowPassMix(0.0f);
        pair.setDelay(c.ms);

        // A fade of 10 ms moves the sound to the delayed line.
        std::vector<float> in(4096, 0.0f), out(4096);
        // The impulse enters after the 441-sample fade has ended, so it must appear once, at full
        // level. For 5 ms that is sample 1221, and sample 1000 must be zero because the undelayed
        // path is fully faded out.
        in[1000] = 1.0f;
        size_t pos = 0;
        while (pos < in.size())
        {
            p.processMono(in.data() + pos, out.data() + pos, 64);
            pos += 64;
        }
        EXPECT_FALSE(p.delayCrossfader.isFading());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], i == static_cast<size_t>(1000 + c.samples) ? 1.0f : 0.0f, 1e-6) << c.ms << " " << i;

        // Delay 0 switches the delay off at once.
        pair.setDelay(0.0f);
        // Both lines are checked with no block processed in between, so switching off does not go
        // through a fade.
        EXPECT_EQ(p.delayCrossfader.getActive().getMix(), 0.0f);
        EXPECT_EQ(p.delayCrossfader.getStandby().getMix(), 0.0f);
    }
}

// Setting a frequency stores a request, and the next block designs the filter. Code that reads a
// filter back must process a block first to see the new values.
TEST(IRCabinetProcessor, FilterChangesAreDesignedAtTheNextBlock)
{
    Processor p(44100.0f);
    prepare(p, 64, false);
    p.setHighPassFrequency(400.0f);
    EXPECT_EQ(p.getHighPassFilter().frequency, 10.0f); // not before the block

    std::vector<float> x(64, 0.0f), y(64);
    p.processMono(x.data(), y.data(), 64);
    const float q = std::sqrt(2.0f) * 0.5f;
    const VicanekFilter<double> fresh(VicanekFilter<double>::highPass, 400.0f, q, 1.0f, 44100.0f);
    EXPECT_EQ(p.getHighPassFilter().frequency, 400.0f);
    // Compared exactly with a filter built directly from the same arguments, so the processor must
    // reach the same coefficients and not a smoothed or approximate set.
    EXPECT_EQ(p.getHighPassFilter().b0, fresh.b0);
    EXPECT_EQ(p.getHighPassFilter().a1, fresh.a1);
    EXPECT_EQ(p.getHighPassFilter().mix, 1.0f);

    p.setHighPassMix(0.0f);
    p.processMono(x.data(), y.data(), 64);
    EXPECT_EQ(p.getHighPassFilter().mix, 0.0f);
    EXPECT_EQ(p.getHighPassFilter().frequency, 400.0f);

    // A new rate redesigns both filters for it.
    p.setSampleRate(48000.0f);
    // Unlike a frequency change, a rate change is visible at once, with no block in between.
    EXPECT_EQ(p.getLowPassFilter().sampleRate, 48000.0f);
    const VicanekFilter<double> lp48(VicanekFilter<double>::lowPass, 22000.0f, q, 1.0f, 48000.0f);
    EXPECT_EQ(p.getLowPassFilter().b0, lp48.b0);
    EXPECT_FLOAT_EQ(p.resonanceFilter.getSampleRate(), 48000.0f);
    EXPECT_EQ(p.delayCrossfader.getFadeLength(), 480);
}

TEST(IRCabinetProcessor, BlockSizeChangeKeepsTheResponseAndSplitsDoNotMatter)
{
    auto h = noise(700, 10);
    const auto x = noise(3000, 11);

    Processor a(44100.0f);
    prepare(a, 64, false);
    ASSERT_TRUE(a.setImpulseResponse(h.data(), 700));
    a.setResonanceMix(0.3f);
    const auto reference = run(a, x, {64});

    Processor b(44100.0f);
    prepare(b, 64, false);
    ASSERT_TRUE(b.setImpulseResponse(h.data(), 700));
    b.setResonanceMix(0.3f);
    // Called after the load and before any audio, so both processors start from silence and differ
    // in block size alone.
    b.setBlockSize(512); // rebuilt for the new block size, same response
    // None of these calls exceeds the new block size, and the odd lengths put call boundaries
    // inside the 512-sample blocks. The tolerance below allows for the different rounding of the
    // two block sizes.
    const auto split = run(b, x, {1, 511, 7, 100, 512, 3});
    EXPECT_EQ(b.getActiveConvolver().getLength(), 700);
    EXPECT_EQ(b.getActiveConvolver().getBlockSize(), 512);
    expectClose(split, reference, 2e-5);
}

TEST(IRCabinetDualChannelProcessor, BalanceAndFormsFollowTheChannels)
{
    Pyrix::IRCabinetDualChannelProcessor<float, 1> pair;
    pair.setBlockSize(64);
    for (int c = 0; c < 2; ++c)
    {
        pair.getProcessor(c).setHighPassMix(0.0f);
        pair.getProcessor(c).setLowPassMix(0.0f);
    }
    // Marks channel 1, so that the output shows which processor produced it.
    pair.getProcessor(1).setOutputGain(2.0f);
    const auto x = noise(64, 12);
    std::vector<float> l(64), r(64);

    // Balance 0: the one-input stereo form leaves output 2 silent.
    pair.processMonoToStereo(x.data(), l.data(), r.data(), 64);
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_NEAR(l[i], x[i], 1e-6);
        ASSERT_EQ(r[i], 0.0f);
    }
    pair.setBalance(0.5f);
    pair.processMonoToStereo(x.data(), l.data(), r.data(), 64);
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_NEAR(l[i], 0.5f * x[i], 1e-6);
        // Half of x and not x itself: the processor with gain 2 has no part in this form, and
        // balance splits the output of processor 0 between the two sides.
        ASSERT_NEAR(r[i], 0.5f * x[i], 1e-6);
    }
    // Dual mono: each channel its own processor, no balance.
    pair.processDualMono(x.data(), x.data(), l.data(), r.data(), 64);
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_NEAR(l[i], x[i], 1e-6);
        ASSERT_NEAR(r[i], 2.0f * x[i], 1e-6);
    }
    // Polarity on both channels.
    pair.setPhaseInverted(true);
    EXPECT_EQ(pair.getProcessor(0).getInputGain(), -1.0f);
    EXPECT_EQ(pair.getProcessor(1).getInputGain(), -1.0f);
}

} // namespace

namespace
{
// At 96 kHz, 20 ms is 1920 samples, twice the length of the 960-sample fade, so the impulse at
// 3000 enters once the fade is over and must come out at 4920.
TEST(IRCabinetProcessor, TheWholeDelayRangeFitsTheLinesAtEveryPreparedRate)
{
    // The lines are sized at preparation for 20 ms at the rate: a delay
    // change on the audio thread never grows (or clamps) a line.
    Pyrix::IRCabinetDualChannelProcessor<float, 1> pair;
    pair.setSampleRate(96000.0f);
    pair.setBlockSize(64);
    Processor& p = pair.getProcessor(0);
    p.setHighPassMix(0.0f);
    p.setLowPassMix(0.0f);
    // Read after the rate and block size are set but before the delay changes; the comparison
    // below then shows that the change did not resize either line.
    const int capacity = p.delayCrossfader.getActive().getCapacity();
    EXPECT_GT(capacity, 1920);
    pair.setDelay(20.0f);
    std::vector<float> in(8192, 0.0f), out(8192);
    in[3000] = 1.0f;
    for (size_t pos = 0; pos < in.size(); pos += 64)
        p.processMono(in.data() + pos, out.data() + pos, 64);
    EXPECT_EQ(p.delayCrossfader.getActive().getCapacity(), capacity);
    EXPECT_EQ(p.delayCrossfader.getStandby().getCapacity(), capacity);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i == 3000 + 1920 ? 1.0f : 0.0f, 1e-6) << i;
}

// One thread writes the gain's magnitude while the other flips its sign. Both live in one value,
// so a magnitude write that put back an outdated sign would undo the last flip.
TEST(IRCabinetProcessor, APolarityFlipRacingWithGainWritesIsNeverLost)
{
    Processor p(44100.0f);
    std::thread gains([&] {
        // The magnitudes run from 0.25 to 6.25 and do not reach zero, so the sign of the final
        // gain can be checked.
        for (int i = 0; i < 20000; ++i)
            p.setInputGainMagnitude(0.25f + static_cast<float>(i % 7));
    });
    // The count is odd so that the last call, with i = 20000, sets the inverted state.
    for (int i = 0; i < 20001; ++i)
        p.setPhaseInverted(i % 2 == 0);
    gains.join();
    EXPECT_TRUE(p.isPhaseInverted());
    EXPECT_LT(p.getInputGain(), 0.0f);
}
} // namespace

// One channel alone and two channels rendered together take different loops
// (the mono one keeps the resonance filter's state pairs in vector
// registers; a fully wet filter pair runs its two sections side by side):
// every setting gives the same samples either way.
TEST(IRCabinetProcessor, OneChannelAndTwoTogetherGiveTheSameSamples)
{
    struct Setting
    {
        float resonanceMix, highPassMix, lowPassMix;
    };
    // The first three settings have both filters fully wet and vary the resonance from dry to wet.
    // The last three have at least one filter partly or fully off, which covers the other way of
    // running the pair.
    const Setting settings[] = {{0.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},
                                {0.5f, 0.5f, 1.0f}, {0.3f, 0.0f, 0.0f}, {0.7f, 1.0f, 0.25f}};
    const auto h = noise(900, 21);
    const auto x = noise(4000, 22);
    for (const Setting& s : settings)
    {
        SCOPED_TRACE(testing::Message() << "resonance " << s.resonanceMix << ", high-pass " << s.highPassMix
                                        << ", low-pass " << s.lowPassMix);
        // Three separate processors, because rendering advances the history: one shared between
        // the two paths would hear the input twice.
        Processor p[3] = {Processor(48000.0f), Processor(48000.0f), Processor(48000.0f)};
        for (Processor& q : p)
        {
            q.setSampleRate(48000.0f);
            q.setBlockSize(64);
            ASSERT_TRUE(q.setImpulseResponse(h.data(), 900));
            q.setResonanceMix(s.resonanceMix);
            q.setHighPassFrequency(80.0f);
            q.setLowPassFrequency(6000.0f);
            q.setHighPassMix(s.highPassMix);
            q.setLowPassMix(s.lowPassMix);
        }
        std::vector<float> alone(x.size()), first(x.size()), second(x.size());
        for (size_t pos = 0; pos < x.size(); pos += 64)
        {
            // 4000 is 62 blocks of 64 plus 32, so the last round also compares the two paths on a
            // short block.
            const auto n = static_cast<int32_t>(std::min<size_t>(64, x.size() - pos));
            p[0].renderMono(x.data() + pos, alone.data() + pos, n);
            Processor* pair[2] = {&p[1], &p[2]};
            const float* in[2] = {x.data() + pos, x.data() + pos};
            float* out[2] = {first.data() + pos, second.data() + pos};
            Processor::renderChannels<2>(pair, in, out, n);
        }
        // No tolerance: both loops must round in the same places.
        EXPECT_EQ(alone, first);
        EXPECT_EQ(alone, second);
    }
}

// The band-limiting pair, fully wet, is the high-pass section and then the
// low-pass section (the first's output rounded to float) run sample by
// sample: the processor's output equals its filters-off output put through
// copies of its two sections, whatever the block split.
TEST(IRCabinetProcessor, FullyWetFiltersAreTheirTwoSectionsInSeries)
{
    const auto h = noise(600, 31);
    const auto x = noise(3000, 32);
    // Covers full blocks, single samples and a mix of odd and even lengths, so the sections must
    // hand over their state correctly at any call boundary.
    for (const std::vector<int>& blocks : {std::vector<int>{64}, std::vector<int>{1}, std::vector<int>{2, 61, 1, 64}})
    {
        SCOPED_TRACE(blocks.size());
        Processor wet(48000.0f), off(48000.0f);
        for (Processor* q : {&wet, &off})
        {
            q->setSampleRate(48000.0f);
            q->setBlockSize(64);
            ASSERT_TRUE(q->setImpulseResponse(h.data(), 600));
            q->setResonanceMix(0.4f);
            q->setHighPassFrequency(120.0f);
            q->setLowPassFrequency(5000.0f);
        }
        off.setHighPassMix(0.0f);
        off.setLowPassMix(0.0f);
        const auto got = run(wet, x, blocks);
        auto want = run(off, x, blocks);

        // Copied after the run, since the requested frequencies are designed in its first block;
        // the two asserts below confirm it.
        VicanekFilter<double> highPass = wet.getHighPassFilter();
        VicanekFilter<double> lowPass = wet.getLowPassFilter();
        ASSERT_EQ(highPass.frequency, 120.0f);
        ASSERT_EQ(lowPass.frequency, 5000.0f);
        // The copies carry the history of the whole run, while the output under test began from
        // silence.
        highPass.resetHistory();
        lowPass.resetHistory();
        for (float& v : want)
        {
            highPass.processBlock(&v, &v, 1);
            lowPass.processBlock(&v, &v, 1);
        }
        EXPECT_EQ(got, want);
    }
}
