/*
 * Tests a biquad filter in two ways: by the frequency response its coefficients give, and by the
 * samples it produces. One helper sets parameters, coefficients and history by hand and then has
 * the coefficients computed; the other evaluates them at a frequency, so the design tests run no
 * signal. The later tests compare processed blocks exactly and check how the filter array grows
 * and removes elements.
 */
#include "circuit/filters/VicanekFilter.h"
#include "circuit/types/CoreTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using Filter = PyrixLib::VicanekFilter<double>;

namespace
{
// Parameters must be in place before computeCoefficients(), which comes last; a test that changes
// one afterwards has to call it again. Gain is a linear factor, not decibels: 2.0f on a peak is
// expected to give magnitude 2 at its centre.
Filter makeFilter(int type, float gain = 1.0f, float frequency = 1000.0f)
{
    Filter f;
    f.sampleRate = 44100.0f;
    f.frequency = frequency;
    // 1/sqrt(2): a second-order low or high pass with this q has magnitude 0.7071 at its design
    // frequency, the value expected below.
    f.q = 0.70710677f;
    f.gain = gain;
    f.outputGain = 1.0f;
    f.mix = 1.0f;
    f.a0 = 1.0;
    f.a1 = f.a2 = f.b0 = f.b1 = f.b2 = 0.0;
    f.type = type;
    f.closedFormNumerator = false;
    f.x1 = f.x2 = f.y1 = f.y2 = 0.0;
    f.computeCoefficients();
    return f;
}

// Evaluates the transfer function on the unit circle at z^-1 = e^(-jw), with w = 2 pi hz / 44100.
// The denominator starts with a literal 1, so the result holds only for coefficients normalized to
// a0 = 1. At 0 Hz z^-1 is 1, at 22050 Hz it is -1.
double magnitude(const Filter& f, double hz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / 44100.0);
    const std::complex<double> num = f.b0 + f.b1 * z1 + f.b2 * z1 * z1;
    const std::complex<double> den = 1.0 + f.a1 * z1 + f.a2 * z1 * z1;
    return std::abs(num / den);
}
} // namespace

TEST(VicanekFilter, MatchedResponsesAtTheirDesignPoints)
{
    const double nyquist = 22050.0;
    for (bool closed : {false, true})
    {
        Filter lp = makeFilter(Filter::lowPass);
        lp.closedFormNumerator = closed;
        // makeFilter computed the coefficients with the flag false, so they are computed again for
        // the chosen numerator.
        lp.computeCoefficients();
        EXPECT_NEAR(magnitude(lp, 0.0), 1.0, 1e-3) << closed;
        // The matched numerator meets the analog magnitude at f0; the
        // closed form approximates it.
        EXPECT_NEAR(magnitude(lp, 1000.0), 0.7071, closed ? 0.04 : 2e-3) << closed;
        EXPECT_EQ(lp.b2, 0.0);
    }

    const Filter hp = makeFilter(Filter::highPass);
    EXPECT_NEAR(magnitude(hp, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(magnitude(hp, 1000.0), 0.7071, 1e-3);
    // With b1 = -2 b0 and b2 = b0 the numerator is b0 (1 - z^-1)^2, a double zero at 0 Hz.
    EXPECT_DOUBLE_EQ(hp.b1, -2.0 * hp.b0);
    EXPECT_EQ(hp.b2, hp.b0);

    const Filter bp = makeFilter(Filter::bandPass);
    EXPECT_NEAR(magnitude(bp, 1000.0), 1.0, 1e-3);
    EXPECT_NEAR(magnitude(bp, 0.0), 0.0, 1e-12);

    const Filter peak = makeFilter(Filter::peak, 2.0f);
    EXPECT_NEAR(magnitude(peak, 0.0), 1.0, 1e-3);
    EXPECT_NEAR(magnitude(peak, 1000.0), 2.0, 2e-3);
    // At unity gain the numerator must equal the denominator, so that the two cancel and the
    // filter passes the signal unchanged.
    const Filter flat = makeFilter(Filter::peak, 1.0f);
    EXPECT_NEAR(flat.b0, 1.0, 1e-14);
    EXPECT_NEAR(flat.b1, flat.a1, 1e-14);
    EXPECT_NEAR(flat.b2, flat.a2, 1e-14);

    const Filter cut = makeFilter(Filter::peakConstantQ, 0.5f);
    EXPECT_NEAR(magnitude(cut, 1000.0), 0.5, 2e-3);

    const Filter hs = makeFilter(Filter::highShelf, 2.0f);
    // The shelf gain passes through a single-precision decibel value.
    EXPECT_NEAR(magnitude(hs, 0.0), 1.0, 1e-6);
    EXPECT_NEAR(magnitude(hs, nyquist), 2.0, 1e-6);
    // The design frequency sits halfway up the shelf in decibels: sqrt(2) for a gain of 2.
    EXPECT_NEAR(magnitude(hs, 1000.0), 1.4142, 1e-3);
    EXPECT_EQ(hs.a0, 1.0);
    const Filter ls = makeFilter(Filter::lowShelf, 2.0f);
    EXPECT_NEAR(magnitude(ls, 0.0), 2.0, 1e-6);
    EXPECT_NEAR(magnitude(ls, nyquist), 1.0, 1e-6);

    const Filter hs1 = makeFilter(Filter::highShelfFirstOrder, 2.0f);
    EXPECT_NEAR(magnitude(hs1, 0.0), 1.0, 1e-9);
    EXPECT_NEAR(magnitude(hs1, nyquist), 1.97, 0.02);
    const Filter ls1 = makeFilter(Filter::lowShelfFirstOrder, 2.0f);
    EXPECT_NEAR(magnitude(ls1, 0.0), 2.0, 1e-9);
}

TEST(VicanekFilter, FrequenciesAboveTheLimitDesignTheLimit)
{
    // 0.7 * 44100 is 30870 Hz, and 40000 Hz lies above it, so both must give identical
    // coefficients.
    for (int type = 0; type <= 6; ++type)
    {
        const Filter limit = makeFilter(type, 1.5f, 0.7f * 44100.0f);
        const Filter above = makeFilter(type, 1.5f, 40000.0f);
        EXPECT_EQ(limit.a1, above.a1) << type;
        EXPECT_EQ(limit.b0, above.b0) << type;
        EXPECT_EQ(limit.b1, above.b1) << type;
    }
}

TEST(VicanekFilter, DryMixPassesTheInputWhileTheHistoryAdvances)
{
    Filter f = makeFilter(Filter::peak, 3.0f);
    f.mix = 0.0f;
    std::vector<double> in = {0.5, -0.25, 1.0, 0.0, 0.3};
    std::vector<double> out(in.size());
    f.processBlock(in.data(), out.data(), static_cast<int>(in.size()));
    EXPECT_EQ(out, in);
    // The history holds the last two inputs, 0.3 and the 0.0 before it. A nonzero y1 shows that
    // the recursion ran although none of its output was heard, so raising the mix later continues
    // from a current state.
    EXPECT_EQ(f.x1, 0.3);
    EXPECT_EQ(f.x2, 0.0);
    EXPECT_NE(f.y1, 0.0);
}

TEST(VicanekFilter, CascadeInPlaceEqualsTheFiltersInTurn)
{
    PyrixLib::Array<Filter> filters(2);
    filters.add(makeFilter(Filter::peak, 2.0f));
    filters.add(makeFilter(Filter::lowShelf, 0.5f, 300.0f));
    Filter a = makeFilter(Filter::peak, 2.0f);
    Filter b = makeFilter(Filter::lowShelf, 0.5f, 300.0f);

    std::vector<double> block(64), reference(64);
    for (int i = 0; i < 64; ++i)
        block[static_cast<size_t>(i)] = reference[static_cast<size_t>(i)] = std::sin(0.3 * i) + (i == 0 ? 1.0 : 0.0);
    // Input and output are the same buffer. The comparison is exact, so the cascade must give the
    // same rounded results as running the peak and then the shelf over the whole block.
    PyrixLib::processVicanekCascade(filters, block.data(), block.data(), 64);
    a.processBlock(reference.data(), reference.data(), 64);
    b.processBlock(reference.data(), reference.data(), 64);
    EXPECT_EQ(block, reference);
}

// The library's filter array: growth, identity-based occurrence operations.
TEST(VicanekFilter, ArrayInstance)
{
    PyrixLib::VicanekFilterArray filters(2);
    EXPECT_EQ(filters.capacity(), 2);
    // Gains 1, 2 and 3 mark the elements; the third add exceeds the capacity of 2 and raises it to
    // 5.
    for (int i = 0; i < 3; ++i)
        filters.add(makeFilter(Filter::peak, 1.0f + i));
    EXPECT_EQ(filters.capacity(), 5);
    EXPECT_EQ(filters.size(), 3);

    const Filter copy = filters[1];
    EXPECT_FALSE(filters.removeFirstOccurrence(copy)); // a copy is another filter
    EXPECT_TRUE(filters.removeFirstOccurrence(filters[1]));
    EXPECT_EQ(filters.size(), 2);
    // Removing the element of gain 2 moves the one of gain 3 down to index 1.
    EXPECT_EQ(filters[1].gain, 3.0f);
    filters.removeLast();
    filters.removeLast();
    EXPECT_EQ(filters.size(), 0);
    EXPECT_EQ(filters.capacity(), 5);

    PyrixLib::VicanekFilterArray single(1);
    single.insert(0, makeFilter(Filter::lowPass));
    EXPECT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].type, Filter::lowPass);
    EXPECT_TRUE(single.removeLastOccurrence(single[0]));
    EXPECT_EQ(single.size(), 0);
}
