// The effect stages' output against a reference table recorded from an
// earlier build of the same code, so that speed work on the plate reverb,
// the tuner and the cabinet cannot change what they produce unnoticed.
//
// Each case renders a deterministic guitar-like signal (plucked tones with
// harmonics, a strummed pair and silent stretches, so reverb tails decay
// into silence) and reduces the output to a few numbers per channel: the
// energy of each 4800-sample segment and a weighted checksum. The tuner's
// case records the frequency it reads after every analysis window.
//
// Bounds: energies and readings within 1e-9 relative; a checksum within 1e-9
// of the channel's sum of |y| (the reverb: see reverbBound). The reverb also
// has stretches of its output recorded sample by sample. Set PYRIX_PRINT_REFERENCE=1 to print the
// present values in the table's form.

#include "dsp/tuner/GuitarTuner.h"
#include "dsp/convolution/IRCabinetDualChannelProcessor.h"
#include "dsp/reverb/LongPlateReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Pyrix;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int segmentLength = 4800;

bool printing()
{
    const char* v = std::getenv("PYRIX_PRINT_REFERENCE");
    return v != nullptr && v[0] == '1';
}

// A small linear congruential generator: the same numbers on every library.
struct Lcg
{
    std::uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
};

// Plucks every 0.4 s (a new fundamental each time, six harmonics with their
// own decay and a noise attack), and silence from 70 % of the length on.
std::vector<double> guitarSignal(int n, double rate, unsigned seed)
{
    static const double fundamentals[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 98.0, 123.47};
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    Lcg lcg{seed};
    const int pluckEvery = static_cast<int>(0.4 * rate);
    const int silentFrom = static_cast<int>(0.7 * n);
    for (int start = 0, note = 0; start < silentFrom; start += pluckEvery, ++note)
    {
        const double f0 = fundamentals[note % 8];
        for (int i = start; i < silentFrom; ++i)
        {
            const double t = static_cast<double>(i - start) / rate;
            double v = 0.0;
            for (int h = 1; h <= 6; ++h)
                v += std::exp(-t * (2.0 + 1.5 * h)) / h * std::sin(2.0 * pi * f0 * h * t);
            if (i - start < 200)
                v += 0.3 * lcg.next() * (1.0 - (i - start) / 200.0);
            x[static_cast<std::size_t>(i)] += 0.4 * v;
        }
    }
    return x;
}

struct ChannelSummary
{
    std::vector<double> energies;
    double checksum = 0.0;
    double absSum = 0.0;
};

template <typename S>
ChannelSummary summarise(const std::vector<S>& y)
{
    ChannelSummary s;
    for (std::size_t start = 0; start < y.size(); start += segmentLength)
    {
        double e = 0.0;
        for (std::size_t i = start; i < std::min(y.size(), start + segmentLength); ++i)
            e += static_cast<double>(y[i]) * static_cast<double>(y[i]);
        s.energies.push_back(e);
    }
    for (std::size_t i = 0; i < y.size(); ++i)
    {
        const double w = static_cast<double>((i * 2654435761u) % 1000u) / 1000.0 - 0.5;
        s.checksum += w * static_cast<double>(y[i]);
        s.absSum += std::fabs(static_cast<double>(y[i]));
    }
    return s;
}

struct Reference
{
    std::vector<double> energies;
    double checksum;
};

void printSummary(const char* name, const ChannelSummary& s)
{
    std::printf("    // %s\n    {{", name);
    for (std::size_t i = 0; i < s.energies.size(); ++i)
        std::printf("%s%.17g", i == 0 ? "" : ", ", s.energies[i]);
    std::printf("},\n     %.17g},\n", s.checksum);
}

void expectMatches(const ChannelSummary& s, const Reference& r, double bound = 1e-9)
{
    ASSERT_EQ(s.energies.size(), r.energies.size());
    for (std::size_t i = 0; i < s.energies.size(); ++i)
        EXPECT_NEAR(s.energies[i], r.energies[i], bound * std::fabs(r.energies[i]) + 1e-300) << "segment " << i;
    EXPECT_NEAR(s.checksum, r.checksum, bound * s.absSum);
}

// ---------------------------------------------------------------- reverb

// The reverb's lines and tank run in single precision (its output is
// float), the recorded output came from double precision: its energies and
// checksums hold within reverbBound (relative, as above), and each recorded
// sample within reverbSampleBound of the peak of its stretch. Measured: about
// 1.3e-7 and 8e-8.
constexpr double reverbBound = 1e-6;
constexpr double reverbSampleBound = 1e-6;

struct ReverbCase
{
    const char* name;
    int block;
    float time;     // plain "Time"
    float decay;    // plain "Decay"
    float preDelay; // ms
    float early;    // "Early Reflections"
    bool stereo;
};

const ReverbCase reverbCases[] = {
    {"defaults, blocks of 64", 64, 1.0f, 0.0f, 0.0f, 0.5f, true},
    {"defaults, blocks of 512", 512, 1.0f, 0.0f, 0.0f, 0.5f, true},
    {"long decay, short time, pre-delay, blocks of 128", 128, 0.3f, 0.8f, 25.0f, 0.9f, true},
    {"longest time, long decay, mono to stereo, blocks of 100", 100, 1.0f, 0.9f, 3.0f, 0.2f, false},
};

// Per case: left, right.
const Reference reverbReference[][2] = {
#include "EffectReferenceOutputReverb.inc"
};

// Left and right output of one case.
std::vector<std::vector<double>> renderReverbOutput(const ReverbCase& c)
{
    const double rate = 48000.0;
    const int n = 72000;
    LongPlateReverb reverb("Reverb", static_cast<float>(rate));
    reverb.setBlockSize(c.block);
    reverb.setPlainParameter(LongPlateReverb::timeParameter, c.time);
    reverb.setPlainParameter(LongPlateReverb::decayParameter, c.decay);
    reverb.setPlainParameter(LongPlateReverb::preDelayParameter, c.preDelay);
    reverb.setPlainParameter(LongPlateReverb::earlyReflectionsParameter, c.early);
    // Let a crossfade to the posted "Time" / "Pre Delay" finish on silence,
    // then start from a clean state with the settings in place.
    {
        std::vector<double> zero(static_cast<std::size_t>(c.block), 0.0), a(zero), b(zero);
        for (int i = 0; i < 48000 / c.block + 2; ++i)
            reverb.processStereo(zero.data(), zero.data(), a.data(), b.data(), c.block);
        reverb.reset();
    }
    const auto xl = guitarSignal(n, rate, 1);
    const auto xr = guitarSignal(n, rate, 2);
    std::vector<double> yl(static_cast<std::size_t>(n)), yr(static_cast<std::size_t>(n));
    for (int done = 0; done < n; done += c.block)
    {
        const int m = std::min(c.block, n - done);
        if (c.stereo)
            reverb.processStereo(xl.data() + done, xr.data() + done, yl.data() + done, yr.data() + done, m);
        else
            reverb.processMonoToStereo(xl.data() + done, yl.data() + done, yr.data() + done, m);
    }
    return {yl, yr};
}

std::vector<ChannelSummary> renderReverb(const ReverbCase& c)
{
    const auto y = renderReverbOutput(c);
    return {summarise(y[0]), summarise(y[1])};
}

// Stretches of the output recorded sample by sample: while notes play and in
// the decaying tail after the input fell silent (at 50400).
constexpr int reverbSegmentCases[] = {0, 2, 3};
constexpr int reverbSegmentStarts[] = {9600, 60000};
constexpr int reverbSegmentLength = 256;

// Per segment case, per start, left then right.
const double reverbSegmentReference[][2][2][reverbSegmentLength] = {
#include "EffectReferenceOutputReverbSegments.inc"
};

// ----------------------------------------------------------------- tuner

const double tunerReference[][8] = {
#include "EffectReferenceOutputTuner.inc"
};

std::vector<double> tunerReadings(int signal)
{
    const double rate = 48000.0;
    const int block = 256;
    GuitarTuner tuner("Tuner", static_cast<float>(rate));
    tuner.setBlockSize(block);
    tuner.setParameter(GuitarTuner::statusParameter, 1.0f);
    std::vector<double> x;
    if (signal == 0)
        x = guitarSignal(48000, rate, 3);
    else
    {
        const double f = signal == 1 ? 41.2 : signal == 2 ? 329.63 : 1046.5;
        x.resize(48000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.3 * std::sin(2.0 * pi * f * static_cast<double>(i) / rate) +
                   0.1 * std::sin(4.0 * pi * f * static_cast<double>(i) / rate + 0.3);
    }
    std::vector<double> y(static_cast<std::size_t>(block));
    std::vector<double> readings;
    // A reading every 4096 samples (every fourth analysis window).
    for (int done = 0; done + block <= static_cast<int>(x.size()); done += block)
    {
        tuner.processMono(x.data() + done, y.data(), block);
        if ((done + block) % 4096 == 0 && done + block > 4096 && readings.size() < 8)
            readings.push_back(tuner.getTuner().getFrequency());
    }
    return readings;
}

// --------------------------------------------------------------- cabinet

std::vector<float> cabinetResponse(int n, unsigned seed)
{
    // A decaying, low-passed noise burst: a plausible speaker response.
    std::vector<float> ir(static_cast<std::size_t>(n));
    Lcg lcg{seed};
    double lp = 0.0;
    for (int i = 0; i < n; ++i)
    {
        lp += 0.3 * (lcg.next() - lp);
        ir[static_cast<std::size_t>(i)] = static_cast<float>(lp * std::exp(-static_cast<double>(i) / 400.0));
    }
    ir[0] += 0.5f;
    return ir;
}

const Reference cabinetReference[][2] = {
#include "EffectReferenceOutputCabinet.inc"
};

const int cabinetBlocks[] = {64, 128, 512};

std::vector<ChannelSummary> renderCabinet(int block)
{
    const int n = 72000;
    IRCabinetDualChannelProcessor<float, 1> cabinet;
    cabinet.setSampleRate(48000.0f);
    cabinet.setBlockSize(block);
    const auto ir = cabinetResponse(2048, 7);
    cabinet.setImpulseResponse(ir.data(), 2048);
    cabinet.getProcessor(0).setResonanceMix(0.5f);
    cabinet.getProcessor(1).setResonanceMix(0.25f);
    cabinet.setHighPassFrequency(80.0f);
    cabinet.setLowPassFrequency(6000.0f);
    cabinet.setBalance(0.5f);
    const auto l = guitarSignal(n, 48000.0, 4);
    const auto r = guitarSignal(n, 48000.0, 5);
    std::vector<float> xl(l.begin(), l.end()), xr(r.begin(), r.end());
    std::vector<float> yl(static_cast<std::size_t>(n)), yr(static_cast<std::size_t>(n));
    for (int done = 0; done < n; done += block)
    {
        const int m = std::min(block, n - done);
        cabinet.processStereo(xl.data() + done, xr.data() + done, yl.data() + done, yr.data() + done, m);
    }
    return {summarise(yl), summarise(yr)};
}
} // namespace

TEST(EffectReferenceOutput, PlateReverbMatchesTheRecordedOutput)
{
    for (std::size_t k = 0; k < std::size(reverbCases); ++k)
    {
        SCOPED_TRACE(reverbCases[k].name);
        const auto channels = renderReverb(reverbCases[k]);
        if (printing())
        {
            std::printf("{\n");
            printSummary((std::string(reverbCases[k].name) + ", left").c_str(), channels[0]);
            printSummary((std::string(reverbCases[k].name) + ", right").c_str(), channels[1]);
            std::printf("},\n");
            continue;
        }
        expectMatches(channels[0], reverbReference[k][0], reverbBound);
        expectMatches(channels[1], reverbReference[k][1], reverbBound);
    }
}

TEST(EffectReferenceOutput, PlateReverbMatchesTheRecordedSamples)
{
    const bool print = printing();
    for (std::size_t k = 0; k < std::size(reverbSegmentCases); ++k)
    {
        const ReverbCase& c = reverbCases[reverbSegmentCases[k]];
        SCOPED_TRACE(c.name);
        const auto y = renderReverbOutput(c);
        if (print)
            std::printf("{\n");
        for (std::size_t s = 0; s < std::size(reverbSegmentStarts); ++s)
        {
            if (print)
                std::printf("    {\n");
            for (int side = 0; side < 2; ++side)
            {
                const double* got = y[static_cast<std::size_t>(side)].data() + reverbSegmentStarts[s];
                const double* want = reverbSegmentReference[k][s][side];
                if (print)
                {
                    std::printf("        // %s, from %d, %s\n        {", c.name, reverbSegmentStarts[s],
                                side == 0 ? "left" : "right");
                    for (int i = 0; i < reverbSegmentLength; ++i)
                        std::printf("%s%.17g", i == 0 ? "" : ", ", got[i]);
                    std::printf("},\n");
                    continue;
                }
                double peak = 0.0;
                for (int i = 0; i < reverbSegmentLength; ++i)
                    peak = std::max(peak, std::fabs(want[i]));
                ASSERT_GT(peak, 0.0);
                double worst = 0.0;
                for (int i = 0; i < reverbSegmentLength; ++i)
                    worst = std::max(worst, std::fabs(got[i] - want[i]) / peak);
                EXPECT_LE(worst, reverbSampleBound) << "from " << reverbSegmentStarts[s] << ", side " << side;
            }
            if (print)
                std::printf("    },\n");
        }
        if (print)
            std::printf("},\n");
    }
}

TEST(EffectReferenceOutput, TunerReadsTheRecordedFrequencies)
{
    for (int signal = 0; signal < 4; ++signal)
    {
        SCOPED_TRACE(signal);
        const auto readings = tunerReadings(signal);
        if (printing())
        {
            std::printf("    {");
            for (std::size_t i = 0; i < readings.size(); ++i)
                std::printf("%s%.17g", i == 0 ? "" : ", ", readings[i]);
            std::printf("},\n");
            continue;
        }
        ASSERT_EQ(readings.size(), 8u);
        for (std::size_t i = 0; i < readings.size(); ++i)
            EXPECT_NEAR(readings[i], tunerReference[signal][i], 1e-9 * tunerReference[signal][i]) << i;
    }
}

TEST(EffectReferenceOutput, TwoCabinetChannelsMatchTheRecordedOutput)
{
    for (std::size_t k = 0; k < std::size(cabinetBlocks); ++k)
    {
        SCOPED_TRACE(cabinetBlocks[k]);
        const auto channels = renderCabinet(cabinetBlocks[k]);
        if (printing())
        {
            const std::string name = "blocks of " + std::to_string(cabinetBlocks[k]);
            std::printf("{\n");
            printSummary((name + ", left").c_str(), channels[0]);
            printSummary((name + ", right").c_str(), channels[1]);
            std::printf("},\n");
            continue;
        }
        expectMatches(channels[0], cabinetReference[k][0]);
        expectMatches(channels[1], cabinetReference[k][1]);
    }
}
