// Cost of the matched second-order sections as the amplifier frames run them:
// a cascade of peaking sections over a block, reported per sample.

#include "core/VicanekFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Sections sit 230 Hz apart, from 230 Hz up to 1840 Hz for eight of them. The gain factor cycles
// through five steps: k = 0 gives 10^-0.3, about 0.5, k = 2 gives 1 and k = 4 gives 10^0.3, about
// 2. Neighbouring sections therefore have different coefficients.
std::vector<Pyrix::VicanekFilter<double>> makeCascade(int sections)
{
    std::vector<Pyrix::VicanekFilter<double>> filters;
    for (int k = 0; k < sections; ++k)
        filters.emplace_back(Pyrix::VicanekFilter<double>::peak, 100.0f * static_cast<float>(k + 1) * 2.3f, 1.4f,
                             std::pow(10.0f, 0.15f * static_cast<float>((k % 5) - 2)), 44100.0f);
    return filters;
}

void BM_VicanekCascade(benchmark::State& state)
{
    const int sections = static_cast<int>(state.range(0));
    const int block = 512;
    std::vector<Pyrix::VicanekFilter<double>> filters = makeCascade(sections);
    std::vector<double> buffer(block);
    for (int i = 0; i < block; ++i)
        buffer[i] = std::sin(0.01 * i) * 0.5;
    for (auto _ : state)
    {
        Pyrix::processVicanekCascade(filters, buffer.data(), buffer.data(), block);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    // Samples are counted once however many sections they pass, so the figure is for the whole
    // cascade; divide by the section count for the cost of one section.
    state.SetItemsProcessed(state.iterations() * block);
    // The inverted rate is elapsed time divided by samples: 1000 blocks in 1 ms would be 0.001 /
    // 512000, about 2 ns per sample.
    state.counters["s/sample"] = benchmark::Counter(static_cast<double>(state.iterations() * block),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VicanekCascade)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

// The cost of one section called a sample at a time, without the block loop.
void BM_VicanekPerSampleCall(benchmark::State& state)
{
    Pyrix::VicanekFilter<double> filter(Pyrix::VicanekFilter<double>::lowPass, 8000.0f, 0.70710677f, 1.0f, 44100.0f);
    double x = 0.25;
    for (auto _ : state)
    {
        // Each result is the next input, so a call has to wait for the one before it and the
        // compiler cannot merge them. The small constant keeps feeding the loop.
        x = filter.processSample(x) + 1e-3;
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VicanekPerSampleCall);

// A single float section through the block call. Items are samples here as well, but the sample
// type and filter shape differ from the per-sample run.
void BM_VicanekFloatBlock(benchmark::State& state)
{
    const int block = 512;
    Pyrix::VicanekFilter<float> filter(Pyrix::VicanekFilter<float>::highPass, 10.0f, 0.70710677f, 1.0f, 44100.0f);
    std::vector<float> buffer(block, 0.1f);
    for (auto _ : state)
    {
        filter.processBlock(buffer.data(), buffer.data(), block);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_VicanekFloatBlock);
} // namespace
