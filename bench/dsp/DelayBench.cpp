// Cost of the delay per sample: the bare line and the ping-pong effect in its
// three forms, over host-sized blocks.

#include "dsp/delay/DelayLine.h"
#include "dsp/delay/PingPongDelayEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// One block of a sine with peak 0.5 at 0.01 radians per sample. The phase ends at 5.11, short of a
// full cycle (about 6.28), so when the block is repeated the input jumps from about -0.46 back to
// 0.
std::vector<double> makeInput()
{
    std::vector<double> x(kBlock);
    for (int i = 0; i < kBlock; ++i)
        x[i] = 0.5 * std::sin(0.01 * i);
    return x;
}

void BM_DelayLineProcess(benchmark::State& state)
{
    // Built once outside the timed loop, so the line keeps its contents between iterations and the
    // figure covers running it, not setting it up.
    Pyrix::DelayLine<double> line(500.0f, 44100.0f);
    const std::vector<double> in = makeInput();
    std::vector<double> out(kBlock);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
            out[i] = line.process(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_DelayLineProcess);

void BM_PingPongMonoToStereo(benchmark::State& state)
{
    // The same constructor arguments are used in all three effect benchmarks, so their figures
    // differ by entry point and input, not by settings. The block size is set before the first
    // call and matches the length passed to it.
    Pyrix::PingPongDelayEffect<double> delay("Ping Pong Delay", 0.01, 1000.0, 44100.0f);
    delay.setBlockSize(kBlock);
    const std::vector<double> in = makeInput();
    std::vector<double> l(kBlock), r(kBlock);
    for (auto _ : state)
    {
        delay.processMonoToStereo(in.data(), l.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PingPongMonoToStereo);

void BM_PingPongStereo(benchmark::State& state)
{
    Pyrix::PingPongDelayEffect<double> delay("Ping Pong Delay", 0.01, 1000.0, 44100.0f);
    delay.setBlockSize(kBlock);
    const std::vector<double> in = makeInput();
    std::vector<double> l(kBlock), r(kBlock);
    for (auto _ : state)
    {
        delay.processStereo(in.data(), in.data(), l.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    // Counts sample frames, not channel samples: 512 per iteration although two channels are
    // processed, which keeps the figure comparable with the mono-input form.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PingPongStereo);

void BM_PingPongMonoFloatEntry(benchmark::State& state)
{
    Pyrix::PingPongDelayEffect<double> delay("Ping Pong Delay", 0.01, 1000.0, 44100.0f);
    delay.setBlockSize(kBlock);
    // Float buffers go into an effect instantiated for double, so this times the float entry. The
    // input is a constant 0.25 instead of the sine.
    std::vector<float> in(kBlock, 0.25f), out(kBlock);
    for (auto _ : state)
    {
        delay.processMono(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PingPongMonoFloatEntry);
} // namespace
