// The memory a further plug-in instance takes, as a host with several
// instances sees it: 48 kHz, stereo, blocks of 512, every stage switched on
// and played for two seconds, so that every buffer has been written. A first
// instance is built and played before, so what the process sets up once
// (the shared tables, the cabinet responses, the JUCE runtime) is not
// counted. "resident_MB" is the growth of the resident set, "heap_MB" the
// growth of the allocator's memory in use (mallinfo2: small and mapped
// blocks). Then the same for the stages that hold most of it, one of each,
// at the same rate and block size.

#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "app/chain/SignalChain.h"
#include "support/AppTestSupport.h"

#include "bench/support/ResidentMemory.h"
#include "bench/support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

using PyrixBench::residentMegabytes;

double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Growth of the resident set and of the heap while make() runs; what it
// makes stays alive until the counters are set.
template <typename Make>
void measure(benchmark::State& state, Make&& make)
{
    double resident = 0.0, heap = 0.0;
    for (auto _ : state)
    {
        malloc_trim(0);
        const double residentBefore = residentMegabytes();
        const double heapBefore = heapMegabytes();
        auto kept = make();
        resident = residentMegabytes() - residentBefore;
        heap = heapMegabytes() - heapBefore;
        benchmark::DoNotOptimize(kept.get());
    }
    state.counters["resident_MB"] = resident;
    state.counters["heap_MB"] = heap;
}

std::unique_ptr<VDKSonavelXQAudioApplication> playedInstance()
{
    auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
    processor->setRateAndBufferSizeDetails(rate, block);
    processor->prepareToPlay(rate, block);
    processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant(MetadataKeys::routingStereo));
    AppTest::switchEverythingOn(*processor);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    const auto x = AppTest::noise(block, 0.3f, 1);
    for (int i = 0; i < static_cast<int>(2.0 * rate / block); ++i)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, x.data(), block);
        processor->processBlock(buffer, midi);
    }
    return processor;
}

std::unique_ptr<VDKSonavelXQAudioApplication>& firstInstance()
{
    static std::unique_ptr<VDKSonavelXQAudioApplication> first = playedInstance();
    return first;
}

void BM_FurtherInstance(benchmark::State& state)
{
    firstInstance();
    measure(state, [] { return playedInstance(); });
}

// One stage at the chain's rate and block size, played for two seconds of
// stereo noise.
template <typename Stage>
std::unique_ptr<Stage> played(std::unique_ptr<Stage> stage)
{
    stage->setSampleRate(static_cast<float>(rate));
    stage->setBlockSize(block);
    std::vector<float> left = AppTest::noise(block, 0.3f, 2), right = AppTest::noise(block, 0.3f, 3);
    for (int i = 0; i < static_cast<int>(2.0 * rate / block); ++i)
        stage->processStereoBlock(left.data(), right.data(), left.data(), right.data(), block);
    return stage;
}

void BM_OneDelay(benchmark::State& state)
{
    firstInstance();
    measure(state, [] {
        auto delay = std::make_unique<SignalChain::Delay>("Ping Pong Delay", 0.01, 1000.0, 44100.0f);
        // The chain's "Delay Time" range.
        delay->setParameterRange(1, Pyrix::ParameterRange(1.0f, 2000.0f, Pyrix::ParameterRange::Linear, true, true));
        return played(std::move(delay));
    });
}

void BM_OneReverb(benchmark::State& state)
{
    firstInstance();
    measure(state, [] { return played(std::make_unique<Pyrix::LongPlateReverb>("Long Plate Reverb", 44100.0f)); });
}

void BM_CabinetSimulator(benchmark::State& state)
{
    firstInstance();
    measure(state, [] { return played(std::make_unique<CabSimulatorStage>(44100.0f)); });
}

struct Environment
{
    Environment()
    {
        // Never the real home: the processor reads and writes its settings.
        PyrixBench::useTemporaryHome();
    }
    juce::ScopedJuceInitialiser_GUI runtime;
};
} // namespace

BENCHMARK(BM_FurtherInstance)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDelay)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneReverb)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetSimulator)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Environment environment;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
