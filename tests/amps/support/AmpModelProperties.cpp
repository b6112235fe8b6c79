/*
 * Checks properties that any amplifier model has to keep: silence at rest, independence of block
 * size and sample rate, bounded output, smooth controls and recovery from bad input. Each check
 * takes a description of the model, builds fresh instances from it, plays test signals through
 * them and reports deviations as test failures with the model's name. Limits such as the silence
 * level and output bound come from the description, and so do the optional hooks that count state
 * resets or make a network unstable. Fresh instances matter because the models carry state from
 * block to block.
 */
#include "tests/amps/support/AmpModelProperties.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "tests/amps/support/NodalNetwork.h"

namespace PyrixTest
{
namespace
{
using Processor = PyrixLib::AudioProcessorLite<double>;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr float kCheckRate = 48000.0f;
constexpr int kBlock = 256;

// An amplitude ratio, not a power ratio: 12 dB is about 3.98 and 40 dB is 100.
double gainFromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

std::string text(double v)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point and leaves out digit grouping whatever the global
    // locale is.
    out.imbue(std::locale::classic());
    out.precision(6);
    out << v;
    return out.str();
}

std::string parameterText(float v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0.0f ? "+infinity" : "-infinity";
    return text(v);
}

// Runs in through processMono with block sizes taken from pattern in turn.
std::vector<double> processWithPattern(Processor& model, const std::vector<double>& in, const std::vector<int>& pattern)
{
    std::vector<double> out(in.size(), 0.0);
    const int total = static_cast<int>(in.size());
    size_t step = 0;
    for (int pos = 0; pos < total;)
    {
        // The last block is cut to what remains: 24000 samples in sevens give 3428 full blocks and
        // one of 4. The pattern must not be empty, and its sizes must be positive or the position
        // would not advance.
        const int n = std::min(pattern[step % pattern.size()], total - pos);
        model.processMono(in.data() + pos, out.data() + pos, n);
        pos += n;
        ++step;
    }
    return out;
}

int samplesOf(double seconds, float rate)
{
    // Rounding to the nearest sample keeps a product that falls just under a whole number from
    // losing one.
    return static_cast<int>(std::lround(seconds * rate));
}

// Index of the first sample that is not finite or exceeds bound (strictly
// above when inclusive, at or above otherwise), or -1.
int firstOutside(const std::vector<double>& y, double bound, bool inclusive)
{
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double m = std::abs(y[i]);
        // Finiteness needs its own test, because a NaN compares false with any bound and would
        // pass unnoticed.
        if (!std::isfinite(y[i]) || (inclusive ? m > bound : m >= bound))
            return static_cast<int>(i);
    }
    return -1;
}

// Least-squares fit of dc + a sin + b cos at f over [first, last): the
// amplitude of the sine component.
double sineAmplitude(const std::vector<double>& y, int first, int last, double f, double rate)
{
    // Normal equations of the three basis functions.
    double m[3][3] = {};
    double r[3] = {};
    for (int i = first; i < last; ++i)
    {
        // The phase counts from sample 0 rather than from the window's start. That shifts weight
        // between the sine and cosine terms but leaves the amplitude unchanged.
        const double w = kTwoPi * f * i / rate;
        const double basis[3] = {1.0, std::sin(w), std::cos(w)};
        for (int a = 0; a < 3; ++a)
        {
            r[a] += basis[a] * y[static_cast<size_t>(i)];
            for (int b = 0; b < 3; ++b)
                m[a][b] += basis[a] * basis[b];
        }
    }
    // Gaussian elimination (the matrix is positive definite).
    for (int k = 0; k < 3; ++k)
        for (int i = k + 1; i < 3; ++i)
        {
            // No pivoting is needed for a positive definite matrix. This requires a window of at
            // least three samples and a frequency strictly between 0 and half the rate, where the
            // three basis functions are independent.
            const double factor = m[i][k] / m[k][k];
            for (int j = k; j < 3; ++j)
                m[i][j] -= factor * m[k][j];
            r[i] -= factor * r[k];
        }
    double x[3];
    for (int i = 2; i >= 0; --i)
    {
        double sum = r[i];
        for (int j = i + 1; j < 3; ++j)
            sum -= m[i][j] * x[j];
        x[i] = sum / m[i][i];
    }
    // The constant x[0] is dropped, so an offset in the output does not count as gain. A fit of 3
    // sin + 4 cos gives an amplitude of 5.
    return std::hypot(x[1], x[2]);
}

// Small-signal gain (dB) at each frequency at one rate, from tone bursts
// played one after another; the burst timing is in seconds, so every rate
// sees the same continuous input.
std::vector<double> burstGainsDb(const AmpModelUnderTest& m, float rate, const std::vector<double>& freqs)
{
    // All times are in seconds. The settling time precedes the first burst, and the hold lets the
    // fade-in and the remains of the previous burst die away before anything is measured.
    constexpr double kSettle = 0.25;
    constexpr double kFade = 0.01;
    constexpr double kHold = 0.12;
    constexpr double kMinWindow = 0.04;
    const double amplitude = gainFromDb(m.smallSignalDbfs);

    struct Burst
    {
        double start, windowStart, windowEnd, end, f;
    };
    std::vector<Burst> bursts;
    double t = kSettle;
    for (const double f : freqs)
    {
        // The window is stretched to whole periods, which keeps the fitted functions nearly
        // orthogonal: at 40 Hz, 0.04 s holds 1.6 periods, so 2 are taken and the window lasts 0.05
        // s.
        const double window = std::ceil(kMinWindow * f) / f;
        // For a first burst at 40 Hz this gives a start at 0.25 s, a window from 0.38 to 0.43 s
        // and an end at 0.44 s, where the next burst begins.
        const Burst b{t, t + kFade + kHold, t + kFade + kHold + window, t + kFade + kHold + window + kFade, f};
        bursts.push_back(b);
        t = b.end;
    }
    const int total = samplesOf(t + 0.01, rate);
    std::vector<double> in(static_cast<size_t>(total), 0.0);
    for (const Burst& b : bursts)
    {
        // Rounding up picks the first sample at or after the start, so the time since the start is
        // not negative and the first sample is not taken from before the burst.
        const int first = static_cast<int>(std::ceil(b.start * rate));
        const int last = std::min(total, static_cast<int>(std::ceil(b.end * rate)));
        for (int i = first; i < last; ++i)
        {
            const double time = i / static_cast<double>(rate);
            const double sinceStart = time - b.start;
            const double untilEnd = b.end - time;
            double envelope = 1.0;
            // A raised cosine: 0 at the edge, 0.5 after 5 ms, 1 after 10 ms. An abrupt edge would
            // spread energy over the spectrum and excite the slow parts of the circuit.
            if (sinceStart < kFade)
                envelope = 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * sinceStart / kFade);
            else if (untilEnd < kFade)
                envelope = 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * untilEnd / kFade);
            // The phase is taken from the exact start time, not from the first sample, which is
            // what makes the waveform the same at rates where the start falls between samples.
            in[static_cast<size_t>(i)] = amplitude * envelope * std::sin(kTwoPi * b.f * sinceStart);
        }
    }

    // One instance plays all bursts in a row, so the circuit's state runs on from one frequency to
    // the next.
    const auto model = createWithSetup(m, rate);
    const std::vector<double> out = processInBlocks(*model, in, kBlock);
    std::vector<double> gains;
    for (const Burst& b : bursts)
    {
        const int first = static_cast<int>(std::ceil(b.windowStart * rate));
        const int last = static_cast<int>(std::ceil(b.windowEnd * rate));
        // The envelope is 1 throughout the window, so the input amplitude there is the plain
        // amplitude. An output of zero gives minus infinity, which the caller reports as not
        // finite.
        gains.push_back(20.0 * std::log10(sineAmplitude(out, first, last, b.f, rate) / amplitude));
    }
    return gains;
}
} // namespace

std::unique_ptr<PyrixLib::AudioProcessorLite<double>> createWithSetup(const AmpModelUnderTest& m, float sampleRate)
{
    auto model = m.create(sampleRate);
    // A null model is passed back as it is, so that a check can report it by name. The setup
    // values are applied in their listed order.
    if (model)
        for (const auto& [index, value] : m.setup)
            model->setParameter(index, value);
    return model;
}

std::vector<double> processInBlocks(PyrixLib::AudioProcessorLite<double>& model, const std::vector<double>& in,
                                    int blockSize)
{
    return processWithPattern(model, in, {blockSize});
}

void expectSilence(const AmpModelUnderTest& m)
{
    const double bound = gainFromDb(m.silenceDb);
    // Half a second, 24000 zeros, used both for the new model and for the one that has been reset.
    const std::vector<double> zeros(static_cast<size_t>(samplesOf(0.5, kCheckRate)), 0.0);
    const auto check = [&](Processor& model, const char* when) {
        const std::vector<double> out = processInBlocks(model, zeros, kBlock);
        const int bad = firstOutside(out, bound, false);
        // Only the first offending sample is reported. The limit itself already counts as a
        // failure, since the search is not inclusive.
        if (bad >= 0)
            ADD_FAILURE() << m.name << ": silence in " << when << ", output sample " << bad << " is "
                          << text(out[static_cast<size_t>(bad)]) << " ("
                          << text(20.0 * std::log10(std::abs(out[static_cast<size_t>(bad)]))) << " dBFS), bound "
                          << text(m.silenceDb) << " dBFS";
    };

    auto model = createWithSetup(m, kCheckRate);
    ASSERT_TRUE(model) << m.name << ": create returned no model";
    check(*model, "after construction");

    // The output is dropped: this second of loud playing only drives the circuit far from rest, so
    // that reset() has something to undo on the same instance.
    processInBlocks(*model, pluckedSignal(kCheckRate, samplesOf(1.0, kCheckRate), 1.0), kBlock);
    model->reset();
    check(*model, "after loud playing and reset()");
}

void expectBlockSplitIdentity(const AmpModelUnderTest& m)
{
    const std::vector<double> in = pluckedSignal(kCheckRate, samplesOf(0.5, kCheckRate), kPlayingPeak);
    auto reference = createWithSetup(m, kCheckRate);
    ASSERT_TRUE(reference) << m.name << ": create returned no model";
    // The reference takes all 24000 samples in a single call, the largest block of this test, so a
    // model cannot rely on a small maximum block size.
    const std::vector<double> whole = processInBlocks(*reference, in, static_cast<int>(in.size()));

    // The mixed pattern adds up to 2051 samples and is repeated about 11.7 times. As the sum is
    // odd, each repetition meets the signal at a different alignment, which catches work done on
    // fixed groups of samples.
    const std::vector<std::pair<std::string, std::vector<int>>> splits = {
        {"1", {1}},
        {"7", {7}},
        {"64", {64}},
        {"512", {512}},
        {"mixed", {1, 3, 17, 64, 5, 511, 2, 128, 33, 1024, 7, 256}},
    };
    for (const auto& [label, pattern] : splits)
    {
        auto model = createWithSetup(m, kCheckRate);
        const std::vector<double> out = processWithPattern(*model, in, pattern);
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Comparing bits is stricter than ==: it tells 0.0 from -0.0, and it treats two NaNs
            // with the same bits as equal instead of always different.
            if (std::bit_cast<std::uint64_t>(out[i]) != std::bit_cast<std::uint64_t>(whole[i]))
            {
                ADD_FAILURE() << m.name << ": blocks of " << label << " differ from one whole pass at sample " << i
                              << " (" << text(out[i]) << " vs " << text(whole[i]) << ")";
                // Once one sample differs, the state usually does too, so later differences would
                // add nothing to the report.
                break;
            }
        }
    }
}

void expectRateIndependence(const AmpModelUnderTest& m)
{
    const std::vector<double> freqs = logFrequencies(40.0, 5000.0, 12);
    // The 96 kHz gains serve as the reference, so a deviation tells that two rates disagree, not
    // which of them is wrong.
    const std::vector<double> reference = burstGainsDb(m, 96000.0f, freqs);
    for (const float rate : {44100.0f, 48000.0f, 88200.0f, 176400.0f, 192000.0f})
    {
        const std::vector<double> gains = burstGainsDb(m, rate, freqs);
        std::ostringstream bad;
        bad.imbue(std::locale::classic());
        for (size_t i = 0; i < freqs.size(); ++i)
        {
            const double difference = gains[i] - reference[i];
            // The finite checks come first because a difference of NaN, such as that of two
            // infinite gains, compares false with the tolerance and would pass.
            if (!std::isfinite(gains[i]) || !std::isfinite(reference[i]) || std::abs(difference) > m.rateToleranceDb)
                bad << " " << text(freqs[i]) << " Hz: " << text(gains[i]) << " dB vs " << text(reference[i]) << " dB;";
        }
        // The deviating frequencies are gathered first, so each rate yields at most one failure
        // that lists them together.
        if (!bad.str().empty())
            ADD_FAILURE() << m.name << ": small-signal gain at " << text(rate)
                          << " Hz differs from 96 kHz by more than " << text(m.rateToleranceDb) << " dB at"
                          << bad.str();
    }
}

void expectFiniteAndBounded(const AmpModelUnderTest& m)
{
    const std::vector<double> in = pluckedSignal(kCheckRate, samplesOf(0.5, kCheckRate), gainFromDb(12.0));
    // Each run builds its own model, so neither settings nor damaged state carry over to the next.
    // The settings are applied after the setup and override it.
    const auto run = [&](const std::string& label, const std::vector<std::pair<int, float>>& settings) {
        // Remembered for the silence check further down, which applies only to runs with such a
        // value; with finite settings a silent output is not a failure.
        const bool nonFinite = std::any_of(settings.begin(), settings.end(),
                                           [](const std::pair<int, float>& s) { return !std::isfinite(s.second); });
        auto model = createWithSetup(m, kCheckRate);
        ASSERT_TRUE(model) << m.name << ": create returned no model";
        for (const auto& [index, value] : settings)
            model->setParameter(index, value);
        const std::vector<double> out = processInBlocks(*model, in, kBlock);
        // A sample exactly at the bound is allowed here. The bound also has to admit the input
        // itself, since a model may pass it straight through when a parameter is 0, as the Super
        // Reverb does with Status.
        const int bad = firstOutside(out, m.outputBound, true);
        if (bad >= 0)
            ADD_FAILURE() << m.name << ": " << label << " with +12 dBFS input, output sample " << bad << " is "
                          << text(out[static_cast<size_t>(bad)]) << " (bound " << text(m.outputBound) << ")";
        // A value that is not a number is ignored or taken as a bound, never
        // a runaway state: a model that keeps returning to rest plays exact
        // zeros, so the second half of the output is not silent.
        if (nonFinite && std::all_of(out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2), out.end(),
                                     [](double y) { return y == 0.0; }))
            ADD_FAILURE() << m.name << ": " << label << " with +12 dBFS input, the output is silent (exact zeros) from "
                          << "sample " << out.size() / 2 << " on";
        if (m.recoveries && m.recoveries(*model) != 0)
            ADD_FAILURE() << m.name << ": " << label << " with +12 dBFS input, the state ran away and was reset "
                          << m.recoveries(*model) << " times";
    };

    run("as set up", {});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each value is tried on one parameter at a time and then on all together, which finds faults
    // that need a combination. With 13 parameters that makes 5 * 14 runs plus the one above, 71 in
    // all.
    for (const float value : {0.0f, 1.0f, nan, inf, -inf})
    {
        std::vector<std::pair<int, float>> all;
        for (int index = 0; index < m.parameterCount; ++index)
        {
            run("parameter " + std::to_string(index) + " at " + parameterText(value), {{index, value}});
            all.emplace_back(index, value);
        }
        run("every parameter at " + parameterText(value), all);
    }
}

void expectSmoothSweeps(const AmpModelUnderTest& m)
{
    // The control moves every 32 samples, 1500 times during the sweep, by 1/1500 each. This
    // resembles automation that arrives once per block, so the model itself has to smooth the
    // steps.
    constexpr int kStep = 32;
    const int preRoll = samplesOf(0.25, kCheckRate);
    const int sweep = samplesOf(1.0, kCheckRate);
    const int tail = samplesOf(0.25, kCheckRate);
    const std::vector<double> in = pluckedSignal(kCheckRate, preRoll + sweep + tail, kPlayingPeak);
    for (const int control : m.controls)
    {
        auto model = createWithSetup(m, kCheckRate);
        ASSERT_TRUE(model) << m.name << ": create returned no model";
        // The jump from the set-up value to 0 happens before the signal starts, and the 0.25 s
        // lead-in lets it fade out before steps are measured.
        model->setParameter(control, 0.0f);
        std::vector<double> out(in.size(), 0.0);
        for (int pos = 0; pos < static_cast<int>(in.size()); pos += kStep)
        {
            // Past the end of the sweep the quotient exceeds 1 and is held there, so during the
            // tail the same value is set again and again.
            if (pos >= preRoll)
                model->setParameter(control, static_cast<float>(std::min(1.0, double(pos - preRoll) / sweep)));
            const int n = std::min(kStep, static_cast<int>(in.size()) - pos);
            model->processMono(in.data() + pos, out.data() + pos, n);
        }
        double largest = 0.0;
        int where = -1;
        // The first step compares with the last sample of the lead-in, so i - 1 is valid and a
        // click at the very first change is caught.
        for (size_t i = static_cast<size_t>(preRoll); i < out.size(); ++i)
        {
            // The step contains the movement of the music itself as well as that of the control,
            // so the bound in the description has to leave room for both.
            const double step = std::abs(out[i] - out[i - 1]);
            if (!std::isfinite(step))
            {
                // A NaN step would lose every comparison and vanish from the maximum. Recording
                // infinity instead makes any finite bound fail.
                largest = std::numeric_limits<double>::infinity();
                where = static_cast<int>(i);
                break;
            }
            if (step > largest)
            {
                largest = step;
                where = static_cast<int>(i);
            }
        }
        if (!(largest <= m.sweepStepBound))
            ADD_FAILURE() << m.name << ": sweeping parameter " << control << " from 0 to 1, |y[n] - y[n-1]| reaches "
                          << text(largest) << " at " << text(double(where - preRoll) / kCheckRate)
                          << " s into the sweep (bound " << text(m.sweepStepBound) << ")";
    }
}

void expectRecovery(const AmpModelUnderTest& m)
{
    // In seconds: playing before the burst, the burst, the time allowed for recovery, and the
    // stretch after it that is compared. The bound of -60 dB is an energy ratio of one millionth,
    // or 0.1 % in amplitude.
    constexpr double kPreRoll = 0.25;
    constexpr double kBurst = 0.05;
    constexpr double kRecovery = 1.0;
    constexpr double kWindow = 0.25;
    constexpr double kBoundDb = -60.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Burst
    {
        const char* label;
        double value; // every burst sample, or 0 for +40 dBFS playing
        bool everyRate;
    };
    const Burst bursts[] = {
        {"NaN", nan, true},
        {"+infinity", inf, false},
        {"-infinity", -inf, false},
        {"+40 dBFS playing", 0.0, true},
    };

    for (const float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f})
    {
        // The infinite bursts run only at the lowest and the highest rate, while NaN and hot
        // playing run at all six. That makes 2 * 4 + 4 * 2 = 16 runs per model.
        const bool everyBurst = rate == 44100.0f || rate == 192000.0f;
        const int preRoll = samplesOf(kPreRoll, rate);
        const int burst = samplesOf(kBurst, rate);
        const int window = samplesOf(kWindow, rate);
        const int recovered = samplesOf(kRecovery, rate);
        const std::vector<double> before = pluckedSignal(rate, preRoll, kPlayingPeak);
        const std::vector<double> after = pluckedSignal(rate, recovered + window, kPlayingPeak);
        const std::vector<double> hot = pluckedSignal(rate, burst, gainFromDb(40.0));

        auto reference = createWithSetup(m, rate);
        ASSERT_TRUE(reference) << m.name << ": create returned no model";
        // The reference has to start the signal from the reset state, because that is the state
        // the burst model is expected to have come back to.
        reference->reset();
        const std::vector<double> expected = processInBlocks(*reference, after, kBlock);
        // Energy of the reference over the comparison window alone, so the result below is
        // relative to how loud the model plays there.
        double referenceEnergy = 0.0;
        for (int i = recovered; i < recovered + window; ++i)
            referenceEnergy += expected[static_cast<size_t>(i)] * expected[static_cast<size_t>(i)];

        for (const Burst& b : bursts)
        {
            if (!everyBurst && !b.everyRate)
                continue;
            const std::string when = "at " + text(rate) + " Hz after a burst of " + b.label;
            std::vector<double> in = before;
            // NaN differs from 0.0, as it does from everything, so the NaN burst takes the first
            // branch. Only the entry with 0.0 plays the hot signal.
            for (int i = 0; i < burst; ++i)
                in.push_back(b.value != 0.0 ? b.value : hot[static_cast<size_t>(i)]);
            in.insert(in.end(), after.begin(), after.end());

            auto model = createWithSetup(m, rate);
            const std::vector<double> out = processInBlocks(*model, in, kBlock);
            // Non-finite input plays as silence; a finite one, however hot,
            // never makes the circuit's state run away.
            if (m.recoveries && m.recoveries(*model) != 0)
                ADD_FAILURE() << m.name << ": " << when << ", the state ran away and was reset " << m.recoveries(*model)
                              << " times";
            // With an infinite inclusive bound no magnitude can exceed it, so this search finds
            // only samples that are not finite.
            const int bad = firstOutside(out, inf, true);
            if (bad >= 0)
            {
                ADD_FAILURE() << m.name << ": " << when << ", output sample " << bad << " of " << out.size()
                              << " is not finite (the burst is samples " << preRoll << " to " << preRoll + burst << ")";
                // With a sample that is not finite the energy sum could become NaN or infinite and
                // would only repeat the failure just reported.
                continue;
            }
            // Where the signal after the burst begins in the output. At 48 kHz that is 12000 +
            // 2400 = 14400, so samples 62400 to 74399 are compared with the reference's 48000 to
            // 59999.
            const size_t offset = static_cast<size_t>(preRoll + burst);
            double differenceEnergy = 0.0;
            for (int i = recovered; i < recovered + window; ++i)
            {
                const double d = out[offset + static_cast<size_t>(i)] - expected[static_cast<size_t>(i)];
                differenceEnergy += d * d;
            }
            const double differenceDb =
                10.0 * std::log10(differenceEnergy / std::max(referenceEnergy, std::numeric_limits<double>::min()));
            // Written as a negation so that a NaN, which is not below the bound either, counts as
            // a failure.
            if (!(differenceDb <= kBoundDb))
                ADD_FAILURE() << m.name << ": " << when << " and " << text(kRecovery)
                              << " s of playing, the output differs from a freshly reset instance's by "
                              << text(differenceDb) << " dB (bound " << text(kBoundDb) << " dB)";
        }
    }
}

void expectRunawayRecoversAsSampleBySample(const AmpModelUnderTest& m)
{
    std::vector<double> in = pluckedSignal(kCheckRate, 4096, kPlayingPeak);
    // Finite, so not caught as bad input, but its square overflows a double. The places are chosen
    // around block edges: 127 and 128 lie on either side of a multiple of 128, 300 and 1100 start
    // blocks of 100, and all of them fall inside blocks of 512.
    for (const size_t at : {127u, 128u, 300u, 301u, 1100u})
        in[at] = 1e300;
    const auto create = [&] {
        auto model = createWithSetup(m, kCheckRate);
        // The optional hook acts before any sample is played, and every instance here goes through
        // it, so all start from the same unstable network.
        if (model && m.destabilise)
            m.destabilise(*model);
        return model;
    };
    auto single = create();
    ASSERT_TRUE(single) << m.name << ": create returned no model";
    // One sample per call is the yardstick: a runaway is dealt with before the next sample is
    // read, and larger blocks have to give the same result.
    const std::vector<double> expected = processInBlocks(*single, in, 1);
    const int64_t expectedRecoveries = m.recoveries ? m.recoveries(*single) : 0;
    if (m.destabilise && m.recoveries)
    {
        // Without at least one recovery the comparisons below would pass without having exercised
        // what they are for.
        EXPECT_GE(expectedRecoveries, 1) << m.name << ": the unstable network never made the state run away";
    }
    const auto firstDifference = [&](const std::vector<double>& out) {
        for (size_t i = 0; i < out.size(); ++i)
            if (std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(expected[i]))
                return static_cast<int>(i);
        return -1;
    };
    // 4096 samples make 8 full blocks of 512, whereas blocks of 100 leave a short one of 96 at the
    // end.
    for (const int block : {512, 100})
    {
        auto whole = create();
        const int bad = firstDifference(processInBlocks(*whole, in, block));
        EXPECT_EQ(bad, -1) << m.name << ": blocks of " << block << " differ from single samples at sample " << bad;
        if (m.recoveries)
        {
            // Equal output is not enough: a block that counted one runaway twice, or missed one,
            // would still differ here.
            EXPECT_EQ(m.recoveries(*whole), expectedRecoveries) << m.name << ": recoveries in blocks of " << block;
        }

        auto inPlace = create();
        std::vector<double> buffer = in;
        for (size_t i = 0; i < buffer.size(); i += static_cast<size_t>(block))
        {
            const int n = static_cast<int>(std::min(static_cast<size_t>(block), buffer.size() - i));
            // Input and output are the same memory. A model that goes back over a block after a
            // runaway must have kept the input, since its own output has already replaced it here.
            inPlace->processMono(buffer.data() + i, buffer.data() + i, n);
        }
        const int badInPlace = firstDifference(buffer);
        EXPECT_EQ(badInPlace, -1) << m.name << ": blocks of " << block
                                  << " in place differ from single samples at sample " << badInPlace;
    }
}
} // namespace PyrixTest
