#include "dsp/fft/FftwFloatTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>
#include "support/Noise.h"

namespace
{
using Pyrix::FftwFloatTransform;

std::vector<float> randomSignal(size_t n, unsigned seed)
{
    return PyrixTest::noise(n, 1.0f, seed);
}

/** Direct DFT in long double with the usual sign, bins 0 .. n/2. */
void directDft(const std::vector<float>& x, std::vector<double>& re, std::vector<double>& im)
{
    const size_t n = x.size();
    std::vector<long double> c(n), s(n);
    for (size_t j = 0; j < n; ++j)
    {
        const long double angle =
            2.0L * std::numbers::pi_v<long double> * static_cast<long double>(j) / static_cast<long double>(n);
        c[j] = std::cos(angle);
        s[j] = std::sin(angle);
    }
    re.assign(n / 2 + 1, 0.0);
    im.assign(n / 2 + 1, 0.0);
    for (size_t k = 0; k <= n / 2; ++k)
    {
        long double r = 0, i = 0;
        for (size_t j = 0; j < n; ++j)
        {
            r += x[j] * c[(j * k) % n];
            i -= x[j] * s[(j * k) % n];
        }
        re[k] = static_cast<double>(r);
        im[k] = static_cast<double>(i);
    }
}

// Every size the convolvers use (twice their partition lengths) and the
// smallest ones, where the vector passes have only a remainder.
const size_t kSizes[] = {4, 8, 16, 32, 128, 512, 2048, 8192};

// A float transform's error grows with the input's size and log n: a few
// float epsilons of sqrt(n) (the spectrum's typical size for noise).
double tolerance(size_t n)
{
    return 8.0 * 1.2e-7 * std::sqrt(static_cast<double>(n)) * std::log2(static_cast<double>(n));
}
} // namespace

TEST(FftwFloatTransform, SplitSpectrumMatchesTheDirectDftWithItsSignAndLayout)
{
    for (size_t n : kSizes)
    {
        SCOPED_TRACE(n);
        FftwFloatTransform fft(n);
        ASSERT_EQ(fft.getSize(), n);
        const auto x = randomSignal(n, 7u + static_cast<unsigned>(n));
        std::vector<double> wantRe, wantIm;
        directDft(x, wantRe, wantIm);

        // Room past the last bin, to see that nothing is written there.
        std::vector<float> re(n / 2 + 5, -9.0f), im(n / 2 + 5, -9.0f);
        fft.forwardSplit(x.data(), re.data(), im.data());
        for (size_t k = 0; k <= n / 2; ++k)
        {
            ASSERT_NEAR(re[k], wantRe[k], tolerance(n)) << "bin " << k;
            ASSERT_NEAR(im[k], wantIm[k], tolerance(n)) << "bin " << k;
        }
        EXPECT_EQ(im[0], 0.0f);
        EXPECT_EQ(im[n / 2], 0.0f);
        EXPECT_EQ(re[n / 2 + 1], -9.0f);
        EXPECT_EQ(im[n / 2 + 1], -9.0f);
    }
}

TEST(FftwFloatTransform, InverseUndoesTheForwardTransformScaleIncluded)
{
    for (size_t n : kSizes)
    {
        SCOPED_TRACE(n);
        FftwFloatTransform fft(n);
        const auto x = randomSignal(n, 100u + static_cast<unsigned>(n));
        std::vector<float> re(n / 2 + 1), im(n / 2 + 1), back(n);
        fft.forwardSplit(x.data(), re.data(), im.data());
        // The imaginary parts of bins 0 and n/2 are not read.
        im[0] = 5.0f;
        im[n / 2] = -5.0f;
        fft.inverseSplit(back.data(), re.data(), im.data());
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], x[i], 1e-6 * std::log2(static_cast<double>(n))) << i;
    }
}

TEST(FftwFloatTransform, ArraysWithoutFftwsAlignmentGiveTheSameResults)
{
    const size_t n = 512;
    FftwFloatTransform fft(n);
    const auto x = randomSignal(n, 3);

    std::vector<float> re(n / 2 + 1), im(n / 2 + 1), out(n);
    fft.forwardSplit(x.data(), re.data(), im.data());
    fft.inverseSplit(out.data(), re.data(), im.data());

    // The same data one float further on: never 16-byte aligned when the
    // vector's own data is.
    std::vector<float> shifted(n + 1), reShifted(n / 2 + 2), imShifted(n / 2 + 2), outShifted(n + 1);
    std::copy(x.begin(), x.end(), shifted.begin() + 1);
    ASSERT_TRUE(FftwFloatTransform::isAligned(x.data()) != FftwFloatTransform::isAligned(shifted.data() + 1));
    fft.forwardSplit(shifted.data() + 1, reShifted.data() + 1, imShifted.data() + 1);
    fft.inverseSplit(outShifted.data() + 1, reShifted.data() + 1, imShifted.data() + 1);

    EXPECT_TRUE(std::equal(re.begin(), re.end(), reShifted.begin() + 1));
    EXPECT_TRUE(std::equal(im.begin(), im.end(), imShifted.begin() + 1));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), outShifted.begin() + 1));
}

TEST(FftwFloatTransform, RefusedSizesLeaveTheTransformEmptyAndItsOutputsUntouched)
{
    FftwFloatTransform fft;
    EXPECT_EQ(fft.getSize(), 0u);
    for (size_t n : {size_t(0), size_t(2), size_t(24), size_t(1000)})
    {
        SCOPED_TRACE(n);
        EXPECT_FALSE(fft.setSize(n));
        EXPECT_EQ(fft.getSize(), 0u);
    }
    std::vector<float> x(16, 1.0f), re(9, -5.0f), im(9, -5.0f), out(16, -5.0f);
    fft.forwardSplit(x.data(), re.data(), im.data());
    fft.inverseSplit(out.data(), re.data(), im.data());
    EXPECT_EQ(re[0], -5.0f);
    EXPECT_EQ(out[0], -5.0f);

    // A size after a refusal, and a change of size, work from scratch.
    ASSERT_TRUE(fft.setSize(16));
    fft.forwardSplit(x.data(), re.data(), im.data());
    EXPECT_EQ(re[0], 16.0f);
    EXPECT_EQ(re[8], 0.0f);
    ASSERT_TRUE(fft.setSize(8));
    EXPECT_EQ(fft.getSize(), 8u);
    fft.forwardSplit(x.data(), re.data(), im.data());
    EXPECT_EQ(re[0], 8.0f);
}
