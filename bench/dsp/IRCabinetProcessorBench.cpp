// Cost of one cabinet channel per host block (resonance blend, delay,
// convolution, band-limiting filters) for user-file responses of 4096 and
// 20000 samples, and of loading a 20000-frame response recorded at 48000 Hz
// for 44100 Hz processing (resampling only; the loading thread's work).

#include "dsp/convolution/IRCabinetProcessor.h"
#include "dsp/resampling/Resampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// A fixed seed gives the same samples on every run with the same standard library, so timings of
// different runs can be compared.
std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

// The arguments are the response length and the host block size. Construction, loading the
// response and setting the mix all happen before the loop, so only processMono is timed. Each pass
// is given the same noise block.
void BM_IRCabinetProcessorBlock(benchmark::State& state)
{
    const auto irLength = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<int32_t>(state.range(1));
    Pyrix::IRCabinetProcessor<float, 1> processor(44100.0f);
    processor.setBlockSize(block);
    auto ir = noise(static_cast<size_t>(irLength), 1);
    processor.setImpulseResponse(ir.data(), irLength);
    processor.setResonanceMix(0.5f);
    const auto input = noise(static_cast<size_t>(block), 2);
    std::vector<float> output(static_cast<size_t>(block));
    for (auto _ : state)
    {
        processor.processMono(input.data(), output.data(), block);
        benchmark::DoNotOptimize(output.data());
    }
    // Items are samples, not blocks, so the rates of the 64, 128 and 512 sample runs compare
    // directly.
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_IRCabinetProcessorBlock)
    ->Args({4096, 64})
    ->Args({4096, 128})
    ->Args({4096, 512})
    ->Args({20000, 128})
    ->Args({20000, 512});

void BM_ResampleResponse(benchmark::State& state)
{
    const auto frames = static_cast<int>(state.range(0));
    const auto input = noise(static_cast<size_t>(frames), 3);
    // The cast drops any fraction of a frame and the extra one makes room for it: 20000 frames *
    // 0.91875 = 18375, so the buffer holds 18376.
    const int outLength = static_cast<int>(frames * (44100.0 / 48000.0)) + 1;
    std::vector<float> output(static_cast<size_t>(outLength));
    for (auto _ : state)
    {
        // Built anew on every pass, so the time includes the resampler's own set-up as well as the
        // conversion, and no state carries over from the previous pass.
        const Pyrix::Resampler resampler(48000.0, 44100.0, frames);
        benchmark::DoNotOptimize(resampler.oneshot(input.data(), frames, output.data(), outLength));
    }
}
BENCHMARK(BM_ResampleResponse)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace
