/*
 * Checks the filter that turns a reference response into the magnitude spectrum of a target, along
 * with the two spectrum helpers beneath it. Seeded noise goes through filterOf(), and the result
 * is judged by its magnitudes, since the filter has its own phase. Bin 0 is left out of the ratio
 * checks because the filter carries no direct current. The failure cases also look at what is left
 * in the output buffer.
 */
#include "simulators/cabinet/MatchingFilter.h"
#include "support/CabinetSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int n = 2048;

/** A decaying random response without zero bins. */
std::vector<float> decayingNoise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> dist(0.0f, 1.0f);
    std::vector<float> x(n);
    // The envelope falls to 1/e after 150 samples and to about a millionth at the end, so cutting
    // at n loses next to nothing.
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = dist(rng) * std::exp(-static_cast<float>(i) / 150.0f);
    return x;
}

std::vector<float> filterOf(const std::vector<float>& reference, const std::vector<float>& target, bool expectOk = true)
{
    // The filler 7 makes samples that the computation failed to write stand out.
    std::vector<float> out(n, 7.0f);
    // An EXPECT is needed here, as the ASSERT macros only work in functions returning void.
    EXPECT_EQ(Pyrix::computeMatchingFilter(out.data(), reference.data(), target.data(), n), expectOk);
    return out;
}
} // namespace

TEST(MatchingFilter, SelfMatchIsUnitMagnitudeWithoutDirectCurrent)
{
    const auto x = decayingNoise(1);
    const auto m = CabinetSpectra::magnitudes(filterOf(x, x), n);
    EXPECT_NEAR(m[0], 0.0, 1e-4);
    for (size_t k = 1; k < m.size(); ++k)
        ASSERT_NEAR(m[k], 1.0, 1e-3) << k;
}

TEST(MatchingFilter, ScaledTargetGivesTheScaleInEveryBinButDirectCurrent)
{
    const auto x = decayingNoise(2);
    auto y = x;
    for (auto& v : y)
        v *= 3.5f;
    const auto m = CabinetSpectra::magnitudes(filterOf(x, y), n);
    for (size_t k = 1; k < m.size(); ++k)
        ASSERT_NEAR(m[k], 3.5, 3.5e-3) << k;
}

TEST(MatchingFilter, GivesTheRatioOfMagnitudesWithMinimumPhase)
{
    const auto reference = decayingNoise(3), target = decayingNoise(4);
    const auto filter = filterOf(reference, target);
    const auto q = CabinetSpectra::magnitudes(reference, n), r = CabinetSpectra::magnitudes(target, n);
    const auto f = CabinetSpectra::magnitudes(filter, n);
    for (size_t k = 1; k < f.size(); ++k)
        ASSERT_NEAR(20.0 * std::log10(f[k] / (r[k] / q[k])), 0.0, 0.05) << k;

    // Minimum phase: of all filters with that magnitude it has the most
    // energy early on; the time-reversed filter (same magnitude, maximum
    // phase) has much less.
    const auto earlyShare = [](const std::vector<float>& h) {
        double early = 0.0, total = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double e = static_cast<double>(h[static_cast<size_t>(i)]) * h[static_cast<size_t>(i)];
            total += e;
            // Early means the first 128 of the 2048 samples.
            if (i < n / 16)
                early += e;
        }
        return early / total;
    };
    const std::vector<float> reversed(filter.rbegin(), filter.rend());
    EXPECT_GT(earlyShare(filter), 0.4);
    EXPECT_GT(earlyShare(filter), 4.0 * earlyShare(reversed));
}

TEST(MatchingFilter, ZeroReferenceBinIsAFailureWithTheUnitImpulse)
{
    const auto target = decayingNoise(5);
    std::vector<float> reference(n, 0.0f);
    reference[0] = 1.0f;
    // At bin 512 the delay of two samples turns the phase by half a cycle, so the two impulses
    // cancel: 1 - 1 = 0.
    reference[2] = 1.0f; // 1 + z^-2: zero at a quarter of the rate
    const auto out = filterOf(reference, target, false);
    EXPECT_EQ(out[0], 1.0f);
    for (int i = 1; i < n; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f);
}

TEST(MatchingFilter, AllZeroRatioIsAFailure)
{
    const auto reference = decayingNoise(6);
    const std::vector<float> silence(n, 0.0f);
    const auto out = filterOf(reference, silence, false);
    EXPECT_EQ(out[0], 1.0f);

    // Energy in the direct-current bin only gives no filter either.
    const std::vector<float> constant(n, 0.25f);
    // The constant sums to 512 in bin 0 and to nothing elsewhere; with direct current dropped, no
    // energy remains to build a filter from.
    filterOf(reference, constant, false);
}

TEST(MatchingFilter, SizeThatIsNoPowerOfTwoIsAFailure)
{
    std::vector<float> x(100, 0.0f), out(100, 3.0f);
    x[0] = 1.0f;
    EXPECT_FALSE(Pyrix::computeMatchingFilter(out.data(), x.data(), x.data(), 100));
    EXPECT_EQ(out[0], 1.0f);
    // The last sample shows that the impulse replaced the whole buffer, filler included, even for
    // a rejected size.
    EXPECT_EQ(out[99], 0.0f);
}

TEST(MatchingFilter, MinimumPhaseSpectrumOfNoEnergyIsAFailure)
{
    // n / 2 + 1 bins of two floats each take n + 2 values. The ones in the output prove that a
    // failure clears it.
    std::vector<float> magnitudes(n + 2, 0.0f), spectrum(n + 2, 1.0f);
    EXPECT_FALSE(Pyrix::buildMinimumPhaseSpectrum(spectrum.data(), magnitudes.data(), n, 192.0f));
    for (float v : spectrum)
        ASSERT_EQ(v, 0.0f);
    // Index 4 is the first float of bin 2: a single infinite magnitude is enough to be refused.
    magnitudes[4] = INFINITY;
    EXPECT_FALSE(Pyrix::buildMinimumPhaseSpectrum(spectrum.data(), magnitudes.data(), n, 192.0f));
}

TEST(MatchingFilter, SpectrumToMagnitudesCoversBinsUpToHalfTheCount)
{
    std::vector<float> s = {3, 4, -6, 8, 0, -2, 5, 5};
    // Works in place, with the magnitude in the first float of a pair and 0 in the second: (3, 4)
    // becomes (5, 0) and (-6, 8) becomes (10, 0). The fourth pair lies past bin 2 and stays as it
    // was.
    Pyrix::spectrumToMagnitudes(s.data(), 4); // bins 0 .. 2
    EXPECT_EQ(s, (std::vector<float>{5, 0, 10, 0, 2, 0, 5, 5}));
}
