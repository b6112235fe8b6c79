/*
 * Checks power-of-two real Fourier transforms in double precision against a directly summed DFT.
 * The typed tests run the same cases on two in-place back ends: the caller sizes one, fills
 * data(), calls forward() and reads the packed half spectrum from the same buffer. The later tests
 * cover the processor, which offers split, interleaved and in-place forms in double and float.
 * Split output has the usual sign of the imaginary part, while packed and interleaved output has
 * it negated. The scale differs too: a back end's round trip returns n/2 times the signal, the
 * processor's returns the signal itself.
 */
#include "dsp/fft/FftwRealTransform.h"
#include "dsp/fft/OouraFFTProcessor.h"
#include "dsp/fft/RadixRealTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using Pyrix::OouraFFTProcessor;

std::vector<double> randomSignal(size_t n, unsigned seed)
{
    // The seed makes a run repeatable, but the standard leaves the distribution's algorithm to the
    // library, so the values may differ between platforms. The tests therefore compare with a
    // computed reference and not with stored numbers.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

/** Direct DFT with the usual sign: X[k] = sum x[j] exp(-2 pi i j k / n), k = 0 .. n/2. */
struct Spectrum
{
    std::vector<double> re, im;
};

Spectrum directDft(const std::vector<double>& x)
{
    const size_t n = x.size();
    // One turn of cosine and sine is enough: the kernel has period n in j * k, so the loops below
    // look up each product modulo n instead of computing n * n / 2 angles.
    std::vector<double> c(n), s(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        c[i] = std::cos(angle);
        s[i] = std::sin(angle);
    }

    Spectrum out{std::vector<double>(n / 2 + 1), std::vector<double>(n / 2 + 1)};
    for (size_t k = 0; k <= n / 2; ++k)
    {
        // The sums run in long double so that, where that type is wider than double, adding up to
        // 4096 terms costs the reference little accuracy.
        long double re = 0, im = 0;
        for (size_t j = 0; j < n; ++j)
        {
            // With n = 8, j = 3 and k = 4 the product 12 wraps to 4, which is half a turn, so the
            // cosine is -1 just as for 12 eighths of a turn.
            const size_t idx = (j * k) % n;
            re += x[j] * c[idx];
            im -= x[j] * s[idx];
        }
        out.re[k] = static_cast<double>(re);
        out.im[k] = static_cast<double>(im);
    }
    return out;
}

// Absolute bound that grows linearly with the size: 4e-12 for n = 4 and about 4.1e-9 for n = 4096.
// It has to cover the rounding of the reference as well as that of the transform.
double tolerance(size_t n)
{
    return 1e-12 * static_cast<double>(n);
}

const size_t kSizes[] = {4, 8, 16, 32, 64, 128, 512, 1024, 2048, 4096};

// ---------------------------------------------------------------- back ends

template <typename T>
class RealTransformTest : public ::testing::Test
{};

using Transforms = ::testing::Types<Pyrix::RadixRealTransform, Pyrix::FftwRealTransform>;
// Instantiates the typed tests below once per listed type, so a new back end with the same
// setSize(), getSize(), data(), forward() and inverse() needs just an entry in the list.
TYPED_TEST_SUITE(RealTransformTest, Transforms);

TYPED_TEST(RealTransformTest, ForwardGivesPackedLayoutOfDirectDft)
{
    for (size_t n : kSizes)
    {
        SCOPED_TRACE(n);
        TypeParam t;
        ASSERT_TRUE(t.setSize(n));
        const auto x = randomSignal(n, static_cast<unsigned>(n));
        const auto ref = directDft(x);

        std::copy(x.begin(), x.end(), t.data());
        t.forward();
        const double* a = t.data();

        // For real input bins 0 and n/2 have no imaginary part, so the real part of bin n/2 takes
        // the slot a[1], and the n/2 + 1 bins fit into n values.
        EXPECT_NEAR(a[0], ref.re[0], tolerance(n));
        EXPECT_NEAR(a[1], ref.re[n / 2], tolerance(n));
        // Bins 0 and n/2 are left out because they don't follow the pair layout. For n = 4 just
        // bin 1 remains, in a[2] and a[3].
        for (size_t k = 1; k < n / 2; ++k)
        {
            ASSERT_NEAR(a[2 * k], ref.re[k], tolerance(n)) << "bin " << k;
            ASSERT_NEAR(a[2 * k + 1], -ref.im[k], tolerance(n)) << "bin " << k;
        }
    }
}

TYPED_TEST(RealTransformTest, InverseReturnsHalfSizeTimesSignal)
{
    for (size_t n : kSizes)
    {
        SCOPED_TRACE(n);
        TypeParam t;
        ASSERT_TRUE(t.setSize(n));
        const auto x = randomSignal(n, 77u + static_cast<unsigned>(n));

        std::copy(x.begin(), x.end(), t.data());
        t.forward();
        t.inverse();

        // The back ends leave the scaling to their caller: for n = 8 a sample of 0.5 comes back as
        // 2.0 and must be divided by 4.
        const double half = static_cast<double>(n) / 2.0;
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(t.data()[i] / half, x[i], 1e-13) << "sample " << i;
    }
}

TYPED_TEST(RealTransformTest, RefusesSizesThatAreNotPowersOfTwoOfAtLeastFour)
{
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(6), size_t(100), size_t(1000)})
    {
        // A new object for each size, so that the empty state seen below can't stem from an
        // earlier call.
        TypeParam t;
        EXPECT_FALSE(t.setSize(n)) << n;
        EXPECT_EQ(t.getSize(), 0u);
        EXPECT_EQ(t.data(), nullptr);
        t.forward(); // no-op, must not crash
        t.inverse();
    }
}

TYPED_TEST(RealTransformTest, SameSizeKeepsBuffersNewSizeReallocates)
{
    TypeParam t;
    ASSERT_TRUE(t.setSize(256));
    // A marker inside the buffer: it must survive setting the same size again and be gone after a
    // real change of size.
    t.data()[3] = 42.0;
    const double* before = t.data();
    ASSERT_TRUE(t.setSize(256));
    EXPECT_EQ(t.data(), before);
    EXPECT_EQ(t.data()[3], 42.0);

    ASSERT_TRUE(t.setSize(512));
    EXPECT_EQ(t.getSize(), 512u);
    // The content is checked and not the address, since an allocator may hand out the same address
    // again.
    EXPECT_EQ(t.data()[3], 0.0);

    // a refused size leaves the transform empty rather than half-prepared
    EXPECT_FALSE(t.setSize(300));
    EXPECT_EQ(t.getSize(), 0u);
}

// ---------------------------------------------------------------- processor

TEST(OouraFFTProcessor, SplitAndInterleavedLayoutsMatchDirectDft)
{
    for (size_t n : kSizes)
    {
        SCOPED_TRACE(n);
        OouraFFTProcessor fft(n);
        ASSERT_EQ(fft.getSize(), n);
        const auto x = randomSignal(n, 1234u + static_cast<unsigned>(n));
        const auto ref = directDft(x);
        const size_t h = n / 2;

        // The prefilled -9 makes a bin that was never written show up in the comparisons below.
        std::vector<double> re(h + 1, -9.0), im(h + 1, -9.0);
        fft.forwardSplit(x.data(), re.data(), im.data());

        // Interleaved output takes two values more than the input: for n = 8 there are 5 bins,
        // thus 10 values. The in-place buffer needs the same room past its n samples.
        std::vector<double> inter(n + 2, -9.0);
        fft.forward(x.data(), inter.data());

        std::vector<double> inPlace(n + 2, -9.0);
        std::copy(x.begin(), x.end(), inPlace.begin());
        fft.forwardInPlace(inPlace.data());

        for (size_t k = 0; k <= h; ++k)
        {
            ASSERT_NEAR(re[k], ref.re[k], tolerance(n)) << "bin " << k;
            ASSERT_NEAR(im[k], ref.im[k], tolerance(n)) << "bin " << k;
            ASSERT_NEAR(inter[2 * k], ref.re[k], tolerance(n)) << "bin " << k;
            ASSERT_NEAR(inter[2 * k + 1], -ref.im[k], tolerance(n)) << "bin " << k;
        }
        // Compared exactly, unlike the other bins: these imaginary parts must be zero and not
        // merely small rounding residue.
        EXPECT_EQ(im[0], 0.0);
        EXPECT_EQ(im[h], 0.0);
        EXPECT_EQ(inter[1], 0.0);
        EXPECT_EQ(inter[n + 1], 0.0);
        EXPECT_EQ(inPlace, inter);
    }
}

TEST(OouraFFTProcessor, FloatFormsMatchDoubleForms)
{
    const size_t n = 1024;
    OouraFFTProcessor fft(n);
    const auto x = randomSignal(n, 5);
    std::vector<float> xf(x.begin(), x.end());
    // Widening xf, not reusing x, matters: x holds values that float can't represent, and the
    // exact comparisons below would then start from different inputs.
    std::vector<double> xd(xf.begin(), xf.end()); // the same values, widened

    std::vector<double> reD(n / 2 + 1), imD(n / 2 + 1), interD(n + 2);
    std::vector<float> reF(n / 2 + 1), imF(n / 2 + 1), interF(n + 2), inPlaceF(n + 2);
    fft.forwardSplit(xd.data(), reD.data(), imD.data());
    fft.forwardSplit(xf.data(), reF.data(), imF.data());
    fft.forward(xd.data(), interD.data());
    fft.forward(xf.data(), interF.data());
    std::copy(xf.begin(), xf.end(), inPlaceF.begin());
    fft.forwardInPlace(inPlaceF.data());

    // float results are the double results rounded once
    for (size_t k = 0; k <= n / 2; ++k)
    {
        // Exact equality holds only if the float forms compute in double and round at the very
        // end; a transform run in float would miss by some last digits.
        ASSERT_EQ(reF[k], static_cast<float>(reD[k]));
        ASSERT_EQ(imF[k], static_cast<float>(imD[k]));
    }
    for (size_t i = 0; i < n + 2; ++i)
    {
        ASSERT_EQ(interF[i], static_cast<float>(interD[i]));
        ASSERT_EQ(inPlaceF[i], interF[i]);
    }
}

TEST(OouraFFTProcessor, UnitImpulseGivesFlatSpectrum)
{
    const size_t n = 64;
    OouraFFTProcessor fft(n);
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;

    std::vector<double> re(n / 2 + 1), im(n / 2 + 1);
    fft.forwardSplit(x.data(), re.data(), im.data());
    for (size_t k = 0; k <= n / 2; ++k)
    {
        EXPECT_NEAR(re[k], 1.0, 1e-15);
        EXPECT_NEAR(im[k], 0.0, 1e-15);
    }

    std::vector<double> inter(n + 2);
    fft.forward(x.data(), inter.data());
    for (size_t k = 0; k <= n / 2; ++k)
    {
        EXPECT_NEAR(inter[2 * k], 1.0, 1e-15);
        EXPECT_NEAR(inter[2 * k + 1], 0.0, 1e-15);
    }
    EXPECT_NEAR(inter[n], 1.0, 1e-15);
}

TEST(OouraFFTProcessor, SineSignsOfBothLayouts)
{
    for (size_t n : {size_t(8), size_t(64), size_t(2048)})
    {
        SCOPED_TRACE(n);
        OouraFFTProcessor fft(n);
        std::vector<double> x(n);
        for (size_t j = 0; j < n; ++j)
            x[j] = std::sin(2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));

        std::vector<double> re(n / 2 + 1), im(n / 2 + 1), inter(n + 2);
        fft.forwardSplit(x.data(), re.data(), im.data());
        fft.forward(x.data(), inter.data());

        const double half = static_cast<double>(n) / 2.0;
        // A sine of one period has X[1] = -i n/2. For n = 8 that is -4 in im[1] and, with the sign
        // negated, +4 in inter[3], the imaginary slot of bin 1.
        EXPECT_NEAR(im[1], -half, 1e-10);
        EXPECT_NEAR(inter[3], half, 1e-10);
        // the rest of the spectrum is empty
        for (size_t k = 2; k <= n / 2; ++k)
            ASSERT_NEAR(std::hypot(re[k], im[k]), 0.0, 1e-10) << k;
    }
}

TEST(OouraFFTProcessor, RoundTripsReturnTheInput)
{
    for (size_t n : kSizes)
    {
        SCOPED_TRACE(n);
        OouraFFTProcessor fft(n);
        const auto x = randomSignal(n, 99u + static_cast<unsigned>(n));
        const size_t h = n / 2;

        std::vector<double> re(h + 1), im(h + 1), back(n);
        fft.forwardSplit(x.data(), re.data(), im.data());
        fft.inverseSplit(back.data(), re.data(), im.data());
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], x[i], 1e-12) << i;

        // Two spare values, because the spectrum replaces the samples in this buffer. After the
        // inverse just the first n values are samples again.
        std::vector<double> data(n + 2);
        std::copy(x.begin(), x.end(), data.begin());
        fft.forwardInPlace(data.data());
        fft.inverseInPlace(data.data());
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(data[i], x[i], 1e-12) << i;

        // float forms: one rounding to float on the way out and back
        std::vector<float> xf(x.begin(), x.end());
        std::vector<float> reF(h + 1), imF(h + 1), backF(n), spec(n + 2), outF(n), inPlaceF(n + 2);
        fft.forwardSplit(xf.data(), reF.data(), imF.data());
        fft.inverseSplit(backF.data(), reF.data(), imF.data());
        fft.forward(xf.data(), spec.data());
        fft.inverse(outF.data(), spec.data());
        // spec is copied after inverse() has read it, so the exact comparison below also relies on
        // inverse() leaving its input spectrum unchanged.
        std::copy(spec.begin(), spec.end(), inPlaceF.begin());
        fft.inverseInPlace(inPlaceF.data());
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(backF[i], xf[i], 1e-5) << i;
            ASSERT_NEAR(outF[i], xf[i], 1e-5) << i;
            ASSERT_EQ(inPlaceF[i], outF[i]) << i;
        }
    }
}

TEST(OouraFFTProcessor, ResizingAndRefusedSizes)
{
    OouraFFTProcessor fft;
    EXPECT_EQ(fft.getSize(), 0u);

    // without a size nothing is written
    std::vector<double> x(16, 1.0), re(9, -5.0), im(9, -5.0);
    fft.forwardSplit(x.data(), re.data(), im.data());
    EXPECT_EQ(re[0], -5.0);

    EXPECT_TRUE(fft.setSize(16));
    // Setting the size already in use must succeed too.
    EXPECT_TRUE(fft.setSize(16));
    EXPECT_EQ(fft.getSize(), 16u);
    fft.forwardSplit(x.data(), re.data(), im.data());
    EXPECT_NEAR(re[0], 16.0, 1e-12);

    // 24 is no power of two. The refusal also drops the size 16 set before; the old transform
    // doesn't stay in use.
    EXPECT_FALSE(fft.setSize(24));
    EXPECT_EQ(fft.getSize(), 0u);

    // a new size works from scratch after a refusal
    EXPECT_TRUE(fft.setSize(8));
    std::vector<double> y(8, 0.5), re8(5), im8(5);
    fft.forwardSplit(y.data(), re8.data(), im8.data());
    // Bin 0 is the plain sum, 8 * 0.5 = 4; bin 4 sums the same values with alternating signs and
    // cancels.
    EXPECT_NEAR(re8[0], 4.0, 1e-12);
    EXPECT_NEAR(re8[4], 0.0, 1e-12);
}
} // namespace
