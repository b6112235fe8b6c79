// One cabinet channel's convolution per host block: the levels configure
// chooses against fixed plans (the head alone; one level of 4 B or 8 B
// partitions; two levels of 4 B and 16 B), for responses of the built-in
// cabinets' lengths (2229: the microphone grid at 48 kHz; 3072) and of user
// files (4800, 20000). "worst_call_us" is the longest single call of the
// run: a level's work is spread over its period, so it stays near the mean.

#include "dsp/convolution/NonUniformConvolver.h"

#include "tests/support/ConvolutionReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using PyrixTest::randomSignal;

std::vector<int32_t> plan(int64_t which, int32_t length, int32_t block)
{
    switch (which)
    {
        case 0:
            return Pyrix::NonUniformConvolver<float, 1>::choosePartitions(length, block);
        case 1:
            return {};
        case 2:
            return {4 * block};
        case 3:
            return {8 * block};
        default:
            return {4 * block, 16 * block};
    }
}

void BM_NonUniformConvolverBlock(benchmark::State& state)
{
    const auto length = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<int32_t>(state.range(1));
    auto ir = randomSignal(static_cast<size_t>(length), 1);
    for (int32_t i = 0; i < length; ++i)
        ir[static_cast<size_t>(i)] *= std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(length));
    Pyrix::NonUniformConvolver<float, 1> convolver;
    const auto partitions = plan(state.range(2), length, block);
    convolver.configureLevels(ir.data(), length, block, 0.0f, partitions);
    const auto input = randomSignal(static_cast<size_t>(block) * 64, 2);
    std::vector<float> output(static_cast<size_t>(block));
    size_t offset = 0;
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        convolver.process(input.data() + offset, output.data(), block);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
        offset = (offset + static_cast<size_t>(block)) % input.size();
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["levels"] = convolver.getLevelCount();
    state.counters["first_level"] = convolver.getTailBlockSize();
    state.counters["model_cost"] = Pyrix::NonUniformConvolver<float, 1>::estimatedCost(length, block, partitions);
    state.counters["worst_call_us"] = 1e6 * worst;
}
} // namespace

// plan: 0 chosen, 1 head alone, 2 one level of 4 B, 3 one level of 8 B,
// 4 two levels of 4 B and 16 B.
BENCHMARK(BM_NonUniformConvolverBlock)
    ->ArgNames({"ir", "block", "plan"})
    ->ArgsProduct({{2229, 3072, 4800, 20000}, {64, 128, 512}, {0, 1, 2, 3, 4}});
