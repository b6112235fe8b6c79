#include "dsp/resampling/PolyphaseIIR2XResampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>
#include "support/Noise.h"

using namespace Pyrix;

namespace
{
// The two paths of a stage run one sample at a time, section after section:
// what the stage's kernels must produce, whatever their pipelining.
struct PlainStage
{
    explicit PlainStage(const std::vector<double>& path0, const std::vector<double>& path1)
        : a{path0, path1}, xPrev{std::vector<double>(path0.size()), std::vector<double>(path0.size())},
          yPrev{std::vector<double>(path0.size()), std::vector<double>(path0.size())}
    {}

    double section(int path, double x)
    {
        for (std::size_t k = 0; k < a[path].size(); ++k)
        {
            const double y = (x - yPrev[path][k]) * a[path][k] + xPrev[path][k];
            xPrev[path][k] = x;
            yPrev[path][k] = y;
            x = y;
        }
        return x;
    }

    void upsample(const double* in, double* out, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = section(0, in[i]);
            out[2 * i + 1] = section(1, in[i]);
        }
    }

    void downsample(const double* in, double* out, int n2)
    {
        for (int i = 0; i < n2 / 2; ++i)
        {
            const double even = section(0, in[2 * i]);
            out[i] = 0.5 * even + 0.5 * lastOdd;
            lastOdd = section(1, in[2 * i + 1]);
        }
    }

    std::array<std::vector<double>, 2> a;
    std::array<std::vector<double>, 2> xPrev;
    std::array<std::vector<double>, 2> yPrev;
    double lastOdd = 0.0;
};

std::vector<double> noise(std::size_t n, unsigned seed)
{
    return PyrixTest::noise(n, 1.0, seed);
}
} // namespace

// Every section count (the unrolled kernels and the general one), in blocks
// of every length from 1 up to past the pipeline's depth: the output is that
// of the plain section-by-section recurrence, bit for bit, in both
// directions. A block shorter than the chain, the filling and the draining
// of the pipeline at the block's edges, and the state carried from block to
// block are all covered.
TEST(PolyphaseIIR2XResampler, KernelsEqualThePlainRecurrenceForAnyBlockLength)
{
    for (int sections = 1; sections <= 10; ++sections)
    {
        SCOPED_TRACE(sections);
        std::mt19937 rng(static_cast<unsigned>(sections));
        std::uniform_real_distribution<double> coefficient(0.05, 0.95);
        std::vector<double> path0(static_cast<std::size_t>(sections)), path1(static_cast<std::size_t>(sections));
        for (int k = 0; k < sections; ++k)
        {
            path0[static_cast<std::size_t>(k)] = coefficient(rng);
            path1[static_cast<std::size_t>(k)] = coefficient(rng);
        }
        PolyphaseIIR2XUpsampler<double, 1> up(path0.data(), path1.data(), sections);
        PolyphaseIIR2XDownsampler<double, 1> down(path0.data(), path1.data(), sections);
        PlainStage plainUp(path0, path1), plainDown(path0, path1);

        // Lengths 1 .. 24, then once more in reverse, on one running signal.
        std::vector<int> lengths;
        for (int n = 1; n <= 24; ++n)
            lengths.push_back(n);
        for (int n = 24; n >= 1; --n)
            lengths.push_back(n);
        const auto x = noise(2 * 24 * 25, static_cast<unsigned>(100 + sections));
        std::size_t position = 0;
        for (const int n : lengths)
        {
            SCOPED_TRACE(n);
            const double* in = x.data() + position;
            std::vector<double> upOut(2 * static_cast<std::size_t>(n)), upExpected(upOut.size());
            up.processUpsample(in, upOut.data(), n, up.getInputStateLeft(), up.getOutputStateLeft());
            plainUp.upsample(in, upExpected.data(), n);
            // The decimator runs on the interpolated samples, in place as
            // the oversampler may run it.
            std::vector<double> downOut(upOut), downExpected(static_cast<std::size_t>(n));
            down.processDownsample(downOut.data(), downOut.data(), 2 * n, down.getInputStateLeft(),
                                   down.getOutputStateLeft());
            plainDown.downsample(upExpected.data(), downExpected.data(), 2 * n);
            for (int i = 0; i < 2 * n; ++i)
                ASSERT_EQ(upOut[static_cast<std::size_t>(i)], upExpected[static_cast<std::size_t>(i)]) << i;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(downOut[static_cast<std::size_t>(i)], downExpected[static_cast<std::size_t>(i)]) << i;
            position += static_cast<std::size_t>(n);
        }
    }
}
