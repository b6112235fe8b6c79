#include "dsp/resampling/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Pyrix::Resampler;

constexpr double pi = 3.14159265358979323846;

struct RatePair
{
    double src;
    double dst;
};

const RatePair ratePairs[] = {{48000.0, 44100.0}, {44100.0, 48000.0}, {96000.0, 44100.0},
                              {44100.0, 96000.0}, {22050.0, 48000.0}, {192000.0, 48000.0}};

// Position of the largest sample, refined by a parabola through it and its
// neighbours.
double peakPosition(const std::vector<float>& y)
{
    size_t k = 0;
    for (size_t i = 1; i < y.size(); ++i)
        if (y[i] > y[k])
            k = i;
    if (k == 0 || k + 1 >= y.size())
        return static_cast<double>(k);
    const double a = y[k - 1], b = y[k], c = y[k + 1];
    return static_cast<double>(k) + 0.5 * (a - c) / (a - 2.0 * b + c);
}

// Amplitude of the component at f Hz, by correlation over [from, to).
double amplitudeAt(const std::vector<float>& y, double rate, double f, size_t from, size_t to)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        re += y[i] * std::cos(2.0 * pi * f * i / rate);
        im += y[i] * std::sin(2.0 * pi * f * i / rate);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(to - from);
}

std::vector<float> sine(double rate, double f, size_t n, double amplitude)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * pi * f * i / rate));
    return x;
}

TEST(Resampler, ImpulsePeaksAtItsTimeOnTheNewGrid)
{
    for (const auto& p : ratePairs)
    {
        const int inLength = 8000;
        const double ratio = p.dst / p.src;
        const int outLength = static_cast<int>(inLength * ratio) + 1;
        for (int at : {0, 3000, 4777})
        {
            std::vector<float> x(inLength, 0.0f);
            x[static_cast<size_t>(at)] = 1.0f;
            std::vector<float> y(static_cast<size_t>(outLength), 99.0f);
            Resampler r(p.src, p.dst, inLength);
            ASSERT_TRUE(r.isValid());
            ASSERT_EQ(r.oneshot(x.data(), inLength, y.data(), outLength), outLength);
            if (at == 0)
            {
                // Time-aligned: the peak sits on the first sample, there is
                // no leading delay.
                size_t k = 0;
                for (size_t i = 1; i < y.size(); ++i)
                    if (y[i] > y[k])
                        k = i;
                EXPECT_EQ(k, 0u) << p.src << " -> " << p.dst;
            }
            else
            {
                // The largest sample is the one nearest to the impulse's
                // instant; a parabola through the peak places it within a
                // small fraction of a sample (the sine test below checks
                // the alignment more finely).
                const double position = peakPosition(y);
                EXPECT_EQ(std::lround(position), std::lround(at * ratio)) << p.src << " -> " << p.dst;
                EXPECT_NEAR(position, at * ratio, 0.15) << p.src << " -> " << p.dst << " at " << at;
            }

            // The response keeps the signal's level, so its sum is the ratio
            // (only for an impulse whose whole response fits the output).
            if (at > 0)
            {
                double sum = 0.0;
                for (float v : y)
                    sum += v;
                EXPECT_NEAR(sum, ratio, 1e-4 * ratio) << p.src << " -> " << p.dst;
            }
        }
    }
}

TEST(Resampler, SineKeepsItsLevelWithinOneHundredthOfADecibel)
{
    for (const auto& p : ratePairs)
    {
        const size_t inLength = static_cast<size_t>(p.src); // one second
        const auto x = sine(p.src, 1000.0, inLength, 0.5);
        const int outLength = static_cast<int>(inLength * (p.dst / p.src)) + 1;
        std::vector<float> y(static_cast<size_t>(outLength));
        Resampler r(p.src, p.dst, static_cast<int>(inLength));
        ASSERT_EQ(r.oneshot(x.data(), static_cast<int>(inLength), y.data(), outLength), outLength);
        // Whole periods away from both ends.
        const size_t from = static_cast<size_t>(p.dst / 10.0);
        const size_t to = from + static_cast<size_t>(p.dst / 2.0);
        const double level = amplitudeAt(y, p.dst, 1000.0, from, to);
        EXPECT_NEAR(20.0 * std::log10(level / 0.5), 0.0, 0.01) << p.src << " -> " << p.dst;
        // And the same phase: the output follows the input's time line.
        for (size_t i = from; i < from + 50; ++i)
            EXPECT_NEAR(y[i], 0.5 * std::sin(2.0 * pi * 1000.0 * i / p.dst), 1e-4) << i;
    }
}

TEST(Resampler, ToneAboveTheLowerNyquistIsRemoved)
{
    struct Case
    {
        double src, dst, tone, keep;
    };
    const Case cases[] = {
        {48000.0, 44100.0, 23000.0, 1000.0}, {96000.0, 44100.0, 30000.0, 5000.0}, {96000.0, 48000.0, 24500.0, 10000.0}};
    for (const auto& c : cases)
    {
        const size_t inLength = static_cast<size_t>(c.src);
        auto x = sine(c.src, c.tone, inLength, 0.5);
        const auto kept = sine(c.src, c.keep, inLength, 0.25);
        for (size_t i = 0; i < inLength; ++i)
            x[i] += kept[i];
        const int outLength = static_cast<int>(inLength * (c.dst / c.src)) + 1;
        std::vector<float> y(static_cast<size_t>(outLength));
        Resampler r(c.src, c.dst, static_cast<int>(inLength));
        ASSERT_EQ(r.oneshot(x.data(), static_cast<int>(inLength), y.data(), outLength), outLength);

        const size_t from = static_cast<size_t>(c.dst / 10.0), to = from + static_cast<size_t>(c.dst / 2.0);
        // The tone would alias to dst - tone.
        const double alias = c.dst - c.tone;
        EXPECT_LT(20.0 * std::log10(amplitudeAt(y, c.dst, alias, from, to) + 1e-30), -120.0) << c.tone;
        EXPECT_NEAR(amplitudeAt(y, c.dst, c.keep, from, to), 0.25, 0.25 * 1e-3);
        // Nothing else is left either: the residual after removing the kept
        // tone is tiny.
        double residual = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            const double e = y[i] - 0.25 * std::sin(2.0 * pi * c.keep * i / c.dst);
            residual += e * e;
        }
        EXPECT_LT(std::sqrt(residual / static_cast<double>(to - from)), 1e-5) << c.tone;
    }
}

TEST(Resampler, OutputHasExactlyTheRequestedLengthWithSilenceAfterTheSignal)
{
    std::vector<float> x(100, 0.0f);
    x[10] = 1.0f;
    std::vector<float> y(5000, 7.0f);
    Resampler r(44100.0, 48000.0, 100);
    EXPECT_EQ(r.getMaxOutputLength(), 109);
    ASSERT_EQ(r.oneshot(x.data(), 100, y.data(), 4000), 4000);
    for (size_t i = 4000; i < y.size(); ++i)
        ASSERT_EQ(y[i], 7.0f); // nothing written past the requested length
    for (size_t i = 1000; i < 4000; ++i)
        ASSERT_LT(std::fabs(y[i]), 1e-6f) << i;
    EXPECT_GT(y[11], 0.5f);
}

TEST(Resampler, DoubleSamplesAreConvertedToo)
{
    std::vector<double> x(1000, 0.0);
    x[400] = 1.0;
    std::vector<double> y(1089);
    Resampler r(44100.0, 48000.0, 1000);
    ASSERT_EQ(r.oneshot(x.data(), 1000, y.data(), 1089), 1089);
    size_t k = 0;
    for (size_t i = 1; i < y.size(); ++i)
        if (y[i] > y[k])
            k = i;
    EXPECT_EQ(k, static_cast<size_t>(std::lround(400 * 48000.0 / 44100.0)));
}

TEST(Resampler, InvalidSettingsConvertNothing)
{
    std::vector<float> x(10, 1.0f);
    std::vector<float> y(10, 3.0f);
    const RatePair bad[] = {{0.0, 44100.0}, {44100.0, -1.0}, {NAN, 48000.0}, {44100.0, INFINITY}};
    for (const auto& p : bad)
    {
        Resampler r(p.src, p.dst, 10);
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(r.oneshot(x.data(), 10, y.data(), 10), 0);
        for (float v : y)
            EXPECT_EQ(v, 0.0f);
    }
    Resampler ok(44100.0, 48000.0, 10);
    EXPECT_EQ(ok.oneshot(static_cast<const float*>(nullptr), 10, y.data(), 10), 0);
    EXPECT_EQ(ok.oneshot(x.data(), -1, y.data(), 10), 0);
    EXPECT_EQ(ok.oneshot(x.data(), 10, y.data(), 0), 0);
    // An empty input is all silence.
    std::fill(y.begin(), y.end(), 3.0f);
    EXPECT_EQ(ok.oneshot(x.data(), 0, y.data(), 10), 10);
    for (float v : y)
        EXPECT_EQ(v, 0.0f);
}

} // namespace
