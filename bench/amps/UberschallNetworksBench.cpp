// Cost of one coefficient recomputation of each network of the two-channel
// high-gain model (pot laws, the coefficient polynomials and the digital
// update), as every control change pays it; and, for the wrapped ones, the
// wrapper's change check and publication. The last benchmark is the least
// work a run-time expansion of the clean tone stack's determinants would
// need (two LU factorisations of its 13-node admittance matrix at each of
// the seven points that fix a degree-6 polynomial), for comparison with the
// generated polynomials.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "amps/uberschall/UberschallInterstage12Clean.h"
#include "amps/uberschall/UberschallInterstage12Lead.h"
#include "amps/uberschall/UberschallLinearizedPowerAmpClean.h"
#include "amps/uberschall/UberschallLinearizedPowerAmpLead.h"
#include "amps/uberschall/UberschallTonestackClean.h"
#include "amps/uberschall/UberschallTonestackLead.h"
#include "circuit/AmpModelSupport.h"

using namespace PyrixLib;

namespace
{
constexpr float kRate = 192000.0f;

// Alternates the parameter between two positions so that every iteration
// really recomputes.
template <class F>
void recompute(benchmark::State& state, F& filter, int parameter)
{
    float value = 0.3f;
    for (auto _ : state)
    {
        filter.setParameter(parameter, value, true);
        benchmark::DoNotOptimize(filter.analogDenominator);
        value = value == 0.3f ? 0.7f : 0.3f;
    }
}
} // namespace

static void BM_UberschallTonestackClean(benchmark::State& state)
{
    UberschallTonestackClean filter(kRate);
    filter.sourceResistance = 46391.75;
    recompute(state, filter, 1);
}
BENCHMARK(BM_UberschallTonestackClean);

static void BM_UberschallInterstage12Clean(benchmark::State& state)
{
    UberschallInterstage12Clean filter(kRate);
    filter.sourceResistance = 46391.75;
    recompute(state, filter, 1);
}
BENCHMARK(BM_UberschallInterstage12Clean);

static void BM_UberschallInterstage12Lead(benchmark::State& state)
{
    UberschallInterstage12Lead filter(kRate);
    filter.sourceResistance = 46391.75;
    recompute(state, filter, 0);
}
BENCHMARK(BM_UberschallInterstage12Lead);

static void BM_UberschallTonestackLead(benchmark::State& state)
{
    UberschallTonestackLead filter(kRate, 1680.37);
    recompute(state, filter, 2);
}
BENCHMARK(BM_UberschallTonestackLead);

static void BM_UberschallLinearizedPowerAmpClean(benchmark::State& state)
{
    UberschallLinearizedPowerAmpClean filter(kRate);
    filter.sourceResistance = 70000.0;
    recompute(state, filter, 0);
}
BENCHMARK(BM_UberschallLinearizedPowerAmpClean);

static void BM_UberschallLinearizedPowerAmpLead(benchmark::State& state)
{
    UberschallLinearizedPowerAmpLead filter(kRate);
    filter.sourceResistance = 70000.0;
    recompute(state, filter, 0);
}
BENCHMARK(BM_UberschallLinearizedPowerAmpLead);

// Through the wrapper, as the model applies "Clean Treble".
static void BM_UberschallTonestackCleanWrapped(benchmark::State& state)
{
    auto filter = std::make_unique<UberschallTonestackClean>(kRate);
    filter->sourceResistance = 46391.75;
    filter->computeAnalogCoefficients();
    const auto wrapper = wrapFactorisedNetwork<6>(std::move(filter));
    float value = 0.3f;
    for (auto _ : state)
    {
        wrapper->setParameter(1, value);
        value = value == 0.3f ? 0.7f : 0.3f;
    }
}
BENCHMARK(BM_UberschallTonestackCleanWrapped);

static void BM_UberschallTonestackCleanRuntimeLowerBound(benchmark::State& state)
{
    constexpr int n = 13;
    double matrix[n][n];
    for (auto _ : state)
    {
        double product = 1.0;
        for (int point = 0; point < 2 * 7; ++point)
        {
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c)
                    matrix[r][c] = (r == c) ? 4.0 + point : 1.0 / (1.0 + r + c);
            for (int k = 0; k < n; ++k)
            {
                const double inverse = 1.0 / matrix[k][k];
                product *= matrix[k][k];
                for (int r = k + 1; r < n; ++r)
                {
                    const double f = matrix[r][k] * inverse;
                    for (int c = k + 1; c < n; ++c)
                        matrix[r][c] -= f * matrix[k][c];
                }
            }
        }
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_UberschallTonestackCleanRuntimeLowerBound);
