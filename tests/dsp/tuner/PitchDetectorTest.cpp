/*
 * Checks the pitch chain from the bottom up: the sliding sample window, the accumulator that cuts
 * a stream into overlapping windows, the detector that turns one window into a frequency and a
 * clarity, and the accumulator that joins them. The detector's frequencies are in cycles per
 * sample, so they are multiplied by the rate before being compared with hertz. The accumulator
 * tests feed one signal in several block sizes and demand identical results. The last test polls
 * readings from a second thread while windows arrive.
 */
#include "dsp/tuner/BufferedAccumulator.h"
#include "dsp/tuner/CircularBuffer.h"
#include "dsp/tuner/PitchAccumulator.h"
#include "dsp/tuner/PitchDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int32_t kWindow = 4096;

std::vector<double> sine(double cyclesPerSample, size_t n, double phase = 0.3, double amplitude = 0.5)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i) + phase);
    return x;
}

double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

TEST(CircularBuffer, KeepsTheNewestValuesAtTheEnd)
{
    Pyrix::CircularBuffer<double> b(5);
    ASSERT_EQ(b.size, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b.data[i], 0.0);

    // The window starts as zeros and shifts left: after 1, 2, 3 it holds 0 0 1 2 3, and pushing 4
    // drops one more zero.
    const double first[] = {1, 2, 3};
    b.push(first, 3);
    b.push(4.0);
    EXPECT_EQ(std::vector<double>(b.data, b.data + 5), (std::vector<double>{0, 1, 2, 3, 4}));

    // more values than the window holds: only the newest survive
    const double many[] = {10, 11, 12, 13, 14, 15, 16};
    b.push(many, 7);
    EXPECT_EQ(std::vector<double>(b.data, b.data + 5), (std::vector<double>{12, 13, 14, 15, 16}));

    Pyrix::CircularBuffer<double> empty(0);
    EXPECT_EQ(empty.data, nullptr);
    empty.push(1.0); // nothing to do, must not crash
}

/** Records every window it is handed. */
class RecordingAccumulator : public Pyrix::BufferedAccumulator<double, double>
{
public:
    using BufferedAccumulator::BufferedAccumulator;
    void getResult(double* out) override { *out = static_cast<double>(windows.size()); }
    void processWindow(const double* w, int32_t n) override { windows.emplace_back(w, w + n); }
    // reset does not clear this list, so the counts after a reset include the earlier windows.
    std::vector<std::vector<double>> windows;
};

TEST(BufferedAccumulator, WindowsDoNotDependOnHowTheInputIsSplit)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(20000);
    for (auto& v : x)
        v = dist(rng);

    std::vector<std::vector<std::vector<double>>> results;
    for (int32_t block : {1, 64, 1000, 4096, 20000})
    {
        RecordingAccumulator acc(4096, 1024);
        for (size_t pos = 0; pos < x.size(); pos += static_cast<size_t>(block))
            acc.add(x.data() + pos, static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), x.size() - pos)));
        results.push_back(acc.windows);
        // 4096, then one window every 1024 samples
        EXPECT_EQ(acc.windows.size(), 1u + (20000u - 4096u) / 1024u) << block;
        // The count stands at the end of the last window, not at the last sample fed: 16 windows
        // give 4096 + 15 * 1024 = 19456 of the 20000 samples, and 544 wait for the next hop.
        EXPECT_EQ(acc.getSampleCount(), 4096 + 1024 * (static_cast<int64_t>(acc.windows.size()) - 1));
    }
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]);

    // the k-th window is the 4096 samples ending at 4096 + k * 1024
    const auto& w = results[0];
    EXPECT_EQ(w[3], std::vector<double>(x.begin() + 3 * 1024, x.begin() + 3 * 1024 + 4096));
}

TEST(BufferedAccumulator, HopZeroMeansNoOverlapAndResetStartsAfresh)
{
    RecordingAccumulator acc(256, 0);
    std::vector<double> x(1000, 1.0);
    acc.add(x.data(), 1000);
    EXPECT_EQ(acc.windows.size(), 3u); // 768 samples used, 232 waiting
    EXPECT_EQ(acc.getSampleCount(), 768);

    acc.reset();
    EXPECT_EQ(acc.getSampleCount(), 0);
    // The 232 waiting samples must be gone after the reset. If they were kept, 24 new samples
    // would already complete a window.
    acc.add(x.data(), 255);
    EXPECT_EQ(acc.getSampleCount(), 0);
    acc.add(x.data(), 1);
    EXPECT_EQ(acc.windows.size(), 4u);
    EXPECT_EQ(acc.getSampleCount(), 256);

    // a hop larger than the window is treated as the window size
    RecordingAccumulator wide(256, 1000);
    // A hop of 1000 taken literally would give one window from 1000 samples; three windows show
    // steps of 256.
    wide.add(x.data(), 1000);
    EXPECT_EQ(wide.windows.size(), 3u);
}

TEST(PitchDetector, PureTonesGiveTheirPeriod)
{
    Pyrix::PitchDetector<double> detector(kWindow, static_cast<float>(kRate));
    // Fractional periods such as 100.5 need an estimate between whole lags: the tolerance there is
    // about 0.01 samples, while lag 100 or 101 would be off by 0.5.
    for (double period : {20.0, 50.0, 100.5, 220.25, 613.7, 1500.0})
    {
        SCOPED_TRACE(period);
        const auto x = sine(1.0 / period, kWindow);
        const auto e = detector.detect(x.data(), 2);
        EXPECT_NEAR(1.0 / e.frequency, period, period * 1e-4);
        EXPECT_GT(e.clarity, 0.95);
        EXPECT_LE(e.clarity, 1.0);
    }
}

TEST(PitchDetector, A110HzSineAt44100)
{
    Pyrix::PitchDetector<double> detector(kWindow, static_cast<float>(kRate));
    const auto x = sine(110.0 / kRate, kWindow);
    EXPECT_NEAR(detector.detect(x.data(), 2).frequency, 0.0024943, 2e-7);
}

TEST(PitchDetector, OpenStringsOfGuitarAndBassWithinHalfACent)
{
    struct OpenString
    {
        const char* name;
        double hz;
    };
    const OpenString strings[] = {
        {"guitar E2", 82.4069},  {"guitar A2", 110.0},    {"guitar D3", 146.8324}, {"guitar G3", 195.9977},
        {"guitar B3", 246.9417}, {"guitar E4", 329.6276}, {"bass B0", 30.8677},    {"bass E1", 41.2034},
        {"bass A1", 55.0},       {"bass D2", 73.4162},    {"bass G2", 97.9989},
    };
    Pyrix::PitchDetector<double> detector(kWindow, static_cast<float>(kRate));
    for (const auto& s : strings)
    {
        // The starting phase must not matter. The low B is the tightest case: its period is about
        // 1429 samples, so the window holds fewer than three periods.
        for (double phase : {0.0, 1.1, 2.5})
        {
            SCOPED_TRACE(testing::Message() << s.name << " phase " << phase);
            const auto x = sine(s.hz / kRate, kWindow, phase);
            const auto e = detector.detect(x.data(), 2);
            EXPECT_LT(std::fabs(cents(e.frequency * kRate, s.hz)), 0.5);
        }
    }
}

TEST(PitchDetector, HarmonicRichToneGivesItsFundamental)
{
    // a sawtooth-like tone: strong harmonics must not pull the reading an octave up
    const double f = 110.0 / kRate;
    std::vector<double> x(kWindow, 0.0);
    for (int harmonic = 1; harmonic <= 12; ++harmonic)
    {
        // Partials fall off as 1 / harmonic, and each gets its own phase. Harmonic 12 is 1320 Hz,
        // far below half the rate, so nothing aliases.
        const auto partial = sine(f * harmonic, kWindow, 0.7 * harmonic, 0.5 / harmonic);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += partial[i];
    }
    Pyrix::PitchDetector<double> detector(kWindow, static_cast<float>(kRate));
    const auto e = detector.detect(x.data(), 2);
    EXPECT_LT(std::fabs(cents(e.frequency, f)), 1.0);
    EXPECT_GT(e.clarity, 0.9);
}

TEST(PitchDetector, SilenceAndConstantInputStayDefined)
{
    // No negative correlation within the first half of the lags: the period
    // becomes n/2, and the neighbouring lags past n/2 are read as well.
    Pyrix::PitchDetector<double> detector(kWindow, static_cast<float>(kRate));
    const std::vector<double> silence(kWindow, 0.0);
    const auto s = detector.detect(silence.data(), 2);
    // Silence gives the longest lag, 2048 samples, as its period. The frequency is therefore not
    // 0, and it is the clarity that tells silence from a tone.
    EXPECT_DOUBLE_EQ(s.frequency, 1.0 / (kWindow / 2));
    EXPECT_EQ(s.clarity, 0.0);

    const std::vector<double> dc(kWindow, 0.25);
    const auto d = detector.detect(dc.data(), 2);
    EXPECT_TRUE(std::isfinite(d.frequency));
    EXPECT_TRUE(std::isfinite(d.clarity));
    EXPECT_GE(d.clarity, 0.0);
    EXPECT_LE(d.clarity, 1.0);

    // a tone too low for the window has its first negative lag late
    const auto low = sine(1.0 / 3900.0, kWindow, 0.0);
    // A period of 3900 samples is beyond the longest lag of 2048, so no exact pitch is expected,
    // only a finite and positive one.
    const auto l = detector.detect(low.data(), 2);
    EXPECT_TRUE(std::isfinite(l.frequency));
    EXPECT_GT(l.frequency, 0.0);
}

TEST(PitchDetector, UnsupportedWindowOrMethodGivesZero)
{
    // A window of 1000 gives 0, while 1024 works below with the same tone. The accumulator also
    // returns 0 before its first window, so 0 stands for no pitch in both.
    Pyrix::PitchDetector<double> odd(1000, 44100.0f);
    const auto x = sine(0.01, 1000);
    EXPECT_EQ(odd.detect(x.data(), 2).frequency, 0.0);

    Pyrix::PitchDetector<double> detector(1024, 44100.0f);
    const auto y = sine(0.01, 1024);
    EXPECT_EQ(detector.detect(y.data(), 1).frequency, 0.0);
    EXPECT_NEAR(detector.detect(y.data(), 2).frequency, 0.01, 1e-6);
}

TEST(PitchAccumulator, SameResultForAnyBlockSizeAndResetClears)
{
    const auto x = sine(196.0 / kRate, 12000);
    std::vector<double> results;
    for (int32_t block : {1, 64, 4096})
    {
        Pyrix::PitchAccumulator<double> acc(2, kWindow, static_cast<float>(kRate), 1024);
        // Starts at -1 so that the check for 0 proves getResult writes a value even before the
        // first window.
        double r = -1.0;
        acc.getResult(&r);
        EXPECT_EQ(r, 0.0);
        for (size_t pos = 0; pos < x.size(); pos += static_cast<size_t>(block))
            acc.add(x.data() + pos, static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), x.size() - pos)));
        acc.getResult(&r);
        results.push_back(r);
        // 12000 samples hold the first window and 7 hops, ending at 11264. The reset must drop the
        // 736 left over, or the 4095 samples fed after it would complete a window.
        EXPECT_EQ(acc.getSampleCount(), 4096 + 1024 * 7);

        acc.reset();
        acc.getResult(&r);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(acc.getSampleCount(), 0);
        acc.add(x.data(), 4095);
        acc.getResult(&r);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(acc.getSampleCount(), 0);
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    EXPECT_LT(std::fabs(cents(results[0] * kRate, 196.0)), 0.5);
}
} // namespace

// The detector runs on the reading thread: a reader polling while the audio
// thread hands windows over sees only whole readings (0 before the first
// window, afterwards the tone's), and a reading after the last window equals
// the detection of that window.
TEST(PitchAccumulator, ReadingsWhileWindowsArriveAreWholeAndEndOnTheLastWindow)
{
    const auto x = sine(110.0 / kRate, 48000);
    Pyrix::PitchAccumulator<double> acc(2, kWindow, static_cast<float>(kRate), 1024);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> readings{0};
    // The reader calls getResult on the object the main thread is feeding, with no lock in the
    // test, so the accumulator itself has to keep the hand-over whole.
    std::thread reader([&] {
        while (!done.load())
        {
            double r = -1.0;
            acc.getResult(&r);
            // The negated condition also counts a NaN as bad, because its comparisons are false. A
            // value left at -1 is caught the same way, as its logarithm is NaN.
            if (!(r == 0.0 || std::fabs(cents(r * kRate, 110.0)) < 0.5))
                ++bad;
            ++readings;
        }
    });
    // Each wait ends once the reader has finished one more reading, so readings and windows
    // interleave even if the reader starts late. The wait needs a running reader, so done must not
    // be set before this loop ends.
    for (size_t pos = 0; pos + 64 <= x.size(); pos += 64)
    {
        acc.add(x.data() + pos, 64);
        // Every 1024 samples (one window) the reader gets a turn.
        if ((pos + 64) % 1024 == 0)
            for (const int seen = readings.load(); readings.load() == seen;)
                std::this_thread::yield();
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(readings.load(), 0);

    double last = 0.0;
    acc.getResult(&last);
    // Last window traced: (48000 - 4096) / 1024 rounds down to 42, so it ends at 47104 and starts
    // at 43008. The remaining 896 samples do not fill another hop.
    const size_t lastEnd = kWindow + 1024 * ((x.size() - kWindow) / 1024);
    Pyrix::PitchDetector<double> detector(kWindow, static_cast<float>(kRate));
    EXPECT_EQ(last, detector.detect(x.data() + (lastEnd - kWindow), 2).frequency);
}
