// Cold start of the amplifier stage as the application loads it: two amp
// simulators (twelve models with their tube tables and settling, two pedals)
// built at 44100 Hz and given the oversampled rate of 48 kHz x4, measured
// once in a fresh process (this executable runs nothing else), so tables
// that are built on first use count. Wall-clock time: each simulator builds
// its six models on threads of their own.

#include <benchmark/benchmark.h>

#include <memory>

#include "simulators/amp/AmpSimulator.h"

namespace
{
void BM_AmpSimulatorColdStartTwoSimulators(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto left = std::make_unique<AmpSimulator>(44100.0f);
        auto right = std::make_unique<AmpSimulator>(44100.0f);
        left->setSampleRate(192000.0f);
        right->setSampleRate(192000.0f);
        benchmark::DoNotOptimize(left.get());
        benchmark::DoNotOptimize(right.get());
        state.PauseTiming();
        left.reset();
        right.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AmpSimulatorColdStartTwoSimulators)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same once the process has built its shared tables (a second plug-in
// instance): the cost of the models themselves.
void BM_AmpSimulatorWarmStartTwoSimulators(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto left = std::make_unique<AmpSimulator>(44100.0f);
        auto right = std::make_unique<AmpSimulator>(44100.0f);
        left->setSampleRate(192000.0f);
        right->setSampleRate(192000.0f);
        benchmark::DoNotOptimize(left.get());
        benchmark::DoNotOptimize(right.get());
        state.PauseTiming();
        left.reset();
        right.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AmpSimulatorWarmStartTwoSimulators)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
