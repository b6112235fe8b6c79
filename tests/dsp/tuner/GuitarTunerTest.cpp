/*
 * Feeds synthetic tones, silence and noise to a tuner and checks its band table, readings, output
 * and needle smoothing. A fixture owns one tuner, sends sines through processMono in blocks and
 * keeps the phase across calls, so several feeds act as one continuous tone. After the samples,
 * getReading gives frequency, band, position and clarity. The first reading needs a full window of
 * 4096 samples, so each test that expects a pitch feeds at least that many.
 */
#include "dsp/tuner/GuitarTuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Pyrix;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Tuning
{
    explicit Tuning(float rate = 44100.0f, int block = 512) : tuner("Guitar Tuner", rate), blockSize(block)
    {
        tuner.setBlockSize(block);
        // Status has to be on: at 0 the tuner is bypassed and its frequency stays 0 whatever is
        // fed.
        tuner.setParameter(GuitarTuner::statusParameter, 1.0f);
    }

    // Feeds n samples of a sine (mono form) in blocks; returns the output.
    std::vector<double> feedSine(double frequency, std::size_t n, double amplitude = 0.5)
    {
        std::vector<double> x(n), y(n);
        const double rate = static_cast<double>(tuner.getSampleRate());
        // The running sample count continues the sine where the last call stopped; restarting at 0
        // would put a phase jump inside a window that spans two calls.
        for (std::size_t i = 0; i < n; ++i)
            x[i] = amplitude * std::sin(2.0 * pi * frequency * static_cast<double>(phase + i) / rate);
        phase += n;
        for (std::size_t done = 0; done < n;)
        {
            // The last block may be shorter: 4095 samples at a block size of 512 go in as seven
            // blocks of 512 and one of 511.
            const int len = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), n - done));
            tuner.processMono(x.data() + done, y.data() + done, len);
            done += static_cast<std::size_t>(len);
        }
        return y;
    }

    TunerReading read()
    {
        TunerReading r;
        tuner.getReading(r);
        return r;
    }

    GuitarTuner tuner;
    int blockSize;
    std::size_t phase = 0;
};

// Signed distance in cents, 100 to a semitone: 445 Hz against 440 Hz gives about +19.6. Both
// arguments must be positive.
double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}
} // namespace

TEST(GuitarTuner, BandTableForTheDefaultCalibration)
{
    Tuning t;
    const auto& ranges = t.tuner.getTuner().getRanges();
    ASSERT_EQ(ranges.size(), 88);
    struct Band
    {
        int index;
        const char* name;
        double centre;
    };
    // Band i is centred on 13.75 * 2^(i/12), so index 60 lies five octaves up at 440 Hz. The names
    // start a new octave number at C and call 440 Hz A5, not the common A4.
    const Band bands[] = {{0, "A0", 13.75},      {1, "A0#", 14.567618}, {2, "B0", 15.433853},  {3, "C1", 16.351598},
                          {4, "C1#", 17.323914}, {12, "A1", 27.5},      {14, "B1", 30.867706}, {15, "C2", 32.703196},
                          {51, "C5", 261.62557}, {60, "A5", 440.0},     {86, "B7", 1975.5332}, {87, "C8", 2093.0045}};
    for (const Band& b : bands)
    {
        SCOPED_TRACE(b.index);
        EXPECT_EQ(ranges[b.index].name, String(b.name));
        EXPECT_NEAR(ranges[b.index].getCentre(), b.centre, 2e-4 * b.centre / 440.0 + 1e-4);
        EXPECT_DOUBLE_EQ(ranges[b.index].getBase(), 13.75);
        EXPECT_TRUE(ranges[b.index].lowInclusive);
        EXPECT_FALSE(ranges[b.index].highInclusive);
        // A semitone wide, a quarter tone either side of the centre.
        EXPECT_NEAR(cents(ranges[b.index].getHigh(), ranges[b.index].getLow()), 100.0, 1e-9);
        EXPECT_NEAR(cents(ranges[b.index].getCentre(), ranges[b.index].getLow()), 50.0, 1e-3);
    }
    EXPECT_NEAR(ranges[0].getLow(), 13.3586, 1e-4);
    EXPECT_NEAR(ranges[87].getHigh(), 2154.3342, 1e-4);
    // Adjacent bands share their boundary, which belongs to the upper band.
    for (int i = 1; i < 88; ++i)
    {
        // Exact equality matters here: a gap would leave a frequency in no band, an overlap would
        // put it in two.
        ASSERT_EQ(ranges[i].getLow(), ranges[i - 1].getHigh()) << i;
        EXPECT_TRUE(ranges[i].contains(ranges[i].getLow()));
        EXPECT_FALSE(ranges[i - 1].contains(ranges[i].getLow()));
    }
    EXPECT_DOUBLE_EQ(t.tuner.getCalibrationFrequency(), 440.0);
}

TEST(GuitarTuner, FrequencyToBandAndPosition)
{
    Tuning t;
    auto& tuner = t.tuner.getTuner();
    struct Case
    {
        double frequency;
        int key;
        double position;
    };
    // Frequencies off the table are clamped to the end bands: 13.3 Hz lies under the lowest edge
    // of 13.3586 Hz and gives key 0 at position 0, while 2154.34 Hz lies just over the top edge of
    // 2154.3342 Hz and gives key 87 at position 1.
    const Case cases[] = {
        {440.0, 60, 0.5}, {445.0, 60, 0.6968}, {13.75, 0, 0.5},    {2093.0045, 87, 0.5}, {5.0, 0, 0.0},
        {13.3, 0, 0.0},   {3000.0, 87, 1.0},   {2154.34, 87, 1.0}, {82.406889, 31, 0.5}, {27.5, 12, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(tuner.findKeyIndex(static_cast<float>(c.frequency)), c.key);
        EXPECT_NEAR(tuner.getBandPositionFor(c.frequency), c.position, 1e-4);
    }
    // On a boundary the upper band's position starts at 0.
    const double boundary = tuner.getRanges()[60].getLow();
    EXPECT_NEAR(tuner.getBandPositionFor(boundary), 0.0, 0.03);
    EXPECT_GT(tuner.getBandPositionFor(boundary * (1.0 - 1e-9)), 0.97);
}

TEST(GuitarTuner, CalibrationMovesTheBands)
{
    struct Case
    {
        float normalised;
        double reference;
    };
    // The normalised value maps to 200 + 400 * value Hz, so 0.6 gives 440 and 0.61 gives 444.
    const Case cases[] = {{0.0f, 200.0}, {0.6f, 440.0}, {1.0f, 600.0}, {0.61f, 444.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        Tuning t;
        t.tuner.setParameter(GuitarTuner::calibrationParameter, c.normalised);
        const auto& ranges = t.tuner.getTuner().getRanges();
        EXPECT_NEAR(ranges[0].getBase(), c.reference / 32.0, 1e-4);
        EXPECT_NEAR(ranges[60].getCentre(), c.reference, 1e-3);
        EXPECT_NEAR(t.tuner.getCalibrationFrequency(), c.reference, 1e-3);
        EXPECT_NEAR(t.tuner.getTuner().getBandPositionFor(c.reference), 0.5, 1e-4);
    }
}

TEST(GuitarTuner, OpenStringsOfGuitarAndBassReadWithinHalfACent)
{
    // Standard tuning of a six-string guitar and a five-string bass.
    const double strings[] = {82.406889, 110.0,     146.832384, 195.997718, 246.941651, 329.627557,
                              30.867706, 41.203445, 55.0,       73.416192,  97.998859};
    // At 96 kHz the check below skips the 30.87 Hz and 41.20 Hz strings; at 44.1 and 48 kHz the
    // limits are 21.5 and 23.4 Hz and every string is tested.
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (double f : strings)
        {
            // The window of 4096 samples holds periods up to 2048 samples:
            // 46.9 Hz at 96 kHz.
            if (f < static_cast<double>(rate) / 2048.0)
                continue;
            SCOPED_TRACE(rate);
            SCOPED_TRACE(f);
            Tuning t(rate);
            t.feedSine(f, 4096 + 3 * 1024);
            const TunerReading r = t.read();
            EXPECT_LT(std::fabs(cents(r.frequency, f)), 0.5);
            // Low E traced: 12 * log2(82.406889 / 440) is -29, so the key is 31 and the pitch
            // class 31 % 12 = 7. Classes count semitones up from A, because band 0 is an A.
            const int key = static_cast<int>(std::lround(60.0 + 12.0 * std::log2(f / 440.0)));
            EXPECT_EQ(r.keyIndex, key);
            EXPECT_EQ(r.pitchClass, key % 12);
            EXPECT_NEAR(r.position, 0.5, 0.01);
        }
}

TEST(GuitarTuner, NothingIsReadBeforeTheFirstWindowAndAfterReset)
{
    Tuning t;
    t.feedSine(110.0, 4095);
    TunerReading r = t.read();
    EXPECT_EQ(r.frequency, 0.0);
    // Key 0 is also the A0 band, so it is the zero frequency that marks a missing reading.
    EXPECT_EQ(r.keyIndex, 0);
    EXPECT_EQ(r.position, 0.0);
    t.feedSine(110.0, 1);
    EXPECT_NEAR(t.read().frequency, 110.0, 0.1);
    t.tuner.reset();
    r = t.read();
    EXPECT_EQ(r.frequency, 0.0);
    EXPECT_EQ(r.position, 0.0);
    EXPECT_EQ(t.tuner.getSmoothedPosition(), 0.0);
}

TEST(GuitarTuner, StatusAndMuteChooseTheState)
{
    struct Case
    {
        float status;
        float mute;
        int state;
        bool analyses;
        bool silent;
    };
    // Status decides first: when it is off, mute has no effect and the input passes through
    // unanalysed. Muting silences the output only; the analysis goes on.
    const Case cases[] = {{0.0f, 0.0f, ProcessingState::Bypassed, false, false},
                          {0.0f, 1.0f, ProcessingState::Bypassed, false, false},
                          {1.0f, 0.0f, ProcessingState::Active, true, false},
                          {1.0f, 1.0f, ProcessingState::Muted, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        SCOPED_TRACE(c.mute);
        Tuning t;
        t.tuner.setParameter(GuitarTuner::statusParameter, c.status);
        t.tuner.setParameter(GuitarTuner::muteParameter, c.mute);
        EXPECT_EQ(t.tuner.getProcessingState(), c.state);
        const auto y = t.feedSine(220.0, 8192);
        double peak = 0.0;
        for (double v : y)
            peak = std::max(peak, std::fabs(v));
        if (c.silent)
            EXPECT_EQ(peak, 0.0);
        else
            EXPECT_NEAR(peak, 0.5, 1e-3);
        if (c.analyses)
            EXPECT_NEAR(t.read().frequency, 220.0, 0.1);
        else
            EXPECT_EQ(t.read().frequency, 0.0);
    }
}

TEST(GuitarTuner, StereoAnalysesTheLeftInputOnly)
{
    for (float mute : {0.0f, 1.0f})
    {
        SCOPED_TRACE(mute);
        Tuning t;
        t.tuner.setParameter(GuitarTuner::muteParameter, mute);
        // 8192 samples are two full windows, enough for the second pass to push out the silence of
        // the first, and a multiple of the fixed block of 512.
        std::vector<double> silence(8192, 0.0), tone(8192), outL(8192), outR(8192);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5 * std::sin(2.0 * pi * 330.0 * static_cast<double>(i) / 44100.0);
        for (std::size_t done = 0; done < tone.size(); done += 512)
            t.tuner.processStereo(silence.data() + done, tone.data() + done, outL.data() + done, outR.data() + done,
                                  512);
        EXPECT_NEAR(t.read().frequency, 44100.0 / 2048.0, 1e-6); // silence: the longest lag
        EXPECT_EQ(outR, mute >= 0.5f ? silence : tone);
        for (std::size_t done = 0; done < tone.size(); done += 512)
            t.tuner.processStereo(tone.data() + done, silence.data() + done, outL.data() + done, outR.data() + done,
                                  512);
        EXPECT_NEAR(t.read().frequency, 330.0, 0.1);
    }
}

TEST(GuitarTuner, NeedleSmoothingFollowsSensitivityAndKeepsItAcrossRates)
{
    Tuning t;
    EXPECT_NEAR(t.tuner.getNeedle().getFrequency(), 500.0, 0.01);
    t.tuner.setParameter(GuitarTuner::sensitivityParameter, 1.0f);
    const double w = 2.0 * pi * 800.0 / 44100.0;
    EXPECT_DOUBLE_EQ(t.tuner.getNeedle().a, w / (w + 1.0));
    t.tuner.setParameter(GuitarTuner::sensitivityParameter, 0.5f);

    t.feedSine(445.0, 4096 + 1024);
    const double position = t.read().position;
    EXPECT_NEAR(position, 0.6968, 0.002);
    const double a = t.tuner.getNeedle().a;
    // Asking for the smoothed position advances the filter by one step. The first call starts from
    // 0 and returns a * position, about 0.0665 * 0.6968 = 0.046; an extra call before this line
    // would break the equality.
    EXPECT_DOUBLE_EQ(t.tuner.getSmoothedPosition(), a * position);
    double smoothed = 0.0;
    // Each call shrinks the remaining gap by the factor 1 - a. After 201 calls in all about 7e-7
    // is left, just inside the tolerance of 1e-6, so fewer calls could fail.
    for (int i = 0; i < 200; ++i)
        smoothed = t.tuner.getSmoothedPosition();
    EXPECT_NEAR(smoothed, position, 1e-6);

    // A new rate keeps the needle's 500 Hz and the analysis.
    const double before = t.read().frequency;
    t.tuner.setSampleRate(88200.0f);
    EXPECT_NEAR(t.tuner.getNeedle().getFrequency(), 500.0, 0.01);
    // The pitch is kept relative to the sample rate, so doubling the rate turns 445 Hz into 890 Hz
    // without new samples.
    EXPECT_NEAR(t.read().frequency, 2.0 * before, 1e-9);
    EXPECT_EQ(t.tuner.getSmoothedPosition() > 0.0, true);
}

TEST(GuitarTuner, ClaritySeparatesATuneFromSilenceAndNoise)
{
    // What the views use to tell a note from no note: a tone reads near 1
    // (also a quiet one and one with a little noise), silence and noise
    // below one half; nothing before the first window.
    struct Case
    {
        const char* input;
        double toneAmplitude;
        double noiseAmplitude;
        bool clear;
    };
    // The quiet tone, at 0.001, requires that clarity does not depend on level.
    const Case cases[] = {{"tone", 0.5, 0.0, true},
                          {"quiet tone", 0.001, 0.0, true},
                          {"tone and noise", 0.5, 0.05, true},
                          {"silence", 0.0, 0.0, false},
                          {"noise", 0.0, 0.3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        Tuning t;
        EXPECT_EQ(t.read().clarity, 0.0);
        // 7168 samples are exactly fourteen blocks of 512. The loop below passes 512 each time and
        // would run past the end if the length were not a multiple.
        std::vector<double> x(4096 + 3 * 1024), y(x.size());
        unsigned seed = 12345u;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            // The fixed seed gives the same noise on each run. With 32-bit unsigned the shift
            // leaves 24 bits, so the scaled value runs from -1 to just under 1.
            seed = seed * 1664525u + 1013904223u;
            const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            x[i] = c.toneAmplitude * std::sin(2.0 * pi * 196.0 * static_cast<double>(i) / 44100.0) +
                   c.noiseAmplitude * white;
        }
        for (std::size_t done = 0; done < x.size(); done += 512)
            t.tuner.processMono(x.data() + done, y.data() + done, 512);
        const TunerReading r = t.read();
        if (c.clear)
        {
            EXPECT_GT(r.clarity, 0.9);
            EXPECT_LT(std::fabs(cents(r.frequency, 196.0)), 2.0);
        }
        else
        {
            EXPECT_LT(r.clarity, 0.5);
        }
    }
}
