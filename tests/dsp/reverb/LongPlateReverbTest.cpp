/*
 * Tests a plate reverb built on two cores, one active and one standby, that crossfade when the
 * pre-delay or time changes. Some tests read delay lengths, taps and filter settings straight from
 * the cores; others render noise, sines or an impulse and check level, decay, silence or exact
 * equality. Pre-delay and time changes wait for a rendered block and then fade over 500 ms, while
 * decay reaches both cores at once. Tests of a changed setting therefore render before they look,
 * and choose the core by whether the fade is over.
 */
#include "dsp/reverb/LongPlateReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Pyrix;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The seed fixes the sequence, so runs are repeatable and two instances can be given the same
// input. Values lie from -amplitude up to, but not including, +amplitude.
std::vector<double> noise(std::size_t n, unsigned seed, double amplitude = 0.5)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(rng);
    return x;
}

std::vector<double> sine(std::size_t n, double frequency, double rate, double amplitude = 0.5)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(2.0 * pi * frequency * static_cast<double>(i) / rate);
    return x;
}

// Sets the block size along with the rate, so tests can render as soon as the fixture exists.
struct Reverb
{
    explicit Reverb(float rate = 44100.0f, int block = 512) : reverb("Reverb", rate) { reverb.setBlockSize(block); }

    // Takes the value in the parameter's own unit, such as 200 for a pre-delay in milliseconds or
    // 500 for a cutoff in hertz. The reverb's setParameter takes a normalized value from 0 to 1
    // instead, so the two can't be exchanged.
    void setPlain(int index, float plain) { reverb.setPlainParameter(index, plain); }

    LongPlateReverb reverb;
};

// Call it again after rendering: once a fade has ended the active core is the one with the new
// setting, and a reference taken earlier may name the other core.
const DattorroReverb<double>& activeCore(const LongPlateReverb& r)
{
    return r.getCore().getActive();
}

} // namespace

TEST(LongPlateReverb, LineLengthsAt44100)
{
    Reverb r;
    const auto& core = activeCore(r.reverb);
    // Lengths in samples at 44.1 kHz. The tests below reuse them to show that the time parameter
    // leaves the tank alone and that doubling the sample rate doubles a line.
    const int tank[4] = {6599, 5513, 6249, 4687};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(core.getTankDelay(i).getDelay(), tank[i]) << i;
    const int diffusers[8] = {211, 159, 562, 411, 1020, 2668, 1370, 3936};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(core.getDiffuser(i).line.getDelay(), diffusers[i]) << i;
    EXPECT_EQ(core.getExcursion(), 24);
    // "Pre Delay" 0 is a pre-delay of one sample.
    EXPECT_EQ(core.getPreDelayLine().getDelay(), 1);
    EXPECT_EQ(core.getEarlyLine(0).getTapCount(), 5);
    // Taps keep their fraction while the lines have whole lengths: 67.1 ms is 2959.11 samples and
    // 121.8709 ms about 5374.51.
    EXPECT_NEAR(core.getEarlyLine(0).getTapDelay(4), 67.1 * 44.1, 1e-9);
    EXPECT_NEAR(core.getOutputTap(8), 121.8709 * 44.1, 1e-9);
}

TEST(LongPlateReverb, TimeScalesDiffusersAndTapsButNotTheTank)
{
    Reverb r;
    r.setPlain(LongPlateReverb::timeParameter, 0.1f);
    std::vector<double> x(64, 0.0), y(64);
    // Silence is enough here, since the block is needed only to make the reverb take up the
    // parameter. It covers 64 of the fade's 22050 samples, so the fade is still running when the
    // standby core is read.
    r.reverb.processMono(x.data(), y.data(), 64); // adopts the change, starts the fade
    // The new value lives in the standby core until the fade completes.
    const auto& core = r.reverb.getCore().getStandby();
    // A tenth of the full lengths, rounded up: 211 gives 21.1 and so 22, 2668 gives 266.8 and so
    // 267. The excursion follows the same rule, 24 becoming 2.4 and then 3.
    const int diffusers[8] = {22, 16, 57, 42, 102, 267, 137, 394};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(core.getDiffuser(i).line.getDelay(), diffusers[i]) << i;
    EXPECT_EQ(core.getExcursion(), 3);
    // The factor stays a float literal so that the expected value carries the same rounding as the
    // parameter, which is stored as a float.
    EXPECT_NEAR(core.getOutputTap(1), 0.1f * 99.92943 * 44.1, 1e-3);
    const int tank[4] = {6599, 5513, 6249, 4687};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(core.getTankDelay(i).getDelay(), tank[i]) << i;
}

TEST(LongPlateReverb, DirectParametersReachBothCores)
{
    struct Case
    {
        float decay;
        double diffuserCoefficient;
    };
    // The coefficient follows decay + 0.15, held between 0.25 and 0.5. A decay of 0 would give
    // 0.15 and is raised to 0.25, 0.2 gives 0.35 unchanged, and 1 would give 1.15 and is cut to
    // 0.5.
    const Case cases[] = {{0.0f, 0.25}, {0.1f, 0.25}, {0.2f, 0.35}, {0.35f, 0.5}, {1.0f, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.decay);
        Reverb r;
        r.setPlain(LongPlateReverb::decayParameter, c.decay);
        // No block has been rendered yet, so the value must have gone to both cores directly. Were
        // the standby core left behind, a later fade would also change the decay.
        EXPECT_NEAR(r.reverb.getCore().getActive().getDiffuser(5).coefficient, c.diffuserCoefficient, 1e-7);
        EXPECT_NEAR(r.reverb.getCore().getStandby().getDiffuser(7).coefficient, c.diffuserCoefficient, 1e-7);
    }
    Reverb r;
    // "Bandwidth" 1: the bandwidth filter passes, the early smoothers too.
    EXPECT_EQ(activeCore(r.reverb).getBandwidthFilter().a, 1.0);
    EXPECT_EQ(activeCore(r.reverb).getEarlySmoother(0).a, 1.0);
    EXPECT_DOUBLE_EQ(activeCore(r.reverb).getDampingFilter(1).a, 0.5);
    EXPECT_FLOAT_EQ(r.reverb.getHighPass(0).frequency, 20.0f);
    // Half of 44100, so the low-pass starts fully open.
    EXPECT_FLOAT_EQ(r.reverb.getLowPass(1).frequency, 22050.0f);
    r.reverb.setParameter(LongPlateReverb::hpfFrequencyParameter, 0.5f);
    // The knob is not linear: its midpoint gives 20 + 98 = 118 Hz, where a straight line over the
    // same 980 Hz would give 510. The setting must reach the filter of the second channel too.
    EXPECT_NEAR(r.reverb.getHighPass(1).frequency, 20.0 + 980.0 * 0.5 / 5.0, 1e-3);
}

TEST(LongPlateReverb, WetZeroGivesTheDryInputExactly)
{
    const auto xl = noise(3000, 1);
    const auto xr = noise(3000, 2);
    for (float dry : {1.0f, 0.5f})
    {
        SCOPED_TRACE(dry);
        Reverb r;
        r.reverb.setParameter(LongPlateReverb::wetLevelParameter, 0.0f);
        r.reverb.setParameter(LongPlateReverb::dryLevelParameter, dry);
        // Both filters are moved well into the audible band, so a dry signal sent through them by
        // mistake would no longer match the input.
        r.setPlain(LongPlateReverb::hpfFrequencyParameter, 500.0f);
        r.setPlain(LongPlateReverb::lpfFrequencyParameter, 5000.0f);
        std::vector<double> m(xl.size()), sl(xl.size()), sr(xl.size()), tl(xl.size()), tr(xl.size());
        for (std::size_t done = 0; done < xl.size(); done += 500)
        {
            // The three forms share one reverb and so mix their histories, which is harmless only
            // because the wet level is 0. The right input differs from the left to expose a dry
            // path that takes the wrong channel.
            r.reverb.processMono(xl.data() + done, m.data() + done, 500);
            r.reverb.processMonoToStereo(xl.data() + done, sl.data() + done, sr.data() + done, 500);
            r.reverb.processStereo(xl.data() + done, xr.data() + done, tl.data() + done, tr.data() + done, 500);
        }
        for (std::size_t i = 0; i < xl.size(); ++i)
        {
            // Exact equality is fair because 1 and 0.5 are represented exactly and scale a sample
            // without rounding.
            ASSERT_EQ(m[i], dry * xl[i]) << i;
            ASSERT_EQ(sl[i], dry * xl[i]) << i;
            ASSERT_EQ(sr[i], dry * xl[i]) << i;
            ASSERT_EQ(tl[i], dry * xl[i]) << i;
            ASSERT_EQ(tr[i], dry * xr[i]) << i;
        }
    }
}

TEST(LongPlateReverb, ImpulseGivesAFiniteDecayingTail)
{
    Reverb r;
    r.reverb.setParameter(LongPlateReverb::dryLevelParameter, 0.0f);
    r.reverb.setParameter(LongPlateReverb::wetLevelParameter, 1.0f);
    r.reverb.setParameter(LongPlateReverb::decayParameter, 0.7f);
    // Three seconds don't divide evenly by 512: after 258 full blocks 204 samples remain, which
    // the minimum below takes care of.
    const std::size_t n = 44100 * 3;
    std::vector<double> x(n, 0.0), yl(n), yr(n);
    x[0] = 1.0;
    for (std::size_t done = 0; done < n; done += 512)
    {
        const int len = static_cast<int>(std::min<std::size_t>(512, n - done));
        r.reverb.processMonoToStereo(x.data() + done, yl.data() + done, yr.data() + done, len);
    }
    // Checks every sample it adds for being finite, so the two sums below can't be spoiled by an
    // infinity or NaN without a report.
    auto energy = [&](const std::vector<double>& y, std::size_t a, std::size_t b) {
        double e = 0.0;
        for (std::size_t i = a; i < b; ++i)
        {
            EXPECT_TRUE(std::isfinite(y[i]));
            e += y[i] * y[i];
        }
        return e;
    };
    // Compares the first half second with the last, both channels together. The factor of 1e-3
    // asks for a fall of at least 30 dB.
    const double first = energy(yl, 0, 22050) + energy(yr, 0, 22050);
    const double last = energy(yl, n - 22050, n) + energy(yr, n - 22050, n);
    EXPECT_GT(first, 1e-3);
    EXPECT_LT(last, first * 1e-3);
    // The two outputs are different taps of the tank.
    EXPECT_NE(yl, yr);
    // Nothing before the shortest path through the plate reaches the output:
    // the first sample carries no wet signal yet.
    EXPECT_EQ(yl[0], 0.0);
}

TEST(LongPlateReverb, TailDecaysWithoutSubnormalSamples)
{
    // A long decay rung by noise, then ten seconds of silence: the tail falls
    // towards zero without ever producing a subnormal value.
    Reverb r(48000.0f, 128);
    r.reverb.setParameter(LongPlateReverb::dryLevelParameter, 0.0f);
    r.reverb.setParameter(LongPlateReverb::decayParameter, 0.6f);
    // Eleven seconds at 48 kHz are exactly 4125 blocks of 128, so the loop needs no shorter last
    // block.
    const std::size_t n = 48000 * 11;
    std::vector<double> x(n, 0.0), yl(n), yr(n);
    const auto burst = noise(4800, 11);
    std::copy(burst.begin(), burst.end(), x.begin());
    for (std::size_t done = 0; done < n; done += 128)
        r.reverb.processMonoToStereo(x.data() + done, yl.data() + done, yr.data() + done, 128);
    std::size_t subnormal = 0;
    // Each comparison counts as 0 or 1, so one index can add up to 2.
    for (std::size_t i = 0; i < n; ++i)
        subnormal += (std::fpclassify(yl[i]) == FP_SUBNORMAL) + (std::fpclassify(yr[i]) == FP_SUBNORMAL);
    EXPECT_EQ(subnormal, 0u);
    // Nor does the tank hold any.
    const auto& core = activeCore(r.reverb);
    // These lines hold float samples, which turn subnormal below about 1.2e-38, long before a
    // double output would near 2.2e-308. A clean output alone would therefore not prove that the
    // tank is free of them. The whole buffer is scanned, not just the part within the current
    // delay.
    auto countSubnormal = [](const DelayLine<float>& line) {
        std::size_t count = 0;
        for (std::int32_t i = 0; i < line.getCapacity(); ++i)
            count += std::fpclassify(line.getBuffer()[i]) == FP_SUBNORMAL;
        return count;
    };
    std::size_t inTank = 0;
    for (int i = 0; i < 4; ++i)
        inTank += countSubnormal(core.getTankDelay(i));
    for (int i = 0; i < 8; ++i)
        inTank += countSubnormal(core.getDiffuser(i).line);
    EXPECT_EQ(inTank, 0u);
    // The first sample after the burst must still sound, or the counts above would pass on a
    // reverb that is simply silent.
    EXPECT_GT(std::fabs(yl[4800]) + std::fabs(yr[4800]), 0.0);
    EXPECT_LT(std::fabs(yl[n - 1]) + std::fabs(yr[n - 1]), 1e-6);
}

TEST(LongPlateReverb, MonoIsTheSumOfBothSides)
{
    // With the filters open the mono output equals the sum of the
    // mono-to-stereo outputs (up to the filters' rounding).
    Reverb a, b;
    // Two instances are needed because each render advances the tank; one reverb asked for both
    // forms would hear the input twice.
    for (Reverb* r : {&a, &b})
    {
        r->reverb.setParameter(LongPlateReverb::dryLevelParameter, 0.0f);
        r->reverb.setParameter(LongPlateReverb::wetLevelParameter, 1.0f);
    }
    const auto x = noise(8192, 3);
    std::vector<double> m(x.size()), l(x.size()), rr(x.size());
    for (std::size_t done = 0; done < x.size(); done += 512)
    {
        a.reverb.processMono(x.data() + done, m.data() + done, 512);
        b.reverb.processMonoToStereo(x.data() + done, l.data() + done, rr.data() + done, 512);
    }
    double peak = 0.0, error = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        peak = std::max(peak, std::fabs(m[i]));
        error = std::max(error, std::fabs(m[i] - (l[i] + rr[i])));
    }
    EXPECT_GT(peak, 0.01);
    // The filters are linear, so filtering the sum or summing the filtered sides differs only by
    // rounding. The limit grows with the peak but never drops below 1e-9.
    EXPECT_LT(error, 1e-9 * std::max(1.0, peak));
}

TEST(LongPlateReverb, AnyBlockSplitGivesIdenticalOutputWithoutChanges)
{
    const auto xl = noise(10000, 4);
    const auto xr = noise(10000, 5);
    // One instance takes the input in a single call, the other in random pieces within its
    // prepared size. No parameter moves, because a change is taken up at a block and a fade ends
    // with one, which ties the result to the block borders.
    Reverb whole(44100.0f, 10000), split(44100.0f, 512);
    std::vector<double> al(xl.size()), ar(xl.size()), bl(xl.size()), br(xl.size());
    whole.reverb.processStereo(xl.data(), xr.data(), al.data(), ar.data(), static_cast<int>(xl.size()));
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> length(1, 512);
    for (std::size_t done = 0; done < xl.size();)
    {
        const int n = std::min<int>(length(rng), static_cast<int>(xl.size() - done));
        split.reverb.processStereo(xl.data() + done, xr.data() + done, bl.data() + done, br.data() + done, n);
        done += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(al, bl);
    EXPECT_EQ(ar, br);
}

TEST(LongPlateReverb, PreDelayAndTimeChangesFadeWithoutJumps)
{
    struct Case
    {
        int parameter;
        float plain;
    };
    const Case cases[] = {{LongPlateReverb::preDelayParameter, 200.0f},
                          {LongPlateReverb::preDelayParameter, 57.0f},
                          {LongPlateReverb::timeParameter, 0.1f},
                          {LongPlateReverb::timeParameter, 0.55f}};
    const auto x = sine(44100 * 2, 220.0, 44100.0);
    // Must be a multiple of the 441-sample block: the loop below makes the change when done equals
    // this value, here at the start of block 100.
    const std::size_t changeAt = 44100;
    auto configure = [](Reverb& r) {
        r.reverb.setParameter(LongPlateReverb::dryLevelParameter, 0.0f);
        r.reverb.setParameter(LongPlateReverb::wetLevelParameter, 1.0f);
        r.reverb.setParameter(LongPlateReverb::decayParameter, 0.6f);
    };
    auto render = [](Reverb& r, const double* in, double* out, std::size_t n) {
        for (std::size_t done = 0; done < n; done += 441)
            r.reverb.processMono(in + done, out + done, static_cast<int>(std::min<std::size_t>(441, n - done)));
    };
    // The sound of the old setting, never changed.
    Reverb old;
    configure(old);
    std::vector<double> yOld(x.size());
    render(old, x.data(), yOld.data(), x.size());

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        SCOPED_TRACE(c.plain);
        // The sound of the new setting from a silent start at the change.
        Reverb fresh;
        configure(fresh);
        // Without the crossfade the new setting applies outright, so this render is the pure
        // target sound. It has to be switched off before the parameter is set and the first block
        // is rendered.
        fresh.reverb.getCore().setCrossfadeEnabled(false);
        fresh.setPlain(c.parameter, c.plain);
        // Zeros fill the time before the change, which keeps yNew on the same index as y and yOld.
        std::vector<double> yNew(x.size(), 0.0);
        render(fresh, x.data() + changeAt, yNew.data() + changeAt, x.size() - changeAt);

        Reverb r;
        configure(r);
        std::vector<double> y(x.size());
        bool fadeSeen = false;
        // Zero means not ended yet. It is set once, to the end of the first block after which the
        // fade is no longer running.
        std::size_t fadeEnd = 0;
        for (std::size_t done = 0; done < x.size(); done += 441)
        {
            if (done == changeAt)
                r.setPlain(c.parameter, c.plain);
            r.reverb.processMono(x.data() + done, y.data() + done, 441);
            if (r.reverb.getCore().isFading())
                fadeSeen = true;
            else if (fadeSeen && fadeEnd == 0)
                fadeEnd = done + 441;
        }
        ASSERT_TRUE(fadeSeen);
        // The fade lasts 500 ms, 22050 samples, and ends with the block that
        // reaches it.
        EXPECT_GE(fadeEnd, changeAt + 22050);
        EXPECT_LE(fadeEnd, changeAt + 22050 + 441);
        // The core numbers its parameters from the pre-delay on, so subtracting that index turns
        // the reverb's number into the core's.
        EXPECT_NEAR(activeCore(r.reverb).getParameter(c.parameter - LongPlateReverb::preDelayParameter), c.plain, 1e-6);

        // Up to the change the output is the old sound; then no step is
        // larger than the steps of the two sounds it moves between (plus
        // what the fade's own slope can add).
        for (std::size_t i = 0; i < changeAt; ++i)
            ASSERT_EQ(y[i], yOld[i]) << i;
        // worst is how far a step exceeds the larger step of the two pure sounds at the same
        // sample; largest is the biggest step of all and catches a jump that one of those sounds
        // happens to share.
        double worst = 0.0, largest = 0.0;
        for (std::size_t i = changeAt; i < fadeEnd; ++i)
        {
            const double step = std::fabs(y[i] - y[i - 1]);
            const double allowed = std::max(std::fabs(yOld[i] - yOld[i - 1]), std::fabs(yNew[i] - yNew[i - 1]));
            worst = std::max(worst, step - allowed);
            largest = std::max(largest, step);
        }
        // A fade spread over 22050 samples moves its gains by something like 5e-5 per sample, so
        // the two sounds blending adds far less than this limit, while a click would exceed it.
        EXPECT_LT(worst, 1e-3);
        EXPECT_LT(largest, 0.05);
        // After the fade the output is the new sound (once the wet filters
        // have forgotten the last of the old one).
        for (std::size_t i = fadeEnd; i < y.size(); ++i)
            ASSERT_NEAR(y[i], yNew[i], i < fadeEnd + 4410 ? 2e-3 : 1e-6) << i;
    }
}

TEST(LongPlateReverb, PreDelayLineIsSizedForItsMaximumAtPreparation)
{
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        Reverb r;
        r.reverb.setSampleRate(rate);
        // Both capacities are read before any rendering, as the reference for the check that no
        // line has grown.
        const std::int32_t capacity = activeCore(r.reverb).getPreDelayLine().getCapacity();
        const std::int32_t standbyCapacity = r.reverb.getCore().getStandby().getPreDelayLine().getCapacity();
        // 200 ms and no more.
        EXPECT_EQ(activeCore(r.reverb).getPreDelayLine().getMaxDelay(),
                  static_cast<std::int32_t>(std::ceil(rate * 0.2)));

        r.setPlain(LongPlateReverb::preDelayParameter, 200.0f);
        std::vector<double> x(512, 0.0), y(512);
        // Renders a little over one second, 89 blocks or 45568 samples at 44.1 kHz, so the 500 ms
        // fade is certain to be over.
        for (int i = 0; i < 3 + static_cast<int>(rate) / 512; ++i)
            r.reverb.processMono(x.data(), y.data(), 512);
        EXPECT_FALSE(r.reverb.getCore().isFading());
        const auto& line = activeCore(r.reverb).getPreDelayLine();
        EXPECT_EQ(line.getDelay(), static_cast<std::int32_t>(std::ceil(rate * 0.2)));
        // No line grew while rendering.
        EXPECT_EQ(line.getCapacity(), std::max(capacity, standbyCapacity));
        EXPECT_EQ(r.reverb.getCore().getStandby().getPreDelayLine().getCapacity(), std::min(capacity, standbyCapacity));
    }
}

TEST(LongPlateReverb, EarlyReflectionLinesHoldTheirTapsAndABlockAtEveryRate)
{
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        Reverb r;
        r.reverb.setSampleRate(rate);
        for (int side : {0, 1})
        {
            const auto& early = activeCore(r.reverb).getEarlyLine(side);
            // The two limits below leave a narrow window at low rates. A longest tap of 67.1 ms at
            // 22050 Hz is about 1480 samples, so the capacity must lie between roughly 1610 and
            // 3528.
            double longest = 0.0;
            for (std::int32_t i = 0; i < early.getTapCount(); ++i)
                longest = std::max(longest, early.getTapDelay(i));
            // Every tap of a whole block of 128 reads back at once ...
            EXPECT_GE(early.getLine().getCapacity(), longest + 128.0 + 2.0);
            // ... in a line of a fraction of a second (the taps end at 67.1 ms).
            EXPECT_LE(early.getLine().getCapacity(), 0.16 * rate);
        }
    }
}

TEST(LongPlateReverb, SampleRateKeepsDurationsAndCutoffs)
{
    Reverb r;
    // The rate changes after construction, and the cores must already be converted when they are
    // read, with no block rendered in between.
    r.reverb.setSampleRate(88200.0f);
    const auto& core = activeCore(r.reverb);
    EXPECT_EQ(core.getTankDelay(0).getDelay(), 2 * 6599);
    EXPECT_NEAR(core.getOutputTap(8), 121.8709 * 88.2, 1e-6);
    EXPECT_NEAR(core.getEarlyLine(1).getTapDelay(0), 13.3 * 88.2, 1e-6);
    EXPECT_EQ(core.getExcursion(), 48);
    // Damping 0.5 stands for a cutoff; the coefficient at twice the rate
    // keeps it.
    const double w44 = 0.5 / (1.0 - 0.5);
    // The coefficient a stands for a / (1 - a), a measure proportional to cutoff over sample rate.
    // For 0.5 that is 1; at twice the rate it halves to 0.5, and turning it back gives 0.5 / 1.5,
    // or one third.
    const double w88 = w44 / 2.0;
    EXPECT_NEAR(core.getDampingFilter(0).a, w88 / (w88 + 1.0), 1e-6);
    // The crossfade keeps 500 ms.
    EXPECT_EQ(r.reverb.getCore().getFadeLength(), 44100);
    EXPECT_FLOAT_EQ(r.reverb.getHighPass(0).sampleRate, 88200.0f);

    // A processor built for another rate runs at it from the start.
    LongPlateReverb direct("Reverb", 48000.0f);
    // Checks that the constructor's rate reaches both the core and the filters without a later
    // setSampleRate call.
    EXPECT_FLOAT_EQ(direct.getCore().getActive().getSampleRate(), 48000.0f);
    EXPECT_FLOAT_EQ(direct.getLowPass(0).sampleRate, 48000.0f);
}

TEST(LongPlateReverb, ResetSilencesTheTail)
{
    Reverb r;
    r.reverb.setParameter(LongPlateReverb::dryLevelParameter, 0.0f);
    r.reverb.setParameter(LongPlateReverb::wetLevelParameter, 1.0f);
    const auto x = noise(4096, 6);
    std::vector<double> y(4096);
    // Plays just the first 512 samples of the noise. An early tap at 13.3 ms, about 587 samples,
    // would bring them out after this block, so without the reset they would be heard in the
    // silence that follows.
    r.reverb.processMono(x.data(), y.data(), 512);
    r.reverb.reset();
    std::vector<double> silence(4096, 0.0);
    for (int done = 0; done < 4096; done += 512)
        r.reverb.processMono(silence.data() + done, y.data() + done, 512);
    // The silent run has overwritten the whole of y, so the noise block's output plays no part.
    // Exact zeros are required because a cleared reverb fed with zeros has nothing to decay.
    for (double v : y)
        ASSERT_EQ(v, 0.0);
}

TEST(LongPlateReverb, StatusBypassesTheSignal)
{
    Reverb r;
    r.reverb.setParameter(LongPlateReverb::statusParameter, 0.0f);
    EXPECT_EQ(r.reverb.getProcessingState(), ProcessingState::Bypassed);
    const auto x = noise(512, 7);
    std::vector<double> y(512);
    r.reverb.processMono(x.data(), y.data(), 512);
    // Compared with the untouched input, so a bypass that still applied the dry level or a filter
    // would fail whenever that altered a sample.
    EXPECT_EQ(y, x);
    r.reverb.setParameter(LongPlateReverb::statusParameter, 1.0f);
    EXPECT_EQ(r.reverb.getProcessingState(), ProcessingState::Active);
}
