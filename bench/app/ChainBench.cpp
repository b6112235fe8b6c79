// The whole chain as a host runs it: 48 kHz, stereo in and out, host blocks
// of 64, 128 and 512 samples, with the default program and with every stage
// switched on (gate, stomps, delay and reverb after the amplifier, overdrive,
// amplifier, cabinets), on the stereo road. "core%" is the share of one core
// that real-time playing takes. And the construction of a processor: the
// first of the process (one-time set-up included) and a further one.

#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "support/AppTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

namespace
{
constexpr double rate = 48000.0;

juce::ScopedJuceInitialiser_GUI& juceRuntime()
{
    static juce::ScopedJuceInitialiser_GUI runtime;
    return runtime;
}

void BM_Chain(benchmark::State& state)
{
    juceRuntime();
    const int block = static_cast<int>(state.range(0));
    const bool everything = state.range(1) != 0;
    VDKSonavelXQAudioApplication processor;
    processor.setRateAndBufferSizeDetails(rate, block);
    processor.prepareToPlay(rate, block);
    processor.setProgramMetadata(MetadataKeys::routing, Pyrix::Variant(MetadataKeys::routingStereo));
    if (everything)
        AppTest::switchEverythingOn(processor);

    juce::AudioBuffer<float> input(2, block);
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> sample(-0.3f, 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            input.setSample(c, i, sample(generator));
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    // Settle the crossfades and filters first.
    for (int i = 0; i < 200; ++i)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
    }
    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * block / rate;
    state.counters["core%"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Construction(benchmark::State& state)
{
    juceRuntime();
    for (auto _ : state)
    {
        auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
        benchmark::DoNotOptimize(processor.get());
    }
}
} // namespace

// The first construction of the process runs before any other benchmark.
BENCHMARK(BM_Construction)->Name("BM_Construction/first")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Construction)->Name("BM_Construction/further")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chain)->ArgNames({"block", "everything"})->ArgsProduct({{64, 128, 512}, {0, 1}});
