#pragma once

// Shared driver of the amp model benchmarks. A model's benchmark file is
//
//   static void BM_BassmanPlaying(benchmark::State& state)
//   {
//       runAmpModelBenchmark(state, createAmpModel<Bassman>, {}, 128);
//   }
//   BENCHMARK(BM_BassmanPlaying);

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "circuit/AudioProcessorLite.h"
#include "tests/amps/support/PluckedSignal.h"

// CPU time of the calling thread, as the benchmark library measures it.
inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

using AmpModelFactory = std::function<std::unique_ptr<PyrixLib::AudioProcessorLite<double>>(float)>;

// The factory of a model built from its sample rate alone.
template <class Model>
std::unique_ptr<PyrixLib::AudioProcessorLite<double>> createAmpModel(float rate)
{
    return std::make_unique<Model>(rate);
}

// Runs a model the way the product does: constructed at hostRate * oversampling, fed one host block of
// hostBlock * oversampling samples per iteration of a plucked-guitar signal (peaking at -6 dBFS, two
// seconds, looped); reports the counter "core%" (percent of one core for real time at the host rate).
// With whiteNoise, the signal is two seconds of uniform white noise at 0 dBFS
// instead (the hardest case for a model's iterative solves). beforeBlock, if
// given, is called with the model before each block (as host automation
// would move a control).
inline void runAmpModelBenchmark(benchmark::State& state, const AmpModelFactory& create,
                                 const std::vector<std::pair<int, float>>& setup, int hostBlock,
                                 double hostRate = 48000.0, int oversampling = 4, bool whiteNoise = false,
                                 const std::function<void(PyrixLib::AudioProcessorLite<double>&)>& beforeBlock = {})
{
    const double rate = hostRate * oversampling;
    const int block = hostBlock * oversampling;
    auto model = create(static_cast<float>(rate));
    for (const auto& [index, value] : setup)
        model->setParameter(index, value);
    std::vector<double> signal = PyrixTest::pluckedSignal(rate, static_cast<int>(2.0 * rate), 0.5);
    if (whiteNoise)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        for (double& v : signal)
            v = uniform(random);
    }
    const int length = static_cast<int>(signal.size()) / block * block;
    std::vector<double> out(static_cast<size_t>(block), 0.0);
    int pos = 0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock(*model);
        model->processMono(signal.data() + pos, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        pos += block;
        if (pos + block > length)
            pos = 0;
    }
    // CPU time per second of audio at the host rate, in percent. (A rate
    // counter with kInvert gives the same number, but prints it in seconds.)
    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    const double audioSeconds = static_cast<double>(state.iterations()) * hostBlock / hostRate;
    state.counters["core%"] = benchmark::Counter(audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0);
    state.SetLabel(std::to_string(static_cast<int>(hostRate)) + " Hz x" + std::to_string(oversampling) + ", block " +
                   std::to_string(hostBlock));
}

// Times construction (with settling) of a model at the given rate; destruction is not timed.
inline void runAmpConstructionBenchmark(benchmark::State& state, const AmpModelFactory& create, float rate = 192000.0f)
{
    for (auto _ : state)
    {
        auto model = create(rate);
        benchmark::DoNotOptimize(model.get());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
