#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "circuit/filters/InterleavedSectionGroup.h"
#include "circuit/filters/TBiquadraticFilter.h"
#include "circuit/filters/TBilinearFilterExtended.h"
#include "support/FilterTestHelpers.h"

using namespace PyrixLib;
using CircuitTest::noise;

namespace
{
using Section = TBaseFilter<double>;

// Sections of the given kinds (1 first order, 2 second order) with stable
// coefficients drawn from seed, each warmed up on a little noise so that
// every history entry holds a value of its own.
std::vector<std::unique_ptr<Section>> makeSections(const std::vector<int>& kinds, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coefficient(-0.9, 0.9);
    std::uniform_real_distribution<double> radius(0.3, 0.98);
    std::uniform_real_distribution<double> angle(0.05, 3.0);
    std::vector<std::unique_ptr<Section>> sections;
    for (int kind : kinds)
    {
        std::unique_ptr<Section> s;
        if (kind == 2)
        {
            s = std::make_unique<TBiquadraticFilter<double>>();
            const double r = radius(rng), w = angle(rng);
            s->digitalDenominator[1] = -2.0 * r * std::cos(w);
            s->digitalDenominator[2] = r * r;
            s->digitalNumerator[2] = coefficient(rng);
        }
        else
        {
            s = std::make_unique<TBilinearFilterExtended<double>>();
            s->digitalDenominator[1] = -radius(rng);
        }
        s->digitalDenominator[0] = 1.0;
        s->digitalNumerator[0] = coefficient(rng);
        s->digitalNumerator[1] = coefficient(rng);
        for (double x : noise(5, seed + 1))
            s->processSample(x);
        sections.push_back(std::move(s));
    }
    return sections;
}

std::vector<Section*> pointers(const std::vector<std::unique_ptr<Section>>& sections)
{
    std::vector<Section*> p;
    for (const auto& s : sections)
        p.push_back(s.get());
    return p;
}
} // namespace

// Every group shape the block runner has (each size up to its maximum, each
// pattern of first- and second-order sections) gives what the sections give
// sample by sample, bit for bit, and leaves every history entry as they do:
// for blocks shorter than the group, of one sample, and long ones, in place
// and into another buffer.
TEST(InterleavedSectionGroup, EveryShapeMatchesTheSectionsRunSampleBySample)
{
    const std::vector<int> blocks = {1, 2, 3, 130, 4, 5, 64, 1, 7};
    for (int size = 1; size <= InterleavedSectionGroup::kMaximumSize; ++size)
    {
        for (int pattern = 0; pattern < (1 << size); ++pattern)
        {
            std::vector<int> kinds;
            for (int j = 0; j < size; ++j)
                kinds.push_back(((pattern >> j) & 1) != 0 ? 2 : 1);
            for (bool inPlace : {true, false})
            {
                const unsigned seed = static_cast<unsigned>(100 + 16 * size + pattern);
                auto reference = makeSections(kinds, seed);
                auto byBlock = makeSections(kinds, seed);
                const auto blockSections = pointers(byBlock);
                const auto in = noise(217, seed + 2);
                std::vector<double> expected(in.size()), out(in.size(), 0.0), buffer = in;
                for (std::size_t i = 0; i < in.size(); ++i)
                {
                    double x = in[i];
                    for (auto& s : reference)
                        x = s->processSample(x);
                    expected[i] = x;
                }
                std::size_t at = 0;
                for (std::size_t k = 0; at < in.size(); k = (k + 1) % blocks.size())
                {
                    const int n = static_cast<int>(std::min<std::size_t>(blocks[k], in.size() - at));
                    double* target = inPlace ? buffer.data() + at : out.data() + at;
                    InterleavedSectionGroup::run(blockSections.data(), kinds.data(), size, buffer.data() + at, target,
                                                 n);
                    at += static_cast<std::size_t>(n);
                }
                EXPECT_EQ(inPlace ? buffer : out, expected) << "size " << size << " pattern " << pattern;
                if (!inPlace)
                {
                    EXPECT_EQ(buffer, in) << "the input is left alone";
                }
                for (int j = 0; j < size; ++j)
                {
                    for (int h = 1; h <= 2; ++h)
                    {
                        EXPECT_EQ(byBlock[j]->inputHistory[h], reference[j]->inputHistory[h])
                            << "size " << size << " pattern " << pattern << " section " << j << " entry " << h;
                        EXPECT_EQ(byBlock[j]->outputHistory[h], reference[j]->outputHistory[h])
                            << "size " << size << " pattern " << pattern << " section " << j << " entry " << h;
                    }
                }
            }
        }
    }
}
