/*
 * Checks the conversion of analog transfer functions into digital coefficients, plus a few small
 * arithmetic helpers. Arrays begin with the lowest power, of s on the analog side and of z^-1 on
 * the digital side, and the result is scaled so that the digital denominator starts with 1. A
 * shared helper compares magnitudes at warped frequencies for random, reduced and improper
 * filters. The remaining conversion tests use coefficients worked out by hand, compare two calls
 * with each other, or probe edges such as all-zero input and unsupported orders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "circuit/filters/BilinearTransform.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "support/FilterTestHelpers.h"

using namespace PyrixLib;
using CircuitTest::Complex;

namespace
{
constexpr float kRate = 48000.0f;
// The factor in s = 2 fs (1 - z^-1) / (1 + z^-1). Root positions below are multiples of it, which
// places them around the band.
const double kWarp = 2.0 * 48000.0;

// |H_d(e^{jw})| against |H_a(j 2 fs tan(w/2))| over the band.
void expectMagnitudeMatchesWarpedAnalog(const std::vector<double>& num, const std::vector<double>& den, int order,
                                        const char* label)
{
    // The filler -7 would distort the response if the routine left a coefficient unwritten.
    std::vector<double> digitalNum(order + 1, -7.0), digitalDen(order + 1, -7.0);
    applyBilinearTransform(kRate, den.data(), num.data(), digitalDen.data(), digitalNum.data(), order);
    EXPECT_NEAR(digitalDen[0], 1.0, 1e-12) << label;
    // Rounding limits the agreement where a polynomial nearly cancels: the
    // tolerance follows the condition of the four evaluations, sum |c_k x^k|
    // over |sum c_k x^k|.
    auto condition = [](const std::vector<double>& c, int degree, Complex x) {
        double sumOfMagnitudes = 0.0;
        for (int k = 0; k <= degree; ++k)
            sumOfMagnitudes += std::abs(c[k] * std::pow(x, k));
        return sumOfMagnitudes / std::abs(CircuitTest::evaluatePolynomial(c.data(), degree, x));
    };
    for (double w : {0.0, 0.003, 0.02, 0.1, 0.4, 1.0, 1.9, 2.7, 3.1})
    {
        // Digital frequency w corresponds to 96000 tan(w / 2) rad/s: w = 1.0 is compared with the
        // analog response at about 52445 rad/s. At these paired points the magnitudes agree except
        // for rounding.
        const Complex s(0.0, kWarp * std::tan(w / 2));
        const Complex zInverse = std::polar(1.0, -w);
        const double analog = std::abs(CircuitTest::analogResponse(num.data(), den.data(), order, s.imag()));
        const double digital = std::abs(CircuitTest::digitalResponse(digitalNum.data(), digitalDen.data(), order, w));
        const double conditioning = condition(num, order, s) + condition(den, order, s) +
                                    condition(digitalNum, order, zInverse) + condition(digitalDen, order, zInverse);
        EXPECT_NEAR(digital, analog, 1e-13 * conditioning * analog) << label << " w=" << w;
    }
}
} // namespace

TEST(BilinearTransform, DigitalMagnitudeEqualsAnalogAtWarpedFrequencyForOrders0To7)
{
    // The fixed seed repeats the same draws, so a failing case can be run again.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> gain(0.2, 5.0);
    for (int order = 0; order <= 7; ++order)
    {
        for (int trial = 0; trial < 6; ++trial)
        {
            // Poles and zeros around the band, in rad/s.
            auto den = CircuitTest::expandRoots(CircuitTest::randomStableRoots(rng, order, 0.02 * kWarp, 3 * kWarp),
                                                1.0 / std::pow(kWarp, order));
            auto zeroRoots = CircuitTest::randomStableRoots(rng, order, 0.01 * kWarp, 5 * kWarp);
            // Even trials keep the drawn real part and odd ones flip its sign. Zeros, unlike
            // poles, may lie in the right half-plane without making the filter unstable.
            for (auto& z : zeroRoots)
                z = Complex(-z.real() * (trial % 2 ? 1.0 : -1.0), z.imag()); // zeros on either side
            // Dividing by kWarp^order keeps the coefficients moderate; kWarp^7 alone is about
            // 7.5e34.
            auto num = CircuitTest::expandRoots(zeroRoots, gain(rng) / std::pow(kWarp, order));
            expectMagnitudeMatchesWarpedAnalog(num, den, order, ("order " + std::to_string(order)).c_str());
        }
    }
}

TEST(BilinearTransform, VanishingTopCoefficientsGiveTheLowerOrderFilterWithoutAddedZeros)
{
    std::mt19937 rng(77);
    for (int order = 1; order <= 7; ++order)
    {
        for (int effective = 0; effective < order; ++effective)
        {
            auto den = CircuitTest::expandRoots(CircuitTest::randomStableRoots(rng, effective, 0.05 * kWarp, 2 * kWarp),
                                                1.0 / std::pow(kWarp, effective));
            auto num = CircuitTest::expandRoots(CircuitTest::randomStableRoots(rng, effective, 0.05 * kWarp, 2 * kWarp),
                                                0.5 / std::pow(kWarp, effective));
            // Order 4 with effective degree 2 means three real coefficients followed by two zeros.
            den.resize(order + 1, 0.0);
            num.resize(order + 1, 0.0);
            expectMagnitudeMatchesWarpedAnalog(num, den, order, "reduced");

            // The padded call must match a call at the true degree bit for bit, with zeros above
            // it. Transforming at the full order would instead leave a common factor (1 +
            // z^-1)^(order - effective) in both polynomials, that is, cancelling poles and zeros
            // at z = -1.
            std::vector<double> dn(order + 1, -1.0), dd(order + 1, -1.0);
            applyBilinearTransform(kRate, den.data(), num.data(), dd.data(), dn.data(), order);
            std::vector<double> lowN(effective + 1), lowD(effective + 1);
            applyBilinearTransform(kRate, den.data(), num.data(), lowD.data(), lowN.data(), effective);
            for (int i = 0; i <= order; ++i)
            {
                EXPECT_EQ(dn[i], i <= effective ? lowN[i] : 0.0) << order << "/" << effective << " i=" << i;
                EXPECT_EQ(dd[i], i <= effective ? lowD[i] : 0.0) << order << "/" << effective << " i=" << i;
            }
        }
    }
}

TEST(BilinearTransform, ImproperTransferFunctionKeepsItsDegree)
{
    // Denominator top vanishes, numerator top does not: the degree stays.
    std::vector<double> den = {1.0, 1.0 / kWarp, 0.0};
    // The numerator still has its s^2 term, so dropping to degree 1 would lose it. The degree may
    // fall only where both top coefficients vanish.
    std::vector<double> num = {0.5, 0.0, 1.0 / (kWarp * kWarp)};
    expectMagnitudeMatchesWarpedAnalog(num, den, 2, "improper");
}

TEST(BilinearTransform, AllZeroPairStaysInBoundsAndGivesSilence)
{
    // Guard values around the arrays catch a read or write outside them.
    double den[6] = {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 7.0};
    double num[6] = {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 7.0};
    double dd[6] = {-1, -1, -1, -1, -1, -1};
    double dn[6] = {-1, -1, -1, -1, -1, -1};
    // With the offset of 1, order 3 covers indices 1 to 4, and indices 0 and 5 are the guards.
    applyBilinearTransform(kRate, den + 1, num + 1, dd + 1, dn + 1, 3);
    EXPECT_EQ(dd[0], -1.0);
    EXPECT_EQ(dd[5], -1.0);
    // Normalising by a zero leading coefficient would divide by zero; the expected outcome is a
    // denominator of 1 over a zero numerator.
    EXPECT_EQ(dd[1], 1.0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(dn[i], 0.0);
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(dd[i], 0.0);
}

TEST(BilinearTransform, RateEntersAsTwiceTheSampleRate)
{
    // H(s) = s: digital numerator 2 fs (1 - z^-1) / (1 + z^-1).
    const double den[2] = {1.0, 0.0};
    const double num[2] = {0.0, 1.0};
    double dd[2], dn[2];
    applyBilinearTransform(44100.0f, den, num, dd, dn, 1);
    // Multiplied by 1 + z^-1, the numerator s becomes 88200 - 88200 z^-1 and the denominator 1
    // becomes 1 + z^-1, which already starts with 1.
    EXPECT_EQ(dn[0], 88200.0);
    EXPECT_EQ(dn[1], -88200.0);
    EXPECT_EQ(dd[0], 1.0);
    EXPECT_EQ(dd[1], 1.0);
}

TEST(BilinearTransform, OrderZeroIsTheNormalisedGain)
{
    const double den[1] = {4.0};
    const double num[1] = {3.0};
    double dd[1], dn[1];
    applyBilinearTransform(kRate, den, num, dd, dn, 0);
    EXPECT_EQ(dn[0], 3.0 * (1.0 / 4.0));
    EXPECT_EQ(dd[0], 1.0);
}

TEST(BilinearTransform, FirstOrderLowPassHasUnitDcGainAndAZeroAtNyquist)
{
    // Time constant for a corner at 1000 Hz, about 159 microseconds. The response at z = 1 is the
    // ratio of the coefficient sums, and at z = -1 the numerator is the alternating sum.
    const double rc = 1.0 / (2 * 3.14159265358979 * 1000.0);
    const double den[2] = {1.0, rc};
    const double num[2] = {1.0, 0.0};
    double dd[2], dn[2];
    applyBilinearTransform(kRate, den, num, dd, dn, 1);
    EXPECT_EQ(dd[0], 1.0);
    EXPECT_NEAR((dn[0] + dn[1]) / (dd[0] + dd[1]), 1.0, 1e-12); // z = 1
    EXPECT_NEAR(dn[0] - dn[1], 0.0, 1e-15);                     // z = -1
}

TEST(BilinearTransform, OutputsMayAliasInputs)
{
    double den[3] = {1.0, 2.0 / kWarp, 1.0 / (kWarp * kWarp)};
    double num[3] = {0.5, 0.0, 0.0};
    double dd[3], dn[3];
    // The reference comes first, because the second call overwrites its own inputs. Working in
    // place requires that no input is still needed once its slot has been written.
    applyBilinearTransform(kRate, den, num, dd, dn, 2);
    applyBilinearTransform(kRate, den, num, den, num, 2);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(den[i], dd[i]);
        EXPECT_EQ(num[i], dn[i]);
    }
}

TEST(BilinearTransform, FixedOrderRoutineMatchesTheDispatcher)
{
    std::mt19937 rng(5);
    auto den = CircuitTest::expandRoots(CircuitTest::randomStableRoots(rng, 5, 0.05 * kWarp, 2 * kWarp), 1e-20);
    auto num = CircuitTest::expandRoots(CircuitTest::randomStableRoots(rng, 5, 0.05 * kWarp, 2 * kWarp), 3e-21);
    double a[6], b[6], c[6], d[6];
    applyBilinearTransform(kRate, den.data(), num.data(), a, b, 5);
    // Exact equality requires the run-time choice of order and the fixed-order template to do the
    // same arithmetic in the same sequence.
    applyBilinearTransformOfOrder<5>(kRate, den.data(), num.data(), c, d);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(a[i], c[i]);
        EXPECT_EQ(b[i], d[i]);
    }
}

TEST(BilinearTransform, OrderOutsideTheSupportedRangeWritesNothing)
{
    // Order 17 would need 18 coefficients, so the arrays are large enough even if the routine did
    // write.
    double den[18] = {1.0}, num[18] = {1.0};
    double dd[18], dn[18];
    for (double& v : dd)
        v = -3.0;
    for (double& v : dn)
        v = -3.0;
    applyBilinearTransform(kRate, den, num, dd, dn, 17);
    applyBilinearTransform(kRate, den, num, dd, dn, -1);
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ(dd[i], -3.0);
        EXPECT_EQ(dn[i], -3.0);
    }
}

TEST(CircuitArithmetic, TaperClampParallelAndScaleCases)
{
    struct TaperCase
    {
        float x;
        float expected;
    };
    // With b = 5.5 the middle value follows from x / (b - (b - 1) x): 5.5 - 4.5 * 0.5 = 3.25,
    // giving about 0.154. The curve itself reaches 0 and 1 at the ends, and the limits pull these
    // in to 0.005 and 0.995.
    const TaperCase tapers[] = {{0.0f, 0.005f}, {1.0f, 0.995f}, {0.5f, 0.5f / 3.25f}, {-1.0f, 0.005f}};
    for (const auto& c : tapers)
        EXPECT_FLOAT_EQ(potTaper(c.x, 5.5f, 0.005f, 0.995f), c.expected) << c.x;
    // Comparisons with NaN are false, so the order of the tests in the clamp decides the result;
    // it must be the upper limit.
    EXPECT_EQ(potTaper(std::numeric_limits<float>::quiet_NaN(), 5.5f, 0.005f, 0.995f), 0.995f);
    // x = b / (b - 1) makes the denominator vanish: the clamp takes the infinity.
    EXPECT_EQ(potTaper(2.0f, 2.0f, 0.005f, 0.995f), 0.995f);

    EXPECT_EQ(clampToRange(1.2f, 0.005f, 0.995f), 0.995f);
    EXPECT_EQ(clampToRange(-1.0f, 0.005f, 0.995f), 0.005f);
    EXPECT_EQ(clampToRange(0.3f, 0.005f, 0.995f), 0.3f);
    EXPECT_EQ(clampToRange(std::numeric_limits<float>::quiet_NaN(), 0.005f, 0.995f), 0.995f);

    EXPECT_EQ(parallelResistance(1000.0, 1000.0), 500.0);
    // A resistance of 0 shorts the pair, while 1e50 acts as an open branch and leaves the other
    // resistor.
    EXPECT_EQ(parallelResistance(0.0, 4700.0), 0.0);
    EXPECT_NEAR(parallelResistance(1e50, 4700.0), 4700.0, 1e-9);

    double values[12];
    for (int i = 0; i < 12; ++i)
        values[i] = i + 1;
    // Counts of 0 and -4 must change nothing, and 11 must stop before the twelfth element. As 11
    // is odd, a loop taking elements in pairs would have one left over to handle.
    scaleVector(2.0, values, 0);
    EXPECT_EQ(values[0], 1.0);
    scaleVector(2.0, values, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(values[i], 2.0 * (i + 1));
    EXPECT_EQ(values[11], 12.0);
    scaleVector(2.0, values, -4);
    EXPECT_EQ(values[0], 2.0);
}
