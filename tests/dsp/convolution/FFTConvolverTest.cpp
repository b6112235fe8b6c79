/*
 * Compares a partitioned FFT convolver with a plain time-domain convolution, using seeded random
 * responses and signals so that failures can be repeated. Most tests build a Convolver, feed it a
 * signal through run, which cuts the input into calls of a chosen pattern, and compare the output
 * with directConvolution or with a second convolver. The convolver keeps signal state between
 * calls, so tests that reuse one must reset it or account for what it still holds. Exact equality
 * is demanded where two runs should do the same arithmetic, and a tolerance where the algorithms
 * differ. The last test checks the underlying spectral multiply-add functions on their own.
 */
#include "dsp/convolution/FFTConvolver.h"

#include "tests/support/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using Convolver = Pyrix::FFTConvolver<float, 1>;

using PyrixTest::directConvolution;
using PyrixTest::maxError;
using PyrixTest::peak;
using PyrixTest::randomResponse;
using PyrixTest::randomSignal;

// How a signal is divided into process calls. Call lengths must not change the result beyond
// rounding, so the patterns cover calls shorter than a block, equal to it and longer.
enum class Pattern
{
    wholeBlocks,
    oneSample,
    randomLengths,
    threeBlocks
};

// Pushes the whole signal through the convolver and returns as many samples as went in, so the
// tail after the last input sample is not produced. The convolver is not reset first. The seed
// matters only for random lengths.
std::vector<float> run(Convolver& c, const std::vector<float>& x, Pattern pattern, unsigned seed)
{
    std::vector<float> y(x.size());
    // Uses the size the convolver actually chose, which can be larger than the one requested.
    const int32_t B = c.getBlockSize();
    std::mt19937 rng(seed);
    // For a block of 64 this draws 1 to 199 samples, so one call may stay inside a block or cross
    // several block boundaries at odd positions.
    std::uniform_int_distribution<int32_t> lengths(1, 3 * B + 7);
    size_t pos = 0;

    while (pos < x.size())
    {
        int32_t n = B;
        switch (pattern)
        {
            case Pattern::wholeBlocks:
                n = B;
                break;
            case Pattern::oneSample:
                n = 1;
                break;
            case Pattern::randomLengths:
                n = lengths(rng);
                break;
            case Pattern::threeBlocks:
                n = 3 * B;
                break;
        }
        // Shortens the last call to what is left: 1000 samples in calls of 192 take five full
        // calls and one of 40.
        n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(n), x.size() - pos));
        c.process(x.data() + pos, y.data() + pos, n);
        pos += static_cast<size_t>(n);
    }
    return y;
}

struct Case
{
    int32_t irLength;
    int32_t blockSize;
    Pattern pattern;
};

// Response lengths sit just below, at and just above the block size (63, 64, 65 and 128, 129),
// where the number of partitions changes. Requested block sizes of 1 and 100 also go through the
// rounding to a power of two.
const Case kCases[] = {
    {1, 64, Pattern::wholeBlocks},       {1, 64, Pattern::oneSample},         {10, 4, Pattern::randomLengths},
    {63, 64, Pattern::oneSample},        {64, 64, Pattern::wholeBlocks},      {65, 64, Pattern::randomLengths},
    {128, 128, Pattern::threeBlocks},    {129, 128, Pattern::oneSample},      {300, 1, Pattern::randomLengths},
    {300, 2, Pattern::oneSample},        {1000, 100, Pattern::randomLengths}, {1000, 100, Pattern::threeBlocks},
    {2053, 64, Pattern::randomLengths},  {2053, 128, Pattern::oneSample},     {2053, 512, Pattern::threeBlocks},
    {4096, 512, Pattern::randomLengths}, {4096, 256, Pattern::wholeBlocks},   {777, 1024, Pattern::oneSample},
};

const char* name(Pattern p)
{
    switch (p)
    {
        case Pattern::wholeBlocks:
            return "whole blocks";
        case Pattern::oneSample:
            return "one sample";
        case Pattern::randomLengths:
            return "random lengths";
        case Pattern::threeBlocks:
            return "three blocks";
    }
    // Reached only for a value outside the enumeration. Leaving out a default label lets compilers
    // warn when a new pattern is not handled.
    return "";
}

TEST(FFTConvolver, EqualsDirectLinearConvolutionWithoutLatency)
{
    // Advanced at each use, so response, input and call lengths differ from case to case but are
    // the same on every run.
    unsigned seed = 1;
    for (const auto& tc : kCases)
    {
        SCOPED_TRACE(testing::Message() << "ir " << tc.irLength << ", block " << tc.blockSize << ", "
                                        << name(tc.pattern));
        const auto h = randomResponse(static_cast<size_t>(tc.irLength), seed++);
        // A threshold of 0 turns trimming off, so the reported length must match the case exactly.
        Convolver c(h.data(), tc.irLength, tc.blockSize, 0.0f);
        ASSERT_EQ(c.getLength(), tc.irLength);

        // Longer than the response, so late partitions contribute to the output as well, and for
        // most cases it ends inside a block. Response 65 with block 64 gives 65 + 320 + 37 = 422
        // samples.
        const size_t inputLength = static_cast<size_t>(tc.irLength + 5 * c.getBlockSize() + 37);
        const auto x = randomSignal(inputLength, seed++);
        const auto want = directConvolution(x, h.data(), h.size());
        const auto got = run(c, x, tc.pattern, seed++);

        // float arithmetic: the error is relative to the size of the output
        EXPECT_LT(maxError(got, want), 1e-6 * (1.0 + peak(want)));
        // no latency: the first output sample is h[0] x[0]
        EXPECT_NEAR(got[0], h[0] * x[0], 1e-5);
    }
}

TEST(FFTConvolver, ThreeBlocksAtOnceEqualsThreeSingleBlocksExactly)
{
    const auto h = randomResponse(700, 3);
    // Nine whole blocks, so both patterns stay aligned to block boundaries: three calls of 384
    // samples against nine of 128. With the same arithmetic on both sides the outputs must be
    // identical.
    const auto x = randomSignal(128 * 9, 4);
    Convolver a(h.data(), 700, 128, 0.0f);
    Convolver b(h.data(), 700, 128, 0.0f);
    EXPECT_EQ(run(a, x, Pattern::threeBlocks, 0), run(b, x, Pattern::wholeBlocks, 0));
}

TEST(FFTConvolver, InPlaceProcessingGivesTheSameOutput)
{
    const auto h = randomResponse(500, 5);
    const auto x = randomSignal(1000, 6);
    Convolver a(h.data(), 500, 64, 0.0f);
    Convolver b(h.data(), 500, 64, 0.0f);
    const auto separate = run(a, x, Pattern::randomLengths, 9);

    auto buffer = x;
    // Seed and range repeat what run uses for a block of 64, so both convolvers see the same call
    // lengths. The exact comparison below depends on that, since a different split may round
    // differently.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int32_t> lengths(1, 3 * 64 + 7);
    size_t pos = 0;
    while (pos < buffer.size())
    {
        const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(lengths(rng)), buffer.size() - pos));
        // Input and output are the same memory, so process must have taken what it needs from the
        // input before writing over it.
        b.process(buffer.data() + pos, buffer.data() + pos, n);
        pos += static_cast<size_t>(n);
    }
    EXPECT_EQ(buffer, separate);
}

TEST(FFTConvolver, DefaultConvolverPassesInputUnchanged)
{
    Convolver c;
    // The default response is a unit impulse stored as 64 samples, so output equals input up to
    // the rounding of the transforms.
    EXPECT_EQ(c.getLength(), 64);
    EXPECT_EQ(c.getBlockSize(), 64);
    const auto x = randomSignal(1000, 7);
    const auto y = run(c, x, Pattern::randomLengths, 8);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6) << i;
}

TEST(FFTConvolver, TrimsQuietTailButNeverBelow64Samples)
{
    struct TrimCase
    {
        int32_t length;
        int32_t loud; // leading samples at 0.5, the rest at 1e-4
        float threshold;
        int32_t expected;
    };
    const TrimCase cases[] = {
        {1000, 500, 0.001f, 500},                         // quiet second half dropped
        {1000, 10, 0.001f, 64},                           // never below 64
        {1000, 10, -0.001f, 64},                          // the magnitude of the threshold counts
        {40, 10, 0.001f, 40},                             // 64 samples or fewer: used whole
        {64, 1, 0.001f, 64},      {1000, 10, 0.0f, 1000}, // threshold 0 keeps everything
        {1000, 10, 1e-4f, 1000},                          // strictly below the threshold only
    };
    for (const auto& tc : cases)
    {
        // Uses the same literal as the threshold in the last case, so the two compare equal and
        // the quiet samples are not below it.
        std::vector<float> h(static_cast<size_t>(tc.length), 1e-4f);
        std::fill(h.begin(), h.begin() + tc.loud, 0.5f);
        Convolver c(h.data(), tc.length, 64, tc.threshold);
        EXPECT_EQ(c.getLength(), tc.expected) << tc.length << " " << tc.loud << " " << tc.threshold;
    }
}

TEST(FFTConvolver, PartitionCountAndBlockRounding)
{
    // The array is one sample longer than a block of 128, so the length argument alone decides
    // between one partition and two.
    const std::vector<float> h(129, 0.25f);
    EXPECT_EQ(Convolver(h.data(), 128, 128, 0.0f).getPartitionCount(), 1);
    EXPECT_EQ(Convolver(h.data(), 129, 128, 0.0f).getPartitionCount(), 2);
    EXPECT_EQ(Convolver(h.data(), 129, 100, 0.0f).getBlockSize(), 128);
    EXPECT_EQ(Convolver(h.data(), 129, 128, 0.0f).getBlockSize(), 128);
    // The smallest block is 2: a request for 1 is raised, not rejected.
    EXPECT_EQ(Convolver(h.data(), 129, 1, 0.0f).getBlockSize(), 2);
}

TEST(FFTConvolver, UnusableArgumentsInstallTheUnitImpulse)
{
    const std::vector<float> h(100, 0.5f);
    Convolver c(h.data(), 100, 64, 0.0f);
    // Failure is reported, yet the object stays usable: the old response is replaced by the
    // 64-sample impulse.
    EXPECT_FALSE(c.configure(nullptr, 100, 64, 0.0f));
    EXPECT_EQ(c.getLength(), 64);
    EXPECT_EQ(c.getImpulseResponse()[0], 1.0f);
    EXPECT_FALSE(c.configure(h.data(), 0, 64, 0.0f));
    EXPECT_FALSE(c.configure(h.data(), 100, 0, 0.0f));
    EXPECT_FALSE(c.configure(h.data(), 100, -5, 0.0f));
    // The next power of two would be 2^31, which does not fit int32_t, so the size has to be
    // refused before it is rounded up.
    EXPECT_FALSE(c.configure(h.data(), 100, std::numeric_limits<int32_t>::max(), 0.0f));

    const auto x = randomSignal(300, 2);
    const auto y = run(c, x, Pattern::randomLengths, 3);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6);

    // A null pointer or a zero length is refused here too, and the convolver still reports its
    // 64-sample response afterwards.
    EXPECT_FALSE(c.setImpulseResponse(nullptr, 10, 0.0f, true));
    EXPECT_FALSE(c.setImpulseResponse(h.data(), 0, 0.0f, true));
    EXPECT_EQ(c.getLength(), 64);
}

TEST(FFTConvolver, AssignmentTakesResponseAndBlockSizeWithFreshState)
{
    const auto h = randomResponse(300, 11);
    Convolver source(h.data(), 300, 128, 0.0f);
    Convolver target;
    const auto noise = randomSignal(200, 12);
    std::vector<float> scratch(200);
    // If this history survived the assignment, it would leak into the output and break the
    // comparison with the direct convolution.
    target.process(noise.data(), scratch.data(), 200); // leave some state behind

    target = source;
    EXPECT_EQ(target.getLength(), 300);
    EXPECT_EQ(target.getBlockSize(), 128);

    const auto x = randomSignal(900, 13);
    const auto want = directConvolution(x, h.data(), h.size());
    EXPECT_LT(maxError(run(target, x, Pattern::randomLengths, 14), want), 1e-4);

    // Assigning an object to itself must not release or clear the response before it is read.
    target = target; // self-assignment keeps everything
    EXPECT_EQ(target.getLength(), 300);
}

TEST(FFTConvolver, SetImpulseResponseIsHeardAfterRepartition)
{
    const auto h1 = randomResponse(200, 21);
    const auto h2 = randomResponse(450, 22);
    Convolver c(h1.data(), 200, 64, 0.0f);

    // without repartition the old spectra keep playing
    ASSERT_TRUE(c.setImpulseResponse(h2.data(), 450, 0.0f, false));
    // The stored response and the spectra used for playing are separate: the length already
    // describes the new response while the output still comes from the old one.
    EXPECT_EQ(c.getLength(), 450);
    const auto x = randomSignal(1000, 23);
    Convolver reference(h1.data(), 200, 64, 0.0f);
    EXPECT_EQ(run(c, x, Pattern::wholeBlocks, 0), run(reference, x, Pattern::wholeBlocks, 0));

    ASSERT_TRUE(c.setImpulseResponse(h2.data(), 450, 0.0f, true));
    // The convolver still holds the end of the previous run of x. Without a reset that history
    // would be heard through the new response.
    c.reset();
    EXPECT_LT(maxError(run(c, x, Pattern::randomLengths, 24), directConvolution(x, h2.data(), h2.size())), 1e-4);

    // the convolver's own response as the source
    ASSERT_TRUE(c.setImpulseResponse(c.getImpulseResponse(), c.getLength(), 0.0f, true));
    // Source and destination belong to the same object here, so the response has to survive being
    // replaced by itself.
    EXPECT_EQ(c.getLength(), 450);
}

TEST(FFTConvolver, ResetClearsAllSignalStateSoNaNCannotReturn)
{
    const auto h = randomResponse(1000, 31);
    // After the reset, the patterns take the signal through in partial, mixed and whole blocks, so
    // state left over in any of these routes would show.
    for (auto pattern : {Pattern::oneSample, Pattern::randomLengths, Pattern::wholeBlocks})
    {
        SCOPED_TRACE(name(pattern));
        Convolver c(h.data(), 1000, 64, 0.0f);

        // poison every part of the state: history, current block, accumulators, overlap
        auto poisoned = randomSignal(64 * 20 + 17, 32);
        // The NaN lands in an early block, so it has passed into the history by the end. The
        // infinity below falls in the final 17 samples, an unfinished block.
        poisoned[64 * 3 + 5] = std::numeric_limits<float>::quiet_NaN();
        poisoned[64 * 20 + 3] = std::numeric_limits<float>::infinity();
        std::vector<float> junk(poisoned.size());
        c.process(poisoned.data(), junk.data(), static_cast<int32_t>(poisoned.size()));
        // Confirms that the state really is poisoned; otherwise the checks after the reset would
        // prove nothing.
        ASSERT_TRUE(std::isnan(junk.back()) || std::isinf(junk.back()));

        c.reset();

        // 1920 samples are more than the 1000 of the response, so each partition gets to
        // contribute and old history would surface.
        const auto x = randomSignal(64 * 30, 33);
        const auto got = run(c, x, pattern, 34);
        for (float v : got)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_LT(maxError(got, directConvolution(x, h.data(), h.size())), 1e-4);
    }
}

TEST(FFTConvolver, ClearOverlapDropsOnlyTheTailOfTheLastBlock)
{
    // A one-block response: after clearing the overlap, the next block holds
    // only the convolution of its own input.
    const auto h = randomResponse(64, 41);
    Convolver c(h.data(), 64, 64, 0.0f);
    const auto x1 = randomSignal(64, 42);
    std::vector<float> y(64);
    c.process(x1.data(), y.data(), 64);
    // Convolving 64 samples with a 64-sample response gives 127, so 63 samples of the first
    // block's tail are waiting to be added to the next one. This call discards them.
    c.clearOverlap();

    const auto x2 = randomSignal(64, 43);
    c.process(x2.data(), y.data(), 64);
    const auto want = directConvolution(x2, h.data(), h.size());
    EXPECT_LT(maxError(y, want), 1e-5);
}
} // namespace

// The spectral products run eight and four bins at a time with a remainder
// bin by bin: every bin, in either vector body and in the remainder, is the
// complex product added to the accumulator with one rounding per step, and
// in place (out = acc) the same.
TEST(FFTConvolver, SpectralProductsEqualTheBinByBinSumForEveryLength)
{
    // Lengths 0 to 37 cover no work at all, remainders alone, and each remainder after the wider
    // groups; 37 splits into 4 * 8 + 4 + 1.
    for (int32_t bins = 0; bins <= 37; ++bins)
    {
        SCOPED_TRACE(bins);
        // One element more than the bins serves as a guard against writing past the end, and also
        // keeps the arrays non-empty when there are no bins.
        const auto n = static_cast<size_t>(bins) + 1;
        const auto xRe = randomSignal(n, 1), xIm = randomSignal(n, 2), yRe = randomSignal(n, 3),
                   yIm = randomSignal(n, 4), accRe = randomSignal(n, 5), accIm = randomSignal(n, 6);
        // The last element is never computed, so it keeps -7 in the expected arrays and has to
        // keep it in the output as well.
        std::vector<float> wantRe(n, -7.0f), wantIm(n, -7.0f);
        for (int32_t i = 0; i < bins; ++i)
        {
            const auto k = static_cast<size_t>(i);
            // Real and imaginary part of x * y, with the products, their sum and the accumulation
            // as separate steps. The results are compared exactly, so fusing or reordering steps
            // on one side alone could change the last bit and fail the test.
            const float re = xRe[k] * yRe[k] - xIm[k] * yIm[k];
            const float im = xIm[k] * yRe[k] + xRe[k] * yIm[k];
            wantRe[k] = accRe[k] + re;
            wantIm[k] = accIm[k] + im;
        }

        std::vector<float> outRe(n, -7.0f), outIm(n, -7.0f);
        // The factors are passed as y before x. Swapping them gives the same product
        // mathematically, but the order of the terms in the sums is part of what is compared.
        Pyrix::multiplyAddSpectra(outRe.data(), outIm.data(), accRe.data(), accIm.data(), yRe.data(), yIm.data(),
                                  xRe.data(), xIm.data(), bins);
        EXPECT_EQ(outRe, wantRe);
        EXPECT_EQ(outIm, wantIm);

        std::vector<float> inPlaceRe = accRe, inPlaceIm = accIm;
        // Copying the accumulators brought a random value into the guard position, so it is set to
        // the marker that the expected arrays hold there.
        inPlaceRe[n - 1] = inPlaceIm[n - 1] = -7.0f; // past the last bin: untouched
        Pyrix::multiplyAccumulateSpectra(inPlaceRe.data(), inPlaceIm.data(), yRe.data(), yIm.data(), xRe.data(),
                                         xIm.data(), bins);
        EXPECT_EQ(inPlaceRe, wantRe);
        EXPECT_EQ(inPlaceIm, wantIm);
    }
}
