// The load time of a fresh instance as a host sees it: construction on the
// product's defaults, the stereo layout and prepareToPlay at 48 kHz with
// blocks of 512, until the first block may run. Wall-clock time: the amp
// circuits and the cabinet responses are built on several threads. The first
// instance of the process (the shared tables and the cabinet pack built on
// first use) and a further one; the budget is one second.

#include "app/VDKSonavelXQAudioApplication.h"
#include "bench/support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct Runtime
{
    // Never the real home: the processor installs its factory banks.
    Runtime() { PyrixBench::useTemporaryHome(); }
    juce::ScopedJuceInitialiser_GUI juce;
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

void BM_FreshInstanceReady(benchmark::State& state)
{
    runtime();
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    for (auto _ : state)
    {
        auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        processor->setBusesLayout(layout);
        processor->setRateAndBufferSizeDetails(rate, block);
        processor->prepareToPlay(rate, block);
        benchmark::DoNotOptimize(processor.get());
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_FreshInstanceReady)
    ->Name("BM_FreshInstanceReady/first")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshInstanceReady)
    ->Name("BM_FreshInstanceReady/further")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
