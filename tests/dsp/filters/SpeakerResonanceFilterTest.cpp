/*
 * Tests a fourth-order speaker filter and the bilinear transform, which turns analog coefficients
 * into digital ones. The filter is checked from two sides: its coefficient arrays against stored
 * values, and its behaviour through gains measured on running signals, the start of its impulse
 * response and block processing. Other cases cover the rate change, which recomputes the arrays
 * before it calls the listeners, and the impulse response at another rate, which must leave rate,
 * arrays and state alone. Coefficient arrays run in ascending powers, with the denominator's
 * leading 1 included.
 */
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/IIRFilter.h"
#include "dsp/filters/SpeakerResonanceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Pyrix::SpeakerResonanceFilter;
using Filter = SpeakerResonanceFilter<double>;

constexpr double pi = 3.14159265358979323846;

// Steady-state amplitude of the filter's response to a sine of f Hz, measured
// by correlation over whole periods after the transient has died away.
double measuredGain(float rate, double f)
{
    Filter filter(rate);
    const double w = 2.0 * pi * f / rate;
    const int settle = static_cast<int>(rate * 2.0);
    const int periods = 50;
    // Rounded to whole samples: 50 periods of 80 Hz at 44100 Hz take 27562.5 samples, so 27563 are
    // used. The small excess over whole periods hardly disturbs the correlation.
    const int length = static_cast<int>(std::round(periods * rate / f));
    double re = 0.0, im = 0.0, ref = 0.0;
    for (int i = 0; i < settle + length; ++i)
    {
        const double x = std::sin(w * i);
        const double y = filter.processSample(x);
        if (i >= settle)
        {
            re += y * std::sin(w * i);
            im += y * std::cos(w * i);
            ref += x * x;
        }
    }
    // For y = G sin(wi + p) the two sums are close to G cos(p) and G sin(p) times ref, so the root
    // of their squares over ref is G, whatever the phase shift p.
    return std::sqrt(re * re + im * im) / ref;
}

// Steady-state output for a constant input (DC) or an alternating one (Nyquist).
double steadyOutput(float rate, bool alternating)
{
    Filter filter(rate);
    double y = 0.0;
    const int n = static_cast<int>(rate * 3.0);
    for (int i = 0; i < n; ++i)
        y = filter.processSample(alternating && (i % 2) ? -1.0 : 1.0);
    // The last input of the alternating signal is -1 when n - 1 is odd, as for 44100 Hz with n =
    // 132300. Flipping the sign then gives the signed gain and not just the last output.
    return alternating && ((n - 1) % 2) ? -y : y;
}

struct CoefficientCase
{
    float rate;
    double denominator[5];
    double numerator[5];
};

TEST(SpeakerResonanceFilter, DigitalCoefficientsMatchReferenceValues)
{
    const CoefficientCase cases[] = {
        {44100.0f,
         {1.0, -3.55606291849, 4.67450741801, -2.68075861626, 0.562314398244},
         {1.77052339071, -6.63234258631, 9.28390882458, -5.75279073005, 1.33070133924}},
        {48000.0f,
         {1.0, -3.58512627805, 4.76080326175, -2.76617444534, 0.590497665891},
         {1.78443232683, -6.71769738462, 9.45510283838, -5.89476963247, 1.37293202470}},
    };
    for (const auto& c : cases)
    {
        Filter filter(c.rate);
        for (int i = 0; i < 5; ++i)
        {
            // The reference values carry 12 significant digits.
            EXPECT_NEAR(filter.digitalDenominator[i], c.denominator[i], std::fabs(c.denominator[i]) * 1e-11 + 1e-15)
                << "rate " << c.rate << " a[" << i << "]";
            // Rounding to 12 digits can shift a value by up to 5e-12 of its size, which the
            // relative bound of 1e-11 leaves room for.
            EXPECT_NEAR(filter.digitalNumerator[i], c.numerator[i], std::fabs(c.numerator[i]) * 1e-11)
                << "rate " << c.rate << " b[" << i << "]";
        }
    }
}

TEST(SpeakerResonanceFilter, DcAndNyquistGainsHoldAtEveryRate)
{
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f})
    {
        // One pair of numbers serves all these rates because a bilinear transform maps analog DC
        // to DC and infinite frequency to Nyquist at any rate; only the frequencies between them
        // shift.
        EXPECT_NEAR(steadyOutput(rate, false), 0.846090, 1e-5) << rate;
        EXPECT_NEAR(steadyOutput(rate, true), 1.985808, 1e-5) << rate;
    }
}

TEST(SpeakerResonanceFilter, ResonancePeakAndMidbandAt44100)
{
    // 2.08337 is about 6.4 dB. The 1.04852 at 1000 Hz is about 0.41 dB, already outside the 0.14
    // dB band that the lower mid frequencies are held to below.
    EXPECT_NEAR(measuredGain(44100.0f, 80.0), 2.08337, 2e-4);
    EXPECT_NEAR(measuredGain(44100.0f, 1000.0), 1.04852, 2e-4);
    // Close to unity across the mid band.
    for (double f : {300.0, 475.0, 700.0})
        EXPECT_NEAR(20.0 * std::log10(measuredGain(44100.0f, f)), 0.0, 0.14) << f;
    // The peak lies near 70 Hz and is well above the mid band.
    EXPECT_GT(measuredGain(44100.0f, 70.0), measuredGain(44100.0f, 40.0));
    EXPECT_GT(measuredGain(44100.0f, 70.0), measuredGain(44100.0f, 150.0));
}

TEST(SpeakerResonanceFilter, ImpulseResponseBeginning)
{
    Filter filter(44100.0f);
    // The second value follows from the reference coefficients: b1 - a1 * y0 = -6.63234 + 3.55606
    // * 1.77052 = -0.33625.
    const double expected[] = {1.77052339, -0.33625001, -0.188142092, -0.103686844, -0.055539906};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(filter.processSample(i == 0 ? 1.0 : 0.0), expected[i], 1e-8) << i;
}

TEST(SpeakerResonanceFilter, ResetClearsStateAndBlockSplitDoesNotMatter)
{
    std::vector<double> input(1000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.01 * i) + ((i * 7919) % 13) / 13.0 - 0.5;

    Filter whole(44100.0f);
    std::vector<double> expected(input.size());
    whole.processBlock(input.data(), expected.data(), static_cast<int>(input.size()));

    Filter split(44100.0f);
    // Starts as a copy of the input, since the chunks below are processed in place.
    std::vector<double> out(input);
    for (int i = 0; i < 37; ++i)
        split.processSample(1.0); // dirty state, then reset
    split.reset();
    size_t pos = 0;
    // The chunks add up to the 1000 samples of the input; a change to one of them must keep that
    // sum, which the assertion after the loop checks.
    for (int chunk : {1, 63, 200, 5, 731})
    {
        split.processBlock(out.data() + pos, out.data() + pos, chunk); // in place
        pos += static_cast<size_t>(chunk);
    }
    ASSERT_EQ(pos, input.size());
    // Exact equality is meant: splitting the signal may change where the state is carried over,
    // but not the arithmetic done on a sample.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(out[i], expected[i]) << i;
}

struct CountingListener : Pyrix::BaseIIRFilter<double>::CoefficentsChangeListener
{
    int calls = 0;
    double seenNumerator0 = 0.0;
    void coefficientsChanged(Pyrix::BaseIIRFilter<double>*, const double*, const double*,
                             const double* digitalNumerator, const double*, int order) override
    {
        ++calls;
        // Copied during the call, so that the test can tell whether the arrays held the new values
        // at that moment or only afterwards.
        seenNumerator0 = digitalNumerator[0];
        EXPECT_EQ(order, 4);
    }
};

TEST(SpeakerResonanceFilter, SetSampleRateRecomputesOnlyForANewRate)
{
    Filter filter(44100.0f);
    CountingListener listener;
    filter.addListener(&listener);
    const double before = filter.digitalNumerator[0];

    // The constructor has already computed the arrays for this rate, so the call must neither
    // recompute nor notify.
    filter.setSampleRate(44100.0f);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(filter.digitalNumerator[0], before);

    filter.setSampleRate(48000.0f);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_NE(filter.digitalNumerator[0], before);
    EXPECT_EQ(listener.seenNumerator0, filter.digitalNumerator[0]); // arrays already updated
    EXPECT_FLOAT_EQ(filter.getSampleRate(), 48000.0f);
    // The listener is declared after the filter and is destroyed first, so it is taken off the
    // list while both still exist.
    filter.removeListener(&listener);
}

TEST(SpeakerResonanceFilter, ImpulseResponseAtAnotherRateLeavesFilterUntouched)
{
    Filter filter(44100.0f);
    for (int i = 0; i < 10; ++i)
        filter.processSample(0.5);
    // Snapshot of the arrays, compared at the end to show that the two response calls did not
    // replace them.
    double den[5], num[5];
    for (int i = 0; i < 5; ++i)
    {
        den[i] = filter.digitalDenominator[i];
        num[i] = filter.digitalNumerator[i];
    }
    std::vector<double> ir96(64);
    filter.getImpulseResponse(ir96.data(), 64, 96000.0f);
    Filter reference96(96000.0f);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(ir96[i], reference96.processSample(i == 0 ? 1.0 : 0.0)) << i;

    double own;
    filter.getImpulseResponse(&own, 1, 44100.0f);
    // The first sample of an impulse response is b0 alone. The ten samples already fed to the
    // filter must not leak into it.
    EXPECT_EQ(own, filter.digitalNumerator[0]);

    EXPECT_FLOAT_EQ(filter.getSampleRate(), 44100.0f);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(filter.digitalDenominator[i], den[i]);
        EXPECT_EQ(filter.digitalNumerator[i], num[i]);
    }
    // The state still carries the ten samples of 0.5: the next output of a
    // zero input is not zero.
    EXPECT_NE(filter.processSample(0.0), 0.0);
}

// |H(e^jw)| of digital coefficients in ascending powers of z^-1.
double digitalMagnitude(const double* den, const double* num, int order, double w)
{
    std::complex<double> n = 0.0, d = 0.0;
    for (int i = 0; i <= order; ++i)
    {
        const std::complex<double> zi = std::polar(1.0, -w * i);
        n += num[i] * zi;
        d += den[i] * zi;
    }
    return std::abs(n / d);
}

TEST(BilinearTransform, FirstOrderLowPassMapsCutoffByTheTangentLaw)
{
    const float fs = 48000.0f;
    const double wc = 2.0 * pi * 5000.0; // analog cutoff, rad/s
    // A is the denominator and B the numerator, in ascending powers of s, so this is 1 / (1 + s /
    // wc).
    const double A[2] = {1.0, 1.0 / wc};
    const double B[2] = {1.0, 0.0};
    double den[2], num[2];
    Pyrix::bilinearTransform(fs, A, B, den, num, 1);
    EXPECT_EQ(den[0], 1.0);
    EXPECT_NEAR(digitalMagnitude(den, num, 1, 0.0), 1.0, 1e-12);
    EXPECT_NEAR(digitalMagnitude(den, num, 1, pi), 0.0, 1e-12);
    // Without pre-warping the -3 dB point lands at w = 2 atan(wc / 2fs).
    const double w3 = 2.0 * std::atan(wc / (2.0 * fs));
    // Here wc / 2fs is about 0.327, so w3 is about 0.6325 rad, or some 4832 Hz instead of the
    // analog 5000 Hz.
    EXPECT_NEAR(digitalMagnitude(den, num, 1, w3), std::sqrt(0.5), 1e-9);
}

TEST(BilinearTransform, VanishingTopPowersLowerTheOrder)
{
    const double A3[4] = {2.0, 3e-3, 4e-7, 5e-11};
    const double B3[4] = {1.0, 2e-3, 1e-7, 3e-11};
    double den3[4], num3[4];
    Pyrix::bilinearTransform(44100.0f, A3, B3, den3, num3, 3);

    const double A4[5] = {2.0, 3e-3, 4e-7, 5e-11, 0.0};
    const double B4[5] = {1.0, 2e-3, 1e-7, 3e-11, 0.0};
    double den4[5], num4[5];
    // With both s^4 coefficients 0, a fourth-order substitution would leave the factor 1 + z^-1 in
    // numerator and denominator alike, a pole on the unit circle at Nyquist. Working at order 3
    // avoids it and must give the third-order result.
    Pyrix::bilinearTransform(44100.0f, A4, B4, den4, num4, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(den4[i], den3[i]) << i;
        EXPECT_DOUBLE_EQ(num4[i], num3[i]) << i;
    }
    // The entries beyond the lowered order must be written as 0, since a caller still reads order
    // + 1 values.
    EXPECT_EQ(den4[4], 0.0);
    EXPECT_EQ(num4[4], 0.0);

    // Only one of the two top coefficients 0: the full order is used, and
    // the Nyquist gain is B[4] / A[4] = 0.
    const double B4b[5] = {1.0, 2e-3, 1e-7, 3e-11, 0.0};
    // 1e-15 is tiny but not 0, so it still counts as a fourth-order term.
    const double A4b[5] = {2.0, 3e-3, 4e-7, 5e-11, 1e-15};
    Pyrix::bilinearTransform(44100.0f, A4b, B4b, den4, num4, 4);
    EXPECT_NE(den4[4], 0.0);
    EXPECT_NEAR(digitalMagnitude(den4, num4, 4, pi), 0.0, 1e-9);
    // The DC gain is the ratio of the constant terms, B[0] / A[0] = 1 / 2.
    EXPECT_NEAR(digitalMagnitude(den4, num4, 4, 0.0), 0.5, 1e-12);
}

} // namespace
