/*
 * Checks the sample buffer helpers: aligned allocation, scaling, mixing, adding, type conversion,
 * removal of non-finite samples and a holder for scratch buffers. Results are compared exactly
 * with a plain scalar calculation, over lengths chosen to reach both the wide loops and their
 * leftovers. Guard values behind the data reveal writes past the end. The remaining checks fix the
 * ownership and empty-input rules that callers depend on, and what the holder keeps when it is
 * resized.
 */
#include "framework/BufferUtilities.h"
#include "framework/TemporaryBufferHolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace Pyrix;

namespace
{
// 16 bytes is one vector of four floats or two doubles.
bool isAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}
}

TEST(BufferUtilitiesTest, AlignedBuffersAreZeroFilledAndAligned)
{
    // Mixes sizes that fill whole vectors with sizes that do not: 17 floats take 68 bytes, which
    // round up to 80.
    for (std::int64_t n : {1, 3, 4, 5, 17, 1000})
    {
        float* f = allocateAlignedBuffer<float>(n);
        double* d = allocateAlignedBuffer<double>(n);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(isAligned(f));
        EXPECT_TRUE(isAligned(d));
        for (std::int64_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(f[i], 0.0f);
            EXPECT_EQ(d[i], 0.0);
        }
        // The size is rounded up to 16 bytes, so a 16-byte vector load at the
        // last sample stays inside the buffer.
        f[n - 1] = 1.0f;
        freeAlignedBuffer(f);
        freeAlignedBuffer(d);
    }
    // A zero or negative count yields null instead of an empty block, and freeing null is
    // accepted.
    EXPECT_EQ(allocateAlignedBuffer<float>(0), nullptr);
    EXPECT_EQ(allocateAlignedBuffer<float>(-5), nullptr);
    freeAlignedBuffer(nullptr);
}

TEST(BufferUtilitiesTest, ScaleMixAndAddMatchTheScalarDefinitionForAnyLength)
{
    // Lengths around the vector widths (16 and 4) and their tails.
    for (std::int32_t n : {0, 1, 3, 4, 5, 15, 16, 17, 31, 37})
    {
        SCOPED_TRACE(n);
        // The extra element holds the guard value at index n; it also keeps the vectors non-empty
        // when n is 0.
        std::vector<float> x(static_cast<std::size_t>(n) + 1), y(static_cast<std::size_t>(n) + 1);
        for (std::int32_t i = 0; i <= n; ++i)
        {
            x[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i) - 1.0f;
            y[static_cast<std::size_t>(i)] = 3.0f - 0.7f * static_cast<float>(i);
        }
        const float sentinel = 123.0f;

        std::vector<float> s = x;
        s[static_cast<std::size_t>(n)] = sentinel;
        scaleBuffer(0.3f, s.data(), n);
        // The comparison is exact, so the vector loop and the scalar tail must round alike. In the
        // mix below, fusing multiply and add on one side only could change the last bit and fail.
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ(s[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)] * 0.3f);
        EXPECT_EQ(s[static_cast<std::size_t>(n)], sentinel);

        std::vector<float> m(static_cast<std::size_t>(n) + 1, sentinel);
        mixBuffers(0.25f, -2.0f, x.data(), y.data(), m.data(), n);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const std::size_t k = static_cast<std::size_t>(i);
            ASSERT_EQ(m[k], 0.25f * x[k] + -2.0f * y[k]);
        }
        EXPECT_EQ(m[static_cast<std::size_t>(n)], sentinel);

        // In place on x.
        std::vector<float> inPlace = x;
        // The output is also the first input, so each sample must be read before its position is
        // written.
        mixBuffers(0.5f, 0.5f, inPlace.data(), y.data(), inPlace.data(), n);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const std::size_t k = static_cast<std::size_t>(i);
            ASSERT_EQ(inPlace[k], 0.5f * x[k] + 0.5f * y[k]);
        }

        std::vector<float> a(static_cast<std::size_t>(n) + 1, sentinel);
        addBuffers(a.data(), x.data(), y.data(), n);
        std::vector<double> xd(x.begin(), x.end()), yd(y.begin(), y.end()), ad(static_cast<std::size_t>(n) + 1, 9.0);
        addBuffers(ad.data(), xd.data(), yd.data(), n);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const std::size_t k = static_cast<std::size_t>(i);
            ASSERT_EQ(a[k], x[k] + y[k]);
            ASSERT_EQ(ad[k], xd[k] + yd[k]);
        }
        EXPECT_EQ(a[static_cast<std::size_t>(n)], sentinel);
        EXPECT_EQ(ad[static_cast<std::size_t>(n)], 9.0);
    }
}

TEST(BufferUtilitiesTest, ConvertBufferRoundsDoubleToNearestFloat)
{
    // Includes values that float cannot hold exactly, one that is subnormal as a float (1e-40) and
    // one beyond the float range (1e300). 1.0 + 1e-12 rounds to 1.
    std::vector<double> d = {0.1, -1.0 / 3.0, 1e-40, 3.0, 1e300, -0.0, 0.5, 2.0 / 7.0, 1.0 + 1e-12};
    std::vector<float> f(d.size());
    convertBuffer(f.data(), d.data(), static_cast<std::int32_t>(d.size()));
    for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(f[i], static_cast<float>(d[i]));

    std::vector<double> back(d.size());
    convertBuffer(back.data(), f.data(), static_cast<std::int32_t>(f.size()));
    // Widening is exact, so the result is compared with the float value and not with the original
    // double, whose extra digits are already gone.
    for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(back[i], static_cast<double>(f[i]));
}

TEST(BufferUtilitiesTest, ConvertBufferHandlesOverlappingStorage)
{
    // float samples widened in place into the same storage, and back.
    alignas(16) unsigned char storage[8 * 20];
    auto* asFloat = reinterpret_cast<float*>(storage);
    auto* asDouble = reinterpret_cast<double*>(storage);
    for (int i = 0; i < 20; ++i)
        asFloat[i] = static_cast<float>(i) + 0.5f;
    // Float i sits at byte 4i and double i at byte 8i. A plain front-to-back loop would destroy
    // float 1 when writing double 0, so widening must run from the end or buffer its input.
    convertBuffer(asDouble, asFloat, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(asDouble[i], static_cast<double>(i) + 0.5);
    // Narrowing has the opposite constraint: going backwards, float 19 at bytes 76 to 79 would
    // overwrite part of double 9 before it is read.
    convertBuffer(asFloat, asDouble, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(asFloat[i], static_cast<float>(i) + 0.5f);
}

TEST(BufferUtilitiesTest, ClearNonFiniteSamples)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Finite input returns false and stays untouched, including zero and very small values.
    std::vector<float> finite = {0.5f, -1.0f, 2.0f, 0.0f, 1e-30f};
    const std::vector<float> finiteCopy = finite;
    EXPECT_FALSE(clearNonFiniteSamples(finite.data(), 5));
    EXPECT_EQ(finite, finiteCopy);

    // One NaN at several positions (in the four-wide part and in the tail).
    for (std::size_t at : {0u, 3u, 4u, 6u})
    {
        std::vector<float> v = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
        v[at] = nan;
        EXPECT_TRUE(clearNonFiniteSamples(v.data(), 7));
        // Only the bad sample becomes 0; its neighbours in the same group of four keep their
        // values.
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(v[i], i == at ? 0.0f : static_cast<float>(i + 1));
    }

    std::vector<float> infinities = {inf, 1.0f, -inf, nan, 2.0f};
    EXPECT_TRUE(clearNonFiniteSamples(infinities.data(), 5));
    EXPECT_EQ(infinities, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f, 2.0f}));

    // Finite samples whose sum overflows: reported, nothing changed.
    std::vector<float> big = {3e38f, 3e38f};
    // 3e38 + 3e38 exceeds the largest float, about 3.4e38, so the sum is infinite. A true result
    // therefore does not prove that a sample was replaced.
    EXPECT_TRUE(clearNonFiniteSamples(big.data(), 2));
    EXPECT_EQ(big, (std::vector<float>{3e38f, 3e38f}));

    // With a count of 0 the same large samples are not looked at, and the result is false.
    EXPECT_FALSE(clearNonFiniteSamples(big.data(), 0));
}

TEST(BufferUtilitiesTest, CopyFloatArray)
{
    const float source[] = {1.0f, -2.5f, 3.25f};
    float* copy = copyFloatArray(source, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy[0], 1.0f);
    EXPECT_EQ(copy[2], 3.25f);
    // The caller owns the copy and releases it with delete[], not with freeAlignedBuffer().
    delete[] copy;
    EXPECT_EQ(copyFloatArray(source, 0), nullptr);
}

TEST(BufferUtilitiesTest, TemporaryBufferHolderOnlyGrowsAndKeepsContents)
{
    TemporaryBufferHolder<float, 2> holder(512);
    EXPECT_EQ(holder.getSize(), 512);
    EXPECT_EQ(holder.getCapacity(), 512);
    for (int b = 0; b < 2; ++b)
    {
        ASSERT_NE(holder[b], nullptr);
        EXPECT_TRUE(isAligned(holder[b]));
        // The offset of 1000 per buffer would reveal contents that end up in the wrong buffer
        // after growing.
        for (int i = 0; i < 512; ++i)
            holder[b][i] = static_cast<float>(b * 1000 + i);
    }

    // Growing keeps the first 512 samples and zero-fills the new part. The buffers are fetched
    // from the holder again afterwards, since growing may move them.
    holder.grow(1024);
    EXPECT_EQ(holder.getCapacity(), 1024);
    for (int b = 0; b < 2; ++b)
    {
        EXPECT_TRUE(isAligned(holder[b]));
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(holder[b][i], static_cast<float>(b * 1000 + i));
        for (int i = 512; i < 1024; ++i)
            ASSERT_EQ(holder[b][i], 0.0f);
    }

    float* before = holder[0];
    // A smaller request changes the reported size only. Capacity and storage stay, so pointers
    // taken before remain valid.
    holder.grow(256);
    EXPECT_EQ(holder.getSize(), 256);
    EXPECT_EQ(holder.getCapacity(), 1024);
    EXPECT_EQ(holder[0], before);

    TemporaryBufferHolder<double, 4> quad(512);
    EXPECT_EQ(quad.getNumBuffers(), 4);
    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE(isAligned(quad.getBuffer(b)));
}
