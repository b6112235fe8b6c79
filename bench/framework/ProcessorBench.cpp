/*
 * Measures processMono of the processor base class around a trivial renderer, in its active state
 * and in bypass with tail, and two buffer helpers on their own. The renderer does one
 * multiplication per sample, so the base class's own handling weighs heavily in the result.
 * Processors and buffers are set up before each timed loop, and the results are handed to
 * DoNotOptimize so that the work is not discarded.
 */
#include "framework/AudioProcessor.h"
#include "framework/BufferUtilities.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
class Gain : public Pyrix::AudioProcessor
{
public:
    Gain() : AudioProcessor(1, 1, 48000.0f) {}
    void renderMono(const float* in, float* out, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = 0.5f * in[i];
    }
};

void BM_ProcessMonoActive(benchmark::State& state)
{
    Gain p;
    std::vector<float> buffer(static_cast<std::size_t>(state.range(0)), 0.25f);
    for (auto _ : state)
    {
        p.processMono(buffer.data(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_ProcessMonoActive)->Arg(64)->Arg(512);

void BM_ProcessMonoTail(benchmark::State& state)
{
    Gain p;
    // The transition is configured before the state is switched, with a very large length so that
    // the run stays in the tail instead of reaching Bypassed.
    p.setTransition(1.0e6f, Pyrix::ProcessingState::Bypassed, true);
    p.setProcessingState(Pyrix::ProcessingState::BypassWithTail);
    std::vector<float> buffer(static_cast<std::size_t>(state.range(0)), 0.25f);
    for (auto _ : state)
    {
        p.processMono(buffer.data(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_ProcessMonoTail)->Arg(512);

// The buffer holds only finite values, so this is the cost of the check when there is nothing to
// clear.
void BM_ClearNonFiniteSamples(benchmark::State& state)
{
    std::vector<float> buffer(512, 0.1f);
    for (auto _ : state)
        benchmark::DoNotOptimize(Pyrix::clearNonFiniteSamples(buffer.data(), 512));
}
BENCHMARK(BM_ClearNonFiniteSamples);

// The output is a separate buffer, so both inputs stay the same on every pass.
void BM_MixBuffers(benchmark::State& state)
{
    std::vector<float> x(512, 0.1f), y(512, 0.2f), out(512);
    for (auto _ : state)
    {
        Pyrix::mixBuffers(0.3f, 0.7f, x.data(), y.data(), out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBuffers);
}
