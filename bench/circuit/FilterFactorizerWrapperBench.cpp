#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/ParametricIIRFilter.h"

namespace
{
// An order-6 tone-stack-like network: three pole pairs and three zero pairs
// whose frequencies follow one pot, like a tone control sweeping its band.
class SweptNetwork : public PyrixLib::ParametricIIRFilter<double, 6, 1, PyrixLib::TDFII, 0>
{
public:
    explicit SweptNetwork(float rate) : PyrixLib::ParametricIIRFilter<double, 6, 1, PyrixLib::TDFII, 0>(rate)
    {
        onParameterChanged(0, parameters[0]);
        computeAnalogCoefficients();
    }

    void computeAnalogCoefficients() override
    {
        const double sweep = 0.3 + 2.0 * parameters[0];
        const double poleFrequencies[3] = {600.0 * sweep, 5000.0, 30000.0 / sweep};
        const double zeroFrequencies[3] = {200.0, 3000.0 * sweep, 50000.0};
        multiplyPairs(poleFrequencies, 0.6, analogDenominator);
        multiplyPairs(zeroFrequencies, 0.9, analogNumerator);
        updateDigitalCoefficients();
    }

private:
    // prod (s^2 + w/q s + w^2) / w^2, ascending powers of s.
    static void multiplyPairs(const double* frequencies, double q, double* out)
    {
        double p[7] = {1.0, 0, 0, 0, 0, 0, 0};
        for (int pair = 0; pair < 3; ++pair)
        {
            const double w = frequencies[pair];
            const double c0 = 1.0, c1 = 1.0 / (w * q), c2 = 1.0 / (w * w);
            double next[7] = {};
            for (int k = 0; k <= 2 * pair; ++k)
            {
                next[k] += p[k] * c0;
                next[k + 1] += p[k] * c1;
                next[k + 2] += p[k] * c2;
            }
            for (int k = 0; k < 7; ++k)
                p[k] = next[k];
        }
        for (int k = 0; k < 7; ++k)
            out[k] = p[k];
    }
};

using Wrapper = PyrixLib::FilterFactorizerWrapper<double, SweptNetwork, 6>;

// An order-N RC-like network: N real poles and N - 1 real zeros spread over
// the audio band, as the amps' interstage and power-amp networks have, so it
// factorises into N first-order sections. With pairs > 0 the first 2 * pairs
// poles are complex pairs instead (second-order sections among the
// first-order ones).
template <int N>
class RealPoleNetwork : public PyrixLib::ParametricIIRFilter<double, N, 1, PyrixLib::TDFII, 0>
{
public:
    RealPoleNetwork(float rate, int pairs)
        : PyrixLib::ParametricIIRFilter<double, N, 1, PyrixLib::TDFII, 0>(rate), complexPairs(pairs)
    {
        computeAnalogCoefficients();
    }

    void computeAnalogCoefficients() override
    {
        double den[N + 1] = {1.0};
        double num[N + 1] = {1.0};
        int order = 0;
        for (int k = 0; k < complexPairs; ++k, order += 2)
            multiplyQuadratic(den, order, 1000.0 * (k + 1), 0.7);
        for (int k = order; k < N; ++k)
            multiplyLinear(den, k, 30.0 * std::pow(3.1, k));
        for (int k = 0; k < N - 1; ++k)
            multiplyLinear(num, k, 50.0 * std::pow(2.9, k));
        for (int k = 0; k <= N; ++k)
        {
            this->analogDenominator[k] = den[k];
            this->analogNumerator[k] = num[k];
        }
        this->updateDigitalCoefficients();
    }

private:
    // p *= (1 + s / w), p of degree `degree`.
    static void multiplyLinear(double* p, int degree, double w)
    {
        for (int k = degree + 1; k >= 1; --k)
            p[k] += p[k - 1] / w;
    }

    // p *= (1 + s / (w q) + s^2 / w^2).
    static void multiplyQuadratic(double* p, int degree, double w, double q)
    {
        for (int k = degree + 2; k >= 0; --k)
        {
            double v = p[k];
            if (k >= 1)
                v += p[k - 1] / (w * q);
            if (k >= 2)
                v += p[k - 2] / (w * w);
            p[k] = v;
        }
    }

    int complexPairs;
};

std::unique_ptr<Wrapper> makeWrapper()
{
    return std::make_unique<Wrapper>(std::make_unique<SweptNetwork>(44100.0f), 1, 0, 0, 1, 1000.0, false);
}

std::vector<double> testSignal(int n)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 0.5 * std::sin(0.013 * i) + 0.25 * std::sin(0.31 * i);
    return v;
}

constexpr int kBlock = 256;

void BM_FactorisedOrder6Steady(benchmark::State& state)
{
    auto wrapper = makeWrapper();
    const auto in = testSignal(kBlock);
    std::vector<double> out(kBlock);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
            out[i] = wrapper->processSample(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_FactorisedOrder6Steady);

// A control that keeps sweeping far, so a cross-fade is always running; the
// refactorisation at the start of each fade is part of the cost.
void BM_FactorisedOrder6Fading(benchmark::State& state)
{
    auto wrapper = makeWrapper();
    const auto in = testSignal(kBlock);
    std::vector<double> out(kBlock);
    float position = 0.0f;
    long fades = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            if (!wrapper->isFading())
            {
                position = position < 0.5f ? 1.0f : 0.0f;
                wrapper->setParameter(0, position);
                ++fades;
            }
            out[i] = wrapper->processSample(in[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["fades"] = static_cast<double>(fades);
}
BENCHMARK(BM_FactorisedOrder6Fading);

// One control change: coefficients, publication and the refactorisation on
// the next sample (no fade: the pot moves only a little).
void BM_FactorisedOrder6Refactorisation(benchmark::State& state)
{
    auto wrapper = makeWrapper();
    float position = 0.5f;
    for (auto _ : state)
    {
        position = position < 0.5f ? 0.5001f : 0.4999f;
        wrapper->setParameter(0, position);
        benchmark::DoNotOptimize(wrapper->processSample(0.1));
    }
}
BENCHMARK(BM_FactorisedOrder6Refactorisation);

// A steady cascade over blocks of 128 samples, in place, as the amps run
// their chains: N first-order sections (pairs 0) or a mix (pairs > 0).
template <int N>
void BM_FactorisedSteadyBlock(benchmark::State& state)
{
    constexpr int kChunk = 128;
    const int pairs = static_cast<int>(state.range(0));
    PyrixLib::FilterFactorizerWrapper<double, RealPoleNetwork<N>, N> wrapper(
        std::make_unique<RealPoleNetwork<N>>(192000.0f, pairs), 1, 0, 0, 1, 1000.0, false);
    const auto in = testSignal(kChunk);
    std::vector<double> buffer(kChunk);
    for (auto _ : state)
    {
        buffer = in;
        wrapper.processBlock(buffer.data(), buffer.data(), kChunk);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
    state.counters["sections"] = wrapper.getActiveSectionCount();
}
BENCHMARK_TEMPLATE(BM_FactorisedSteadyBlock, 5)->Arg(0);
BENCHMARK_TEMPLATE(BM_FactorisedSteadyBlock, 6)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK_TEMPLATE(BM_FactorisedSteadyBlock, 7)->Arg(0)->Arg(2);

// The same network run directly as one order-6 transposed direct form.
void BM_DirectFormOrder6(benchmark::State& state)
{
    SweptNetwork filter(44100.0f);
    const auto in = testSignal(kBlock);
    std::vector<double> out(kBlock);
    for (auto _ : state)
    {
        filter.processBlock(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_DirectFormOrder6);
} // namespace
