/*
 * Checks that two filter wrappers take no heap memory while samples run and parameters change. The
 * allocation hook counts into a global atomic while a flag is up, and a Watch object raises that
 * flag for the length of its scope. Each test therefore builds its filter first, outside the
 * watched scope, then runs samples with changes in between and expects a count of zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "support/FilterTestHelpers.h"
#include "support/ReplacedOperatorNew.h"

// Counts every allocation of this test program while a test watches.
namespace
{
std::atomic<bool> watching{false};
std::atomic<long> allocations{0};
} // namespace

void PyrixTest::noteAllocation(std::size_t)
{
    if (watching.load())
        allocations.fetch_add(1);
}
void PyrixTest::noteRelease(void*) noexcept
{}

namespace
{
struct Watch
{
    Watch()
    {
        // Clearing comes before raising the flag; the other way round, an allocation counted in
        // between would be wiped out.
        allocations = 0;
        watching = true;
    }
    ~Watch() { watching = false; }
};

// A tone network of order 6: the pot sweeps two pole pairs and a zero pair.
void sweptNetwork(const float* p, double* num, double* den)
{
    // A position of 0.2 gives a sweep of 0.7: the first pole pair sits at -210 +/- 900j, while the
    // real pole moves the opposite way, to about -28571.
    const double sweep = 0.3 + 2.0 * p[0];
    const auto d = CircuitTest::expandRoots({{-300.0 * sweep, 900.0},
                                             {-300.0 * sweep, -900.0},
                                             {-4000, 3000},
                                             {-4000, -3000},
                                             {-20000.0 / sweep, 0},
                                             {-60000, 0}},
                                            1e-20);
    const auto n = CircuitTest::expandRoots({{-100, 0}, {-2000.0 * sweep, 5000}, {-2000.0 * sweep, -5000}}, 1e-12);
    for (std::size_t i = 0; i < d.size(); ++i)
        den[i] = d[i];
    // Three roots fill only four of the seven numerator slots, so the caller must have zeroed the
    // rest.
    for (std::size_t i = 0; i < n.size(); ++i)
        num[i] = n[i];
}
} // namespace

TEST(AudioPath, FactorisedFilterAllocatesNothingWhileProcessingAndChanging)
{
    // The network's own coefficient code (a test helper) allocates, so the
    // coefficient sets are published from plain arrays here.
    auto circuit = std::make_unique<CircuitTest::ProgrammableCircuit<6, 1>>(44100.0f, sweptNetwork);
    PyrixLib::FilterFactorizerWrapper<double, CircuitTest::ProgrammableCircuit<6, 1>, 6> wrapper(
        std::move(circuit), 1, 0, 0, 1, 1000.0, false);
    double sets[3][2][7] = {};
    for (int s = 0; s < 3; ++s)
    {
        const float position = 0.2f + 0.35f * static_cast<float>(s);
        sweptNetwork(&position, sets[s][0], sets[s][1]);
    }

    long fades = 0;
    {
        Watch watch;
        for (int n = 0; n < 20000; ++n)
        {
            // Samples 0, 700 and 1400 publish sets 0, 1 and 2, and sample 2100 starts over with
            // set 0.
            if (n % 700 == 0)
            {
                auto& f = wrapper.getFilter();
                const int s = (n / 700) % 3;
                for (int i = 0; i <= 6; ++i)
                {
                    f.analogNumerator[i] = sets[s][0][i];
                    f.analogDenominator[i] = sets[s][1][i];
                }
                wrapper.queueCoefficientUpdate();
            }
            // Counts the starts of fades. If none ever began, the zero allocation count would say
            // nothing about changing coefficients.
            const bool wasFading = wrapper.isFading();
            wrapper.processSample(0.001 * (n % 13));
            if (!wasFading && wrapper.isFading())
                ++fades;
            if (n == 10000)
                wrapper.setSampleRate(48000.0f);
            if (n == 15000)
                wrapper.reset();
        }
        EXPECT_EQ(allocations.load(), 0);
    }
    EXPECT_GT(fades, 0);
}

TEST(AudioPath, SmoothedFilterAllocatesNothingWhileGliding)
{
    auto circuit = std::make_unique<CircuitTest::ProgrammableCircuit<4, 2>>(
        48000.0f, [](const float* p, double* num, double* den) {
            // The denominator is (s + a)^2 (s + b)^2 multiplied out, so the poles are double ones
            // at -a and -b, and num[0] = den[0] makes the gain 1 at s = 0.
            const double a = 1000.0 + 5000.0 * p[0], b = 200.0 + 900.0 * p[1];
            den[0] = a * b * a * b;
            den[1] = 2 * a * b * (a + b);
            den[2] = a * a + 4 * a * b + b * b;
            den[3] = 2 * (a + b);
            den[4] = 1.0;
            num[0] = den[0];
        });
    PyrixLib::FilterParameterChangeSmoother<double, CircuitTest::ProgrammableCircuit<4, 2>> smoother(std::move(circuit),
                                                                                                     0.001f, 0.01f);
    Watch watch;
    for (int n = 0; n < 5000; ++n)
    {
        // The targets swap every 1000 samples: 0.9 and 0.2 at n = 0, 2000 and 4000, 0.1 and 0.8 at
        // 1000 and 3000.
        if (n % 1000 == 0)
        {
            smoother.setTargetParameter(0, (n / 1000) % 2 ? 0.1f : 0.9f);
            smoother.setTargetParameter(1, (n / 1000) % 2 ? 0.8f : 0.2f);
        }
        smoother.processSample(0.5);
    }
    EXPECT_EQ(allocations.load(), 0);
}
