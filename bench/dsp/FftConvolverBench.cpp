// FFT convolver cost per host block: one call of `block` samples with a
// convolver partitioned at that block size, for responses of 2048 and 4096
// samples (the lengths of the cabinet responses).

#include "dsp/convolution/FFTConvolver.h"

#include "tests/support/ConvolutionReference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using PyrixTest::randomSignal;

void BM_FFTConvolverBlock(benchmark::State& state)
{
    const auto irLength = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<int32_t>(state.range(1));

    auto ir = randomSignal(static_cast<size_t>(irLength), 1);
    for (int32_t i = 0; i < irLength; ++i)
        ir[static_cast<size_t>(i)] *= std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(irLength));

    Pyrix::FFTConvolver<float, 1> convolver(ir.data(), irLength, block, 0.0f);
    // several blocks of input so the benchmark cycles through the history ring
    const auto input = randomSignal(static_cast<size_t>(block) * 64, 2);
    std::vector<float> output(static_cast<size_t>(block));
    size_t offset = 0;

    for (auto _ : state)
    {
        convolver.process(input.data() + offset, output.data(), block);
        offset = (offset + static_cast<size_t>(block)) % input.size();
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
} // namespace

BENCHMARK(BM_FFTConvolverBlock)->ArgNames({"ir", "block"})->ArgsProduct({{2048, 4096}, {64, 128, 512}});
