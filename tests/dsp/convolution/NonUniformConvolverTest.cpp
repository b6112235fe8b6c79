#include "dsp/convolution/NonUniformConvolver.h"

#include "tests/support/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
using Convolver = Pyrix::NonUniformConvolver<float, 1>;

using PyrixTest::directConvolution;
using PyrixTest::maxError;
using PyrixTest::peak;
using PyrixTest::randomResponse;
using PyrixTest::randomSignal;

// Runs x through c in calls whose lengths cycle through pattern.
std::vector<float> run(Convolver& c, const std::vector<float>& x, const std::vector<int32_t>& pattern)
{
    std::vector<float> y(x.size());
    size_t pos = 0, next = 0;
    while (pos < x.size())
    {
        const auto n = static_cast<int32_t>(
            std::min<size_t>(static_cast<size_t>(pattern[next++ % pattern.size()]), x.size() - pos));
        c.process(x.data() + pos, y.data() + pos, n);
        pos += static_cast<size_t>(n);
    }
    return y;
}

const std::vector<std::vector<int32_t>> kSplits = {
    {64}, {1}, {7}, {1000}, {3, 64, 511, 1, 129, 2048},
};

// Checks c (configured with h) against the direct convolution for every
// split of kSplits: equal within float rounding, no latency, and the same
// output whatever the split.
void expectLinearConvolutionForAnySplit(Convolver& c, const std::vector<float>& h, unsigned seed)
{
    int32_t longest = 64;
    for (int32_t i = 0; i < c.getLevelCount(); ++i)
        longest = std::max(longest, c.getLevelBlockSize(i));
    const auto x = randomSignal(h.size() + 3 * static_cast<size_t>(longest) + 37, seed);
    const auto want = directConvolution(x, h);
    std::vector<float> first;
    for (const auto& split : kSplits)
    {
        SCOPED_TRACE(testing::Message() << "calls of " << split.front() << (split.size() > 1 ? " and more" : ""));
        c.reset();
        const auto got = run(c, x, split);
        EXPECT_LT(maxError(got, want), 1e-6 * (1.0 + peak(want)));
        EXPECT_NEAR(got[0], h[0] * x[0], 1e-5);
        // The same output, within float rounding, however the calls split
        // the input (a partly filled head block is transformed with the
        // zeros still in it).
        if (first.empty())
            first = got;
        else
        {
            double worst = 0.0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - first[i]));
            EXPECT_LT(worst, 1e-6 * (1.0 + peak(want)));
        }
    }
}

struct Case
{
    int32_t irLength;
    int32_t blockSize;
    std::vector<int32_t> partitions; // of the levels after the head
};

// One, two and three levels; levels ending exactly at, just before and just
// after a partition boundary; a last level of a single partition; levels
// that start past the response's end (left out); the smallest block.
const Case kCases[] = {
    {1025, 64, {512}},
    {4800, 64, {512}},
    {9000, 128, {1024}},
    {20000, 256, {2048}},
    {3000, 32, {256}},
    {700, 2, {16}},
    {4800, 64, {256, 1024}},
    {4096, 64, {128, 512, 2048}},
    {4097, 64, {128, 512, 2048}},
    {4095, 64, {128, 512, 2048}},
    {2600, 128, {256, 2048}},
    {3000, 64, {128, 8192}},
    {9000, 512, {1024, 4096}},
    {300, 64, {512}},
};
} // namespace

TEST(NonUniformConvolver, EqualsDirectLinearConvolutionWithoutLatencyForAnySplit)
{
    unsigned seed = 11;
    for (const auto& tc : kCases)
    {
        SCOPED_TRACE(testing::Message() << "ir " << tc.irLength << ", block " << tc.blockSize << ", levels "
                                        << testing::PrintToString(tc.partitions));
        const auto h = randomResponse(static_cast<size_t>(tc.irLength), seed++);
        Convolver c;
        ASSERT_TRUE(c.configureLevels(h.data(), tc.irLength, tc.blockSize, 0.0f, tc.partitions));
        EXPECT_EQ(c.getLength(), tc.irLength);
        std::vector<int32_t> used;
        for (int32_t n : tc.partitions)
            if (n < tc.irLength)
                used.push_back(n);
        ASSERT_EQ(c.getLevelCount(), static_cast<int32_t>(used.size()));
        for (int32_t i = 0; i < c.getLevelCount(); ++i)
            EXPECT_EQ(c.getLevelBlockSize(i), used[static_cast<size_t>(i)]);
        EXPECT_TRUE(std::equal(h.begin(), h.end(), c.getImpulseResponse()));
        expectLinearConvolutionForAnySplit(c, h, seed++);
    }
}

// The plan configure chooses, for response lengths from the built-in
// cabinets' to long user files, at the host block sizes.
TEST(NonUniformConvolver, ChosenLevelsConvolveLinearlyAndLongResponsesGetLevels)
{
    unsigned seed = 101;
    for (const int32_t length : {300, 2229, 3072, 4800, 20000})
        for (const int32_t block : {32, 64, 128, 512})
        {
            SCOPED_TRACE(testing::Message() << "ir " << length << ", block " << block);
            const auto h = randomResponse(static_cast<size_t>(length), seed++);
            Convolver c;
            ASSERT_TRUE(c.configure(h.data(), length, block, 0.0f));
            const auto chosen = Convolver::choosePartitions(length, block);
            ASSERT_EQ(c.getLevelCount(), static_cast<int32_t>(chosen.size()));
            // A level is worth its transforms only when it saves more
            // products than they cost: never chosen for a short response,
            // always for a long one at short blocks.
            if (length <= 4 * block)
                EXPECT_TRUE(chosen.empty());
            if (length == 20000 && block <= 128)
                EXPECT_FALSE(chosen.empty());
            EXPECT_LE(Convolver::estimatedCost(length, block, chosen), Convolver::estimatedCost(length, block, {}));
            if (length <= 4800)
                expectLinearConvolutionForAnySplit(c, h, seed++);
        }
}

TEST(NonUniformConvolver, RejectsPartitionLengthsOutsideTheRules)
{
    const auto h = randomResponse(5000, 21);
    const std::vector<std::vector<int32_t>> bad = {
        {64},                  // not longer than the block
        {96},                  // not a power of two
        {512, 512},            // not growing
        {256, 128},            // shrinking
        {128, 256, 512, 1024}, // too many levels
    };
    for (const auto& partitions : bad)
    {
        SCOPED_TRACE(testing::PrintToString(partitions));
        Convolver c;
        EXPECT_FALSE(c.configureLevels(h.data(), 5000, 64, 0.0f, partitions));
        EXPECT_EQ(c.getLevelCount(), 0);
        const auto x = randomSignal(300, 22);
        const auto y = run(c, x, {64});
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], x[i], 1e-6) << i; // the unit impulse
    }
}

TEST(NonUniformConvolver, WithoutATailItIsTheUniformConvolver)
{
    const auto h = randomResponse(900, 3);
    const auto x = randomSignal(5000, 4);
    Convolver c;
    ASSERT_TRUE(c.configureLevels(h.data(), 900, 64, 0.0f, {}));
    ASSERT_EQ(c.getTailBlockSize(), 0);
    Pyrix::FFTConvolver<float, 1> uniform(h.data(), 900, 64, 0.0f);
    std::vector<float> want(x.size());
    for (size_t pos = 0; pos < x.size(); pos += 100)
        uniform.process(x.data() + pos, want.data() + pos, static_cast<int32_t>(std::min<size_t>(100, x.size() - pos)));
    EXPECT_EQ(run(c, x, {100}), want);
}

TEST(NonUniformConvolver, TrimsAndFallsBackLikeTheUniformConvolver)
{
    // A long response whose last 3000 samples are below the threshold.
    auto h = randomResponse(8000, 5);
    std::fill(h.begin() + 5000, h.end(), 1e-9f);
    Convolver c;
    ASSERT_TRUE(c.configureLevels(h.data(), 8000, 64, 1e-6f, {512}));
    EXPECT_EQ(c.getLength(), 5000);
    EXPECT_EQ(c.getTailBlockSize(), 512);

    // Unusable arguments: the unit impulse, no tail, input passed unchanged.
    EXPECT_FALSE(c.configure(nullptr, 100, 64, 0.0f));
    EXPECT_EQ(c.getTailBlockSize(), 0);
    const auto x = randomSignal(300, 6);
    const auto y = run(c, x, {64});
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6) << i;
}

TEST(NonUniformConvolver, ResetClearsAllSignalStateSoNaNCannotReturn)
{
    const auto h = randomResponse(4000, 7);
    const auto x = randomSignal(6000, 8);
    Convolver c;
    ASSERT_TRUE(c.configureLevels(h.data(), 4000, 64, 0.0f, {256, 1024}));
    Convolver fresh;
    ASSERT_TRUE(fresh.configureLevels(h.data(), 4000, 64, 0.0f, {256, 1024}));
    std::vector<float> poison(700, std::numeric_limits<float>::quiet_NaN());
    run(c, poison, {64});
    c.reset();
    const auto got = run(c, x, {64});
    for (float v : got)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(got, run(fresh, x, {64}));
}

// The convolution runs in single precision throughout (transforms, products,
// sums): its error against the direct convolution in double precision is
// float rounding, a few units of the float epsilon (1.19e-7) relative to the
// output's peak, for the cabinet responses' lengths at the host block sizes.
TEST(NonUniformConvolver, ErrorAgainstTheDirectConvolutionIsFloatRounding)
{
    unsigned seed = 501;
    double worstRelative = 0.0;
    for (const int32_t length : {2229, 3072, 4800, 20000})
        for (const int32_t block : {64, 128, 512})
        {
            SCOPED_TRACE(testing::Message() << "ir " << length << ", block " << block);
            const auto h = randomResponse(static_cast<size_t>(length), seed++);
            Convolver c;
            ASSERT_TRUE(c.configure(h.data(), length, block, 0.0f));
            const auto x = randomSignal(static_cast<size_t>(length) + 8192, seed++);
            const auto want = directConvolution(x, h);
            const auto got = run(c, x, {block});
            const double relative = maxError(got, want) / peak(want);
            worstRelative = std::max(worstRelative, relative);
            EXPECT_LT(relative, 4e-7);
        }
    RecordProperty("worst_error_over_peak", testing::PrintToString(worstRelative));
    std::printf("worst error against the direct convolution: %.3g of the peak\n", worstRelative);
}
