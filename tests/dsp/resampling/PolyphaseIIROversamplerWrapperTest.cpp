/*
 * Tests a wrapper that raises audio by a factor of 1, 2, 4 or 8 through half-band stages, runs
 * inner processors at the high rate and filters the result back down. The fixture plugs in two
 * gain-only processors, so whatever else happens to a signal comes from the stages. Tests read the
 * reported figures, or render a signal and compare it with a fitted sine or with the output of a
 * second fixture. Stage history carries over between render calls, so exact comparisons start from
 * a new fixture, a factor change or a reset.
 */
#include "dsp/resampling/PolyphaseIIROversamplerWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>
#include "support/Noise.h"

using namespace Pyrix;

namespace
{
constexpr double pi = 3.14159265358979323846;

// An inner processor that scales its input and reports a fixed latency; it
// remembers the rate and block size it was told.
class ScalingProcessor : public SpecializedAudioProcessor<double>
{
public:
    // The 44100 is only a starting value: the wrapper replaces it with its own rate times the
    // factor, for example 128000 for 32000 at factor 4.
    explicit ScalingProcessor(double g = 1.0, float latencySamples = 0.0f)
        : SpecializedAudioProcessor<double>(1, 1, 44100.0f), gain(g), latency(latencySamples)
    {}

    using AudioProcessor::renderMono;
    // Each output depends only on the input of the same index, so block borders can't show in this
    // part of the chain.
    void renderMono(const double* in, double* out, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = gain * in[i];
        // Counts samples at the high rate: a wrapper call with 128 samples at factor 8 adds 1024.
        samplesRendered += n;
    }

    // The figure is reported but no delay is applied, which lets a test check the wrapper's
    // latency sum on its own. It counts samples at the high rate.
    float getProcessingLatency() const override { return latency; }
    // There is no history to clear, so the call is just counted.
    void resetState() override { ++resets; }

    double gain;
    float latency;
    std::int64_t samplesRendered = 0;
    int resets = 0;
};

// One row per doubling, lowest rate first; the last number is the section count. Later stages
// manage with fewer sections because at a higher rate the audio band fills less of the spectrum,
// leaving the filter more room to fall. The 16 is not a row count: the three added rows give three
// stages.
Array<PolyphaseIIRPrototype<double>> systemPrototypes()
{
    Array<PolyphaseIIRPrototype<double>> table(16);
    table.add({0.01, 0.0, 8});
    table.add({0.025, 0.0, 4});
    table.add({0.05, 0.0, 2});
    return table;
}

// Builds a wrapper ready to render. The raw pointers are kept to inspect or reset the counters of
// the inner processors and are not deleted here.
struct Oversampler
{
    explicit Oversampler(int factor, float rate = 44100.0f, int blockSize = 512, double leftGain = 1.0,
                         double rightGain = 1.0, float innerLatency = 0.0f)
        : wrapper(systemPrototypes(), rate)
    {
        left = new ScalingProcessor(leftGain, innerLatency);
        right = new ScalingProcessor(rightGain, innerLatency);
        // The order assigns the channels: the first processor serves the left channel and the mono
        // form, the second the right channel.
        wrapper.addProcessor(left);
        wrapper.addProcessor(right);
        wrapper.setOversamplingFactor(factor);
        // Given in samples at the outer rate; the inner processors are told this size times the
        // factor, so 512 at factor 8 reaches them as 4096.
        wrapper.setBlockSize(blockSize);
    }

    PolyphaseIIROversamplerWrapper<double, 1> wrapper;
    ScalingProcessor* left;
    ScalingProcessor* right;
};

std::vector<double> noise(std::size_t n, unsigned seed)
{
    return PyrixTest::noise(n, 1.0, seed);
}

// Starts at phase zero on sample 0, which fitSine relies on when it measures the delay against
// sin(w i).
std::vector<double> sine(std::size_t n, double frequency, double rate)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sin(2.0 * pi * frequency * static_cast<double>(i) / rate);
    return x;
}

// Least-squares fit of a sin(w i) + b cos(w i) over [start, end): amplitude
// and the delay (in samples) relative to sin(w i).
void fitSine(const std::vector<double>& y, double w, std::size_t start, std::size_t end, double& amplitude,
             double& delay)
{
    // Sums for the two normal equations, ss a + sc b = ys and sc a + cc b = yc, which are then
    // solved by Cramer's rule.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t i = start; i < end; ++i)
    {
        const double s = std::sin(w * static_cast<double>(i));
        const double c = std::cos(w * static_cast<double>(i));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }
    // Over many periods ss and cc approach half the sample count and sc stays near 0, so det is
    // far from zero. A range of one sample, or w at a multiple of pi, would make it vanish.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    // The delay that follows is known only to within half a period either way, because atan2
    // wraps. At 1 kHz and 44.1 kHz that is 22 samples, well above the 7.4 or so that the stages
    // add at factor 8.
    amplitude = std::hypot(a, b);
    // a sin(wi) + b cos(wi) = A sin(w i + phase) = A sin(w (i - delay))
    delay = -std::atan2(b, a) / w;
}

// Feeds x in consecutive blocks, the last one shorter if needed: 2048 samples in blocks of 300
// make six full blocks and one of 248. The wrapper keeps its history afterwards, so a second call
// continues the same stream. The block must be at least 1, or done would never advance.
std::vector<double> runMono(PolyphaseIIROversamplerWrapper<double, 1>& w, const std::vector<double>& x, int block)
{
    std::vector<double> y(x.size());
    for (std::size_t done = 0; done < x.size();)
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - done));
        w.processMono(x.data() + done, y.data() + done, n);
        done += static_cast<std::size_t>(n);
    }
    return y;
}
} // namespace

TEST(PolyphaseIIROversamplerWrapper, SystemStagesHaveTheDesignedCoefficientsAndLatencies)
{
    Oversampler o(8);
    struct Expected
    {
        int sections;
        double firstPath0;
        double latency;
    };
    const Expected expected[] = {{8, 0.021275, 5.242}, {4, 0.05177, 3.234}, {2, 0.120732, 1.983}};
    // An assertion, not an expectation, because the loop below indexes three stages. Three
    // doublings also explain the maximum factor of 8.
    ASSERT_EQ(o.wrapper.getStageCount(), 3);
    EXPECT_EQ(o.wrapper.getMaxFactor(), 8);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto& up = o.wrapper.getUpsampler(i);
        const auto& down = o.wrapper.getDownsampler(i);
        EXPECT_EQ(up.getCoefficientCount(), expected[i].sections);
        // Half a unit in the fifth decimal, the precision of the coarsest figure in the table,
        // 0.05177.
        EXPECT_NEAR(up.getCoefficients()[0], expected[i].firstPath0, 5e-6);
        EXPECT_NEAR(up.getLatency(), expected[i].latency, 1e-3);
        EXPECT_FLOAT_EQ(down.getLatency(), up.getLatency());
        // All-pass coefficients of a stable half-band design rise through
        // the interleaved sequence and stay inside (0, 1).
        double previous = 0.0;
        for (int k = 0; k < 2 * expected[i].sections; ++k)
        {
            // The index works out to k itself, for example 1 + 2 * 2 = 5 for k = 5, so the two
            // paths are read alternately in storage order, path 0 first.
            const double c = up.getCoefficients()[(k % 2) + 2 * (k / 2)];
            EXPECT_GT(c, previous);
            EXPECT_LT(c, 1.0);
            previous = c;
        }
    }
}

TEST(PolyphaseIIROversamplerWrapper, DerivedSectionCountIsEven)
{
    EXPECT_EQ(deriveHalfbandSectionCount(0.01, 100.0) % 2, 0);
    EXPECT_GE(deriveHalfbandSectionCount(0.01, 100.0), 4);
    Array<PolyphaseIIRPrototype<double>> table(16);
    // A section count of 0 asks the wrapper to derive the count from the other two numbers, so the
    // stage must agree with the free function called with the same pair.
    table.add({0.01, 100.0, 0});
    PolyphaseIIROversamplerWrapper<double, 1> w(table, 44100.0f);
    EXPECT_EQ(w.getUpsampler(0).getCoefficientCount(), deriveHalfbandSectionCount(0.01, 100.0));
}

TEST(PolyphaseIIROversamplerWrapper, ReportedLatencyPerFactor)
{
    const float inner = 8.0f;
    struct Case
    {
        int factor;
        double latency;
    };
    // An up and down pair costs its stage latency once, in samples of that stage's lower rate. The
    // second stage works at twice the outer rate and adds 3.234 / 2 = 1.617, giving 6.859 with the
    // first; the third adds 1.983 / 4. The inner 8 samples shrink by the whole factor: 4, 2 and 1.
    const Case cases[] = {{1, 8.0}, {2, 5.242 + 4.0}, {4, 6.859 + 2.0}, {8, 6.859 + 1.983 / 4.0 + 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        Oversampler o(c.factor, 44100.0f, 512, 1.0, 1.0, inner);
        EXPECT_NEAR(o.wrapper.getProcessingLatency(), c.latency, 2e-3);
    }
}

TEST(PolyphaseIIROversamplerWrapper, SineComesBackAtUnitGainDelayedByTheReportedLatency)
{
    const double rate = 44100.0;
    const double w = 2.0 * pi * 1000.0 / rate;
    const auto x = sine(16384, 1000.0, rate);
    for (int factor : {1, 2, 4, 8})
    {
        SCOPED_TRACE(factor);
        Oversampler o(factor);
        const auto y = runMono(o.wrapper, x, 512);
        double amplitude, delay;
        // The first 4096 samples are left out so that the filters' start-up transient doesn't
        // disturb the fit.
        fitSine(y, w, 4096, y.size(), amplitude, delay);
        EXPECT_LT(std::fabs(20.0 * std::log10(amplitude)), 0.01);
        // Recursive filters delay different frequencies by different amounts, so this agreement is
        // checked at 1 kHz, low in the band, and not claimed for the top of it.
        EXPECT_NEAR(delay, o.wrapper.getProcessingLatency(), 0.01);
        // Nothing but the sine remains: the residual is far below it.
        double residual = 0.0;
        for (std::size_t i = 4096; i < y.size(); ++i)
        {
            const double e = y[i] - amplitude * std::sin(w * (static_cast<double>(i) - delay));
            residual = std::max(residual, std::fabs(e));
        }
        EXPECT_LT(residual, 1e-4);
    }
}

TEST(PolyphaseIIROversamplerWrapper, InterpolatorRejectsTheImage)
{
    // Stage 0 raises a 1 kHz sine to 88.2 kHz; its image at 43.1 kHz must be
    // far below the sine.
    Oversampler o(8);
    auto& up = o.wrapper.getUpsampler(0);
    const auto x = sine(8192, 1000.0, 44100.0);
    std::vector<double> y(2 * x.size());
    // Calls the stage directly, without the wrapper, so the caller passes the left channel's
    // histories itself. Each input sample yields two outputs, hence the doubled size of y.
    up.processUpsample(x.data(), y.data(), static_cast<int>(x.size()), up.getInputStateLeft(), up.getOutputStateLeft());
    // Correlates y with one complex frequency. The result isn't scaled to an amplitude, which
    // doesn't matter because only the ratio of two such values is used.
    auto magnitudeAt = [&](double frequency) {
        std::complex<double> acc(0.0, 0.0);
        const std::size_t start = 4096;
        for (std::size_t i = start; i < y.size(); ++i)
        {
            // Hann window against leakage.
            const double t = static_cast<double>(i - start) / static_cast<double>(y.size() - start);
            // The 12288 samples hold about 139.3 periods of the sine, not a whole number. Cut off
            // hard, its ends could leak up to about 1/12288, or -82 dB, into the image's frequency
            // and hide a filter that meets the -90 dB limit.
            const double win = 0.5 - 0.5 * std::cos(2.0 * pi * t);
            acc += win * y[i] * std::polar(1.0, -2.0 * pi * frequency * static_cast<double>(i) / 88200.0);
        }
        return std::abs(acc);
    };
    const double signal = magnitudeAt(1000.0);
    const double image = magnitudeAt(43100.0);
    EXPECT_LT(20.0 * std::log10(image / signal), -90.0);
}

TEST(PolyphaseIIROversamplerWrapper, AnyBlockSplitGivesIdenticalOutput)
{
    const auto xl = noise(6000, 1);
    const auto xr = noise(6000, 2);
    for (int factor : {1, 2, 4, 8})
    {
        SCOPED_TRACE(factor);
        // Prepared for 6000 samples so that the reference comes from a single call.
        Oversampler whole(factor, 44100.0f, 6000);
        std::vector<double> yl(xl.size()), yr(xr.size());
        whole.wrapper.processStereo(xl.data(), xr.data(), yl.data(), yr.data(), static_cast<int>(xl.size()));

        Oversampler split(factor, 44100.0f, 512);
        std::vector<double> zl(xl.size()), zr(xr.size());
        // Seeded with the factor, so a failing split can be reproduced.
        std::mt19937 rng(factor);
        // Stays within the prepared 512, so this test varies only the borders between calls;
        // longer calls have their own test.
        std::uniform_int_distribution<int> length(1, 512);
        for (std::size_t done = 0; done < xl.size();)
        {
            const int n = std::min<int>(length(rng), static_cast<int>(xl.size() - done));
            split.wrapper.processStereo(xl.data() + done, xr.data() + done, zl.data() + done, zr.data() + done, n);
            done += static_cast<std::size_t>(n);
        }
        for (std::size_t i = 0; i < xl.size(); ++i)
        {
            ASSERT_EQ(yl[i], zl[i]) << i;
            ASSERT_EQ(yr[i], zr[i]) << i;
        }
    }
}

TEST(PolyphaseIIROversamplerWrapper, StereoChannelsUseTheirOwnProcessorAndState)
{
    const auto xl = noise(3000, 3);
    const auto xr = noise(3000, 4);
    // Gains that differ in size and sign make a swapped channel, or one processor used for both,
    // show up at once.
    Oversampler stereo(4, 44100.0f, 512, 2.0, -3.0);
    std::vector<double> yl(xl.size()), yr(xr.size());
    for (std::size_t done = 0; done < xl.size(); done += 500)
        stereo.wrapper.processStereo(xl.data() + done, xr.data() + done, yl.data() + done, yr.data() + done, 500);

    Oversampler monoLeft(4, 44100.0f, 512, 2.0);
    Oversampler monoRight(4, 44100.0f, 512, -3.0);
    // The mono form runs the first processor, built here with the right
    // channel's gain.
    const auto ml = runMono(monoLeft.wrapper, xl, 500);
    const auto mr = runMono(monoRight.wrapper, xr, 500);
    for (std::size_t i = 0; i < xl.size(); ++i)
    {
        ASSERT_EQ(yl[i], ml[i]) << i;
        ASSERT_EQ(yr[i], mr[i]) << i;
    }
}

TEST(PolyphaseIIROversamplerWrapper, FactorOneIsTheInnerProcessorAlone)
{
    Oversampler o(1, 44100.0f, 256, 0.5);
    const auto x = noise(1000, 5);
    const auto y = runMono(o.wrapper, x, 256);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(y[i], 0.5 * x[i]);
    // With no stage in use only the inner latency is left, and that is 0 here.
    EXPECT_FLOAT_EQ(o.wrapper.getProcessingLatency(), 0.0f);
}

TEST(PolyphaseIIROversamplerWrapper, FactorsThatAreNotPowersOfTwoRoundDown)
{
    struct Case
    {
        int wanted;
        int factor;
    };
    // 6 is what the rate rule min(8, ceil(44100 / rate x 4)) gives at 32 kHz,
    // 5 between 35.28 and 44.1 kHz.
    const Case cases[] = {{6, 4}, {5, 4}, {3, 2}, {7, 4}, {8, 8}, {16, 8}, {1, 1}, {0, 1}, {-4, 1}, {2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wanted);
        Oversampler o(8, 32000.0f, 128);
        o.wrapper.setOversamplingFactor(c.wanted);
        EXPECT_EQ(o.wrapper.getOversamplingFactor(), c.factor);
        // The inner processors are told the rate and block size they run at.
        EXPECT_FLOAT_EQ(o.left->getSampleRate(), 32000.0f * static_cast<float>(c.factor));
        EXPECT_FLOAT_EQ(o.right->getSampleRate(), 32000.0f * static_cast<float>(c.factor));
        EXPECT_EQ(o.left->getBlockSize(), 128 * c.factor);
        std::vector<double> x(128, 0.25), y(128);
        // Restarts the count so that the check below covers just this one call.
        o.left->samplesRendered = 0;
        o.wrapper.processMono(x.data(), y.data(), 128);
        EXPECT_EQ(o.left->samplesRendered, 128 * c.factor);
    }
}

TEST(PolyphaseIIROversamplerWrapper, FactorChangeClearsStagesAndSameFactorKeepsThem)
{
    const auto x = noise(2048, 6);
    Oversampler reference(4);
    const auto fresh = runMono(reference.wrapper, x, 512);

    Oversampler o(4);
    runMono(o.wrapper, noise(777, 7), 512);
    // The same factor again keeps the history: the output differs from a
    // fresh start.
    o.wrapper.setOversamplingFactor(4);
    const auto kept = runMono(o.wrapper, x, 512);
    // If the repeated call had cleared the stages, both runs would start from silence and match
    // exactly.
    EXPECT_NE(kept, fresh);
    // A change and back clears every stage.
    o.wrapper.setOversamplingFactor(2);
    o.wrapper.setOversamplingFactor(4);
    EXPECT_EQ(runMono(o.wrapper, x, 512), fresh);
}

TEST(PolyphaseIIROversamplerWrapper, ResetClearsStagesAndInnerProcessors)
{
    const auto x = noise(2048, 8);
    Oversampler reference(8);
    const auto fresh = runMono(reference.wrapper, x, 300);

    Oversampler o(8);
    runMono(o.wrapper, noise(1000, 9), 300);
    // Set-up may already have reset the processors, so the test looks at the increase and not at
    // the total.
    const int before = o.left->resets;
    o.wrapper.reset();
    EXPECT_EQ(o.left->resets, before + 1);
    EXPECT_EQ(o.right->resets, before + 1);
    EXPECT_EQ(runMono(o.wrapper, x, 300), fresh);
}

TEST(PolyphaseIIROversamplerWrapper, BuffersGrowWithTheBlockSizeOnly)
{
    Oversampler o(8, 44100.0f, 256);
    // Capacity is counted at the outer rate: 256, not the 2048 samples that factor 8 makes of
    // them.
    EXPECT_EQ(o.wrapper.getBufferCapacity(), 256);
    // A smaller block keeps the larger buffers, yet the inner processors must still hear of the
    // new size.
    o.wrapper.setBlockSize(128);
    EXPECT_EQ(o.wrapper.getBufferCapacity(), 256);
    EXPECT_EQ(o.left->getBlockSize(), 128 * 8);
    o.wrapper.setBlockSize(1024);
    EXPECT_EQ(o.wrapper.getBufferCapacity(), 1024);
    EXPECT_EQ(o.left->getBlockSize(), 1024 * 8);
}

TEST(PolyphaseIIROversamplerWrapper, BlocksLongerThanPreparedAreRenderedInChunks)
{
    const auto x = noise(4000, 10);
    Oversampler big(4, 44100.0f, 4000);
    const auto expected = runMono(big.wrapper, x, 4000);
    // A call of 4000 is far beyond the prepared 64: even full chunks would come to 62, or 3968
    // samples, with 32 left over. Stage history has to pass from chunk to chunk for the exact
    // match.
    Oversampler small(4, 44100.0f, 64);
    EXPECT_EQ(runMono(small.wrapper, x, 4000), expected);
}

TEST(PolyphaseIIROversamplerWrapper, SampleRateReachesInnerProcessorsAtTheHighRate)
{
    Oversampler o(4);
    // The rate changes after the factor was set, so the wrapper has to multiply again: 48000 x 4 =
    // 192000. Tempo is passed on unscaled.
    o.wrapper.setSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(o.left->getSampleRate(), 192000.0f);
    o.wrapper.setTempo(90.0f);
    EXPECT_FLOAT_EQ(o.left->getTempo(), 90.0f);
    EXPECT_FLOAT_EQ(o.right->getTempo(), 90.0f);
}
