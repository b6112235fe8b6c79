/*
 * Measures and compares a second-order filter section with nine type numbers, 0 to 8, in double
 * and float form. A filter is set up by writing its settings and calling computeCoefficients;
 * processing then advances the history in x1, x2, y1 and y2, so two runs are comparable only when
 * both start from the same history. Responses are measured from real output against tolerances.
 * Block splitting, in-place use and cascades are held to exact equality with a plain
 * one-after-the-other run.
 */
#include "core/VicanekFilter.h"

#include "core/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Pyrix::VicanekFilter;

namespace
{
constexpr float kRate = 44100.0f;
constexpr double kPi = 3.141592653589793;

// Settings written to the fields take effect on the coefficients through computeCoefficients, so
// that call comes last. The default q is 1/sqrt(2), which puts the low-pass and high-pass gain at
// the set frequency at about 0.7071.
VicanekFilter<double> makeFilter(int type, float frequency, float gain, float q = 0.70710677f)
{
    VicanekFilter<double> f;
    f.sampleRate = kRate;
    f.frequency = frequency;
    f.q = q;
    f.gain = gain;
    f.type = type;
    f.computeCoefficients();
    return f;
}

// Steady-state gain measured by running the signal through a copy of the
// filter: DC is a constant input, Nyquist the alternating sequence, any other
// frequency a sine demodulated over a whole number of periods.
double measuredGain(VicanekFilter<double> filter, double hz)
{
    // Two seconds, 88200 samples, give the start-up transient time to die away before anything is
    // measured.
    const int n = static_cast<int>(kRate) * 2;
    std::vector<double> in(n), out(n);
    // Nyquist needs its own signal: a sine at half the rate would be sampled at its zero crossings
    // and give silence.
    const bool nyquist = hz >= kRate / 2.0;
    for (int i = 0; i < n; ++i)
    {
        if (hz == 0.0)
            in[i] = 1.0;
        else if (nyquist)
            in[i] = (i % 2 == 0) ? 1.0 : -1.0;
        else
            in[i] = std::sin(2.0 * kPi * hz * i / kRate);
    }
    filter.processBlock(in.data(), out.data(), n);

    // In half a second a frequency of an even whole number of hertz completes whole periods, for
    // example 500 at 1000 Hz, so the sums below have no leftover part.
    const int m = static_cast<int>(kRate) / 2; // the last half second
    if (hz == 0.0)
        return out[n - 1];
    if (nyquist)
    {
        double sum = 0.0;
        for (int i = n - m; i < n; ++i)
            sum += std::fabs(out[i]);
        // The settled output only alternates in sign, so its mean absolute value is its amplitude.
        return sum / m;
    }
    // An output G*sin(wt + p) sums to G*m/2*cos(p) against the sine and G*m/2*sin(p) against the
    // cosine. The root of the squares is G*m/2 whatever the phase, and the factor 2/m leaves G.
    double re = 0.0, im = 0.0;
    for (int i = n - m; i < n; ++i)
    {
        re += out[i] * std::sin(2.0 * kPi * hz * i / kRate);
        im += out[i] * std::cos(2.0 * kPi * hz * i / kRate);
    }
    return 2.0 * std::sqrt(re * re + im * im) / m;
}

struct ResponseCase
{
    const char* name;
    int type;
    float frequency;
    float gain;
    double hz;
    // Linear gain, not decibels.
    double expected;
    double tolerance;
};

// Rows differ widely in tolerance because some points are met almost exactly, such as unity at DC,
// while others are only approached, such as 3.9 within 0.1 for a shelf with gain 4 at Nyquist. The
// second-order shelves reach half their boost, in decibels, at the set frequency: sqrt(2) for a
// gain of 2.
const ResponseCase kResponses[] = {
    {"low-pass DC", 0, 1000, 1, 0, 1.0, 1e-9},
    {"low-pass f0", 0, 1000, 1, 1000, 0.70710677, 1e-3},
    {"low-pass Nyquist", 0, 1000, 1, 22050, 0.0, 1e-2},
    {"high-pass DC", 1, 1000, 1, 0, 0.0, 1e-6},
    {"high-pass f0", 1, 1000, 1, 1000, 0.70710677, 1e-3},
    {"high-pass Nyquist", 1, 1000, 1, 22050, 1.0, 5e-3},
    {"band-pass DC", 2, 1000, 1, 0, 0.0, 1e-6},
    {"band-pass f0", 2, 1000, 1, 1000, 1.0, 1e-3},
    {"peak x4 DC", 3, 1000, 4, 0, 1.0, 1e-9},
    {"peak x4 f0", 3, 1000, 4, 1000, 4.0, 5e-3},
    {"peak x4 100 Hz", 3, 1000, 4, 100, 1.04, 0.01},
    {"peak x4 10 kHz", 3, 1000, 4, 10000, 1.04, 0.01},
    {"peak x4 Nyquist", 3, 1000, 4, 22050, 1.01, 0.015},
    {"peak x2 f0", 3, 1000, 2, 1000, 2.0, 3e-3},
    {"constant-Q boost f0", 4, 1000, 4, 1000, 4.0, 5e-3},
    {"constant-Q boost DC", 4, 1000, 4, 0, 1.0, 1e-9},
    {"constant-Q cut f0", 4, 1000, 0.25f, 1000, 0.25, 1e-3},
    {"first-order high shelf x4 DC", 5, 1000, 4, 0, 1.0, 1e-9},
    {"first-order high shelf x4 Nyquist", 5, 1000, 4, 22050, 3.9, 0.1},
    {"first-order high shelf x2 Nyquist", 5, 1000, 2, 22050, 1.97, 0.02},
    {"first-order low shelf x4 DC", 6, 1000, 4, 0, 4.0, 1e-9},
    {"first-order low shelf x2 DC", 6, 1000, 2, 0, 2.0, 1e-9},
    {"first-order low shelf x2 Nyquist", 6, 1000, 2, 22050, 1.0, 0.02},
    {"high shelf x2 DC", 7, 1000, 2, 0, 1.0, 1e-9},
    {"high shelf x2 f0", 7, 1000, 2, 1000, 1.41421356, 1e-3},
    {"high shelf x2 Nyquist", 7, 1000, 2, 22050, 2.0, 1e-6},
    {"low shelf x2 DC", 8, 1000, 2, 0, 2.0, 1e-6},
    {"low shelf x2 f0", 8, 1000, 2, 1000, 1.41421356, 1e-3},
    {"low shelf x2 Nyquist", 8, 1000, 2, 22050, 1.0, 1e-6},
};
} // namespace

TEST(VicanekFilterTest, MagnitudeAtDcCentreAndNyquistMatchesTheDesign)
{
    for (const ResponseCase& c : kResponses)
    {
        SCOPED_TRACE(c.name);
        const VicanekFilter<double> f = makeFilter(c.type, c.frequency, c.gain);
        EXPECT_NEAR(measuredGain(f, c.hz), c.expected, c.tolerance);
    }
}

TEST(VicanekFilterTest, LowAndHighPassCoefficientsMatchTheWorkedValues)
{
    const VicanekFilter<double> lp = makeFilter(0, 1000, 1);
    // These values give unity at DC: b0 + b1 is 0.018354, and 1 + a1 + a2 is 1 - 1.799157 +
    // 0.817511, also 0.018354.
    EXPECT_NEAR(lp.a1, -1.799157, 1e-6);
    EXPECT_NEAR(lp.a2, 0.817511, 1e-6);
    EXPECT_NEAR(lp.b0, 0.014474, 1e-6);
    EXPECT_NEAR(lp.b1, 0.00388, 1e-5);
    EXPECT_EQ(lp.b2, 0.0);

    const VicanekFilter<double> hp = makeFilter(1, 1000, 1);
    EXPECT_NEAR(hp.b0, 0.904163, 1e-6);
    // b1 is minus twice b0 and b2 equals b0, so the numerator sums to zero and a constant input is
    // blocked.
    EXPECT_NEAR(hp.b1, -1.808326, 1e-6);
    EXPECT_EQ(hp.b2, hp.b0);
    // The poles depend on frequency and q, not on whether the section is low-pass or high-pass,
    // hence the exact comparison.
    EXPECT_EQ(hp.a1, lp.a1);
    EXPECT_EQ(hp.a2, lp.a2);
}

TEST(VicanekFilterTest, DefaultRecordIsAFlatPeakingSection)
{
    VicanekFilter<double> f;
    EXPECT_EQ(f.sampleRate, 44100.0f);
    EXPECT_EQ(f.frequency, 1000.0f);
    EXPECT_EQ(f.type, 3);
    EXPECT_EQ(f.mix, 1.0f);
    // Numerator and denominator are the same polynomial, so they cancel and the section passes its
    // input unchanged.
    EXPECT_NEAR(f.b0, 1.0, 1e-12);
    EXPECT_NEAR(f.b1, f.a1, 1e-12);
    EXPECT_NEAR(f.b2, f.a2, 1e-12);
}

TEST(VicanekFilterTest, UnityGainPeakAndShelvesPassTheSignal)
{
    // With a gain of 1 these types have nothing to boost or cut. Types 0 to 2 are left out because
    // they shape the signal whatever the gain.
    for (int type : {3, 4, 5, 6, 7, 8})
    {
        SCOPED_TRACE(type);
        VicanekFilter<double> f = makeFilter(type, 1000, 1);
        double maxError = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            // One slow and one fast sine, so an error at either end of the spectrum would show.
            const double x = std::sin(0.05 * i) + 0.3 * std::sin(1.7 * i);
            maxError = std::fmax(maxError, std::fabs(f.processSample(x) - x));
        }
        EXPECT_LT(maxError, 1e-9);
    }
}

TEST(VicanekFilterTest, FrequencyAboveTheCapDesignsAsSevenTenthsOfTheRate)
{
    for (int type = 0; type <= 6; ++type)
    {
        SCOPED_TRACE(type);
        // The cap is about 30870 Hz at this rate. 40000 Hz lies above it and must give exactly the
        // same coefficients, not merely close ones.
        const VicanekFilter<double> capped = makeFilter(type, 0.7f * kRate, 2);
        const VicanekFilter<double> above = makeFilter(type, 40000.0f, 2);
        EXPECT_EQ(above.a1, capped.a1);
        EXPECT_EQ(above.a2, capped.a2);
        EXPECT_EQ(above.b0, capped.b0);
        EXPECT_EQ(above.b1, capped.b1);
        EXPECT_EQ(above.b2, capped.b2);
    }
}

TEST(VicanekFilterTest, MixBlendsDryAndFilteredAndOutputGainScalesOnlyTheFilteredPart)
{
    std::vector<double> in(256);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.3 * static_cast<double>(i));

    // Runs fully wet from a zero history and supplies the filtered signal for both comparisons
    // below.
    VicanekFilter<double> reference = makeFilter(0, 1000, 1);
    std::vector<double> filtered(in.size());
    reference.processBlock(in.data(), filtered.data(), static_cast<int>(in.size()));

    // mix 0: the input unchanged while the history still advances
    VicanekFilter<double> dry = makeFilter(0, 1000, 1);
    // The mix is set after the design and still takes effect, so it needs no new
    // computeCoefficients call.
    dry.mix = 0.0f;
    std::vector<double> out(in.size());
    dry.processBlock(in.data(), out.data(), static_cast<int>(in.size()));
    EXPECT_EQ(out, in);
    EXPECT_EQ(dry.y1, reference.y1);
    EXPECT_EQ(dry.x1, reference.x1);

    // mix 0.5 with output gain 2: half the input plus the filtered signal
    VicanekFilter<double> blended = makeFilter(0, 1000, 1);
    blended.outputGain = 2.0f;
    blended.computeCoefficients();
    blended.mix = 0.5f;
    blended.processBlock(in.data(), out.data(), static_cast<int>(in.size()));
    // The wet share is 0.5 * 2 = 1, so the filtered signal enters at full level beside half of the
    // input.
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], 0.5 * in[i] + filtered[i], 1e-12);
}

TEST(VicanekFilterTest, RedesignKeepsTheHistoryAndCopiesCarryIt)
{
    VicanekFilter<double> f = makeFilter(3, 1000, 4);
    for (int i = 0; i < 100; ++i)
        f.processSample(std::sin(0.1 * i));
    // The history is saved after 100 samples, when it is no longer zero, so a redesign that reset
    // it would be noticed.
    const double x1 = f.x1, y1 = f.y1, y2 = f.y2;
    f.gain = 2.0f;
    f.computeCoefficients();
    EXPECT_EQ(f.x1, x1);
    EXPECT_EQ(f.y1, y1);
    EXPECT_EQ(f.y2, y2);

    VicanekFilter<double> copy;
    copy = f;
    EXPECT_EQ(copy.y1, f.y1);
    EXPECT_EQ(copy.b0, f.b0);
    EXPECT_EQ(copy.gain, 2.0f);
    copy = copy; // self-assignment changes nothing
    EXPECT_EQ(copy.y1, f.y1);
    // Both filters advance by one sample here. Equal results need equal coefficients and equal
    // history.
    EXPECT_EQ(copy.processSample(0.25), f.processSample(0.25));

    // a filter equals only itself, never a copy with the same settings
    EXPECT_TRUE(f == f);
    EXPECT_FALSE(copy == f);
}

TEST(VicanekFilterTest, AnyBlockSplitAndInPlaceProcessingGiveIdenticalOutput)
{
    const int n = 1000;
    std::vector<double> in(n);
    // The second term is a repeatable disturbance between -0.06 and 0.06. The remainder runs from
    // 0 to 12, and the largest product, 999 * 7919, still fits an int.
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.07 * i) + ((i * 7919) % 13 - 6) * 0.01;

    VicanekFilter<double> whole = makeFilter(3, 2500, 3, 1.3f);
    std::vector<double> expected(n);
    whole.processBlock(in.data(), expected.data(), n);

    // The sizes leave short last blocks: 999 is followed by a block of 1, and 64 by one of 40
    // after fifteen full blocks. The history must carry across each boundary for the output to
    // match exactly.
    for (int split : {1, 3, 4, 5, 64, 999})
    {
        SCOPED_TRACE(split);
        VicanekFilter<double> f = makeFilter(3, 2500, 3, 1.3f);
        std::vector<double> buffer = in; // in place
        for (int start = 0; start < n; start += split)
        {
            const int len = std::min(split, n - start);
            f.processBlock(buffer.data() + start, buffer.data() + start, len);
        }
        EXPECT_EQ(buffer, expected);
    }

    // the per-sample form gives the same result
    VicanekFilter<double> perSample = makeFilter(3, 2500, 3, 1.3f);
    // ASSERT stops at the first difference, since the history would carry an error into the
    // samples after it.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(perSample.processSample(in[i]), expected[i]);

    // nothing happens for n below 1
    VicanekFilter<double> idle = makeFilter(3, 2500, 3, 1.3f);
    idle.processBlock(in.data(), expected.data(), 0);
    // in[0] is -0.06, so a sample taken in by mistake would leave a non-zero history.
    EXPECT_EQ(idle.x1, 0.0);
}

TEST(VicanekFilterTest, FloatSamplesAndTheFloatInstanceFilterInDoublePrecision)
{
    const int n = 512;
    std::vector<float> inF(n), outF(n);
    std::vector<double> inD(n), outD(n);
    for (int i = 0; i < n; ++i)
    {
        inF[i] = static_cast<float>(std::sin(0.2 * i));
        // The double input is taken from the rounded float, so both runs start from identical
        // numbers and only the output type differs.
        inD[i] = inF[i];
    }
    VicanekFilter<double> d = makeFilter(1, 300, 1);
    // The copy is made before either filter runs, so both begin with the same empty history.
    VicanekFilter<double> f = d;
    d.processBlock(inD.data(), outD.data(), n);
    f.processBlock(inF.data(), outF.data(), n);
    // Equality with the rounded double result shows that the float samples are not filtered in
    // float arithmetic, which would drift by small rounding errors.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(outF[i], static_cast<float>(outD[i]));

    // The constructor takes type, frequency, q, gain and sample rate in that order and computes
    // the coefficients itself; no computeCoefficients call follows.
    VicanekFilter<float> single(1, 300.0f, 0.70710677f, 1.0f, kRate);
    EXPECT_EQ(single.b0, d.b0);
    std::vector<float> outSingle(n);
    single.processBlock(inF.data(), outSingle.data(), n);
    EXPECT_EQ(outSingle, outF);
}

TEST(VicanekFilterTest, CascadeRunsTheFiltersInSeriesAlsoInPlace)
{
    const int n = 300;
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.11 * i);

    std::vector<VicanekFilter<double>> filters = {makeFilter(3, 200, 2), makeFilter(3, 3000, 0.5f),
                                                  makeFilter(0, 8000, 1)};
    // Copied before the cascade runs, because running it advances the filters it is given.
    std::vector<VicanekFilter<double>> separate = filters;

    std::vector<double> expected = in;
    for (auto& f : separate)
        f.processBlock(expected.data(), expected.data(), n);

    std::vector<double> buffer = in;
    Pyrix::processVicanekCascade(filters, buffer.data(), buffer.data(), n);
    EXPECT_EQ(buffer, expected);

    // Built anew for the pointer form, since the histories in filters have already moved on by n
    // samples.
    std::vector<VicanekFilter<double>> again = {makeFilter(3, 200, 2), makeFilter(3, 3000, 0.5f),
                                                makeFilter(0, 8000, 1)};
    std::vector<double> out(n);
    VicanekFilter<double>::processCascade(again.data(), 3, in.data(), out.data(), n);
    EXPECT_EQ(out, expected);
}

TEST(VicanekFilterTest, ClosedFormNumeratorKeepsUnityAtDcAndTheMatchedPoles)
{
    VicanekFilter<double> matched = makeFilter(0, 1000, 1);
    VicanekFilter<double> closed = matched;
    // The flag changes the numerator only, and only once computeCoefficients runs again. The poles
    // must stay exactly as they were.
    closed.closedFormNumerator = true;
    closed.computeCoefficients();
    EXPECT_EQ(closed.a1, matched.a1);
    EXPECT_EQ(closed.a2, matched.a2);
    EXPECT_NEAR(measuredGain(closed, 0), 1.0, 1e-9);
    EXPECT_EQ(closed.b2, 0.0);

    VicanekFilter<double> hp = makeFilter(1, 1000, 1);
    hp.closedFormNumerator = true;
    hp.computeCoefficients();
    // b1 at exactly minus twice b0 keeps the double zero at DC.
    EXPECT_EQ(hp.b1, -2.0 * hp.b0);
    EXPECT_NEAR(measuredGain(hp, 0), 0.0, 1e-9);

    VicanekFilter<double> bp = makeFilter(2, 1000, 1);
    bp.closedFormNumerator = true;
    bp.computeCoefficients();
    // The three numerator coefficients add up to zero, which is what makes the band-pass silent at
    // DC.
    EXPECT_NEAR(bp.b2, -bp.b0 - bp.b1, 1e-15);
    EXPECT_NEAR(measuredGain(bp, 0), 0.0, 1e-9);
}

TEST(VicanekFilterTest, CascadeOverTheCoreArrayAdvancesTheStoredFilters)
{
    const int n = 64;
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::cos(0.3 * i);

    // The 2 creates no elements: the filters added next land at index 0 and 1, as get(1) below
    // relies on.
    Pyrix::Array<VicanekFilter<double>> filters(2);
    filters.add(makeFilter(3, 500, 2));
    filters.add(makeFilter(1, 50, 1));
    VicanekFilter<double> first = makeFilter(3, 500, 2), second = makeFilter(1, 50, 1);
    std::vector<double> expected(n);
    first.processBlock(in.data(), expected.data(), n);
    second.processBlock(expected.data(), expected.data(), n);

    // The cascade receives the array through a const reference and still has to advance the
    // filters stored in it, not copies of them. The y1 check afterwards depends on that.
    const Pyrix::Array<VicanekFilter<double>>& view = filters;
    std::vector<double> out(n);
    Pyrix::processVicanekCascade(view, in.data(), out.data(), n);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(filters.get(1).y1, second.y1);

    // elements are found by identity only
    EXPECT_EQ(filters.indexOf(filters.get(1)), 1);
    // second has the same settings and history as the stored filter but is another object, so the
    // search does not find it.
    EXPECT_EQ(filters.indexOf(second), -1);
}

namespace
{
// A cascade of count sections of varied types, some with a dry/wet mix, as
// the amplifier frames hold them (the float instance filters float samples).
template <typename T>
std::vector<VicanekFilter<T>> variedCascade(int count)
{
    static const int types[] = {3, 0, 1, 7, 3, 8, 2};
    std::vector<VicanekFilter<T>> filters;
    for (int k = 0; k < count; ++k)
    {
        VicanekFilter<T> f;
        f.sampleRate = kRate;
        f.type = types[k % 7];
        // Rises in steps of about 243 Hz: 243, 486, 729 and so on. With q changing as well, no two
        // sections are alike, so running them in the wrong order or mixing up their histories
        // would show.
        f.frequency = 90.0f * static_cast<float>(k + 1) * 2.7f;
        f.q = 0.5f + 0.4f * static_cast<float>(k);
        f.gain = k % 2 == 0 ? 2.5f : 0.4f;
        // Only the third section blends in its input, so cascades of three or more sections cover
        // the mix.
        f.mix = k == 2 ? 0.35f : 1.0f;
        f.computeCoefficients();
        filters.push_back(f);
    }
    return filters;
}

template <typename T>
void checkCascadeAgainstOneByOne()
{
    // Lengths 1 to 5 include odd and even counts, so a cascade that handled sections in groups
    // would also be tested on its remainder.
    for (int count = 1; count <= 5; ++count)
        for (const bool inPlace : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << (inPlace ? " in place" : " into out"));
            const int n = 701;
            std::vector<T> in(n);
            for (int i = 0; i < n; ++i)
                in[i] = static_cast<T>(0.6 * std::sin(0.037 * i) + 0.3 * std::sin(1.9 * i + 0.2));

            auto separate = variedCascade<T>(count);
            std::vector<T> expected = in;
            for (auto& f : separate)
                f.processBlock(expected.data(), expected.data(), n);

            // In blocks of uneven lengths, so the histories carry over.
            auto cascade = variedCascade<T>(count);
            // For the in-place run the buffer starts as a copy of the input and is overwritten
            // block by block.
            std::vector<T> out = inPlace ? in : std::vector<T>(n);
            // The block lengths run 1, 4, 13, 40, 24, 73 and so on, always from 1 to 97, so the
            // loop moves forward each time. done must grow by the old length before block is
            // changed.
            for (int done = 0, block = 1; done < n; done += block, block = block * 3 % 97 + 1)
            {
                const int m = std::min(block, n - done);
                // In place, the part of out beyond done still holds untouched input, so it can
                // serve as the source.
                const T* source = inPlace ? out.data() + done : in.data() + done;
                // Even counts go through the pointer-and-count form and odd counts through the
                // container form, so both entry points are covered.
                if (count % 2 == 0)
                    VicanekFilter<T>::processCascade(cascade.data(), count, source, out.data() + done, m);
                else
                    Pyrix::processVicanekCascade(cascade, source, out.data() + done, m);
            }
            // A mismatch here leaves the whole function, so the remaining counts and modes are
            // then not run for this sample type.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[i], expected[i]) << i;
            // Equal output is not enough: a history that differed at the end would surface only in
            // the next block.
            for (int k = 0; k < count; ++k)
            {
                EXPECT_EQ(cascade[k].x1, separate[k].x1);
                EXPECT_EQ(cascade[k].x2, separate[k].x2);
                EXPECT_EQ(cascade[k].y1, separate[k].y1);
                EXPECT_EQ(cascade[k].y2, separate[k].y2);
            }
        }
}
} // namespace

// Any number of sections, float and double samples, in place or not, in
// blocks of any length: a cascade gives bit for bit what the sections give
// run one after the other, and leaves each section's history as they do.
TEST(VicanekFilterTest, CascadeOfAnyLengthEqualsTheSectionsOneByOne)
{
    checkCascadeAgainstOneByOne<double>();
    checkCascadeAgainstOneByOne<float>();
}
