// The amp simulator as the application runs it: inside the polyphase IIR
// oversampler at factor 4, 48 kHz host rate, one simulator on the mono road;
// each model in turn with the pedal bypassed and on, host blocks of 64 and
// 512 samples, and each pair of neighbouring models crossfading. The counter "core%" is the CPU time per second of audio in
// percent of one core.

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "dsp/resampling/PolyphaseIIROversamplerWrapper.h"
#include "simulators/amp/AmpSimulator.h"
#include "tests/amps/support/PluckedSignal.h"

namespace
{
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

const char* const kModelNames[] = {"Uberschall lead", "JCM800", "Plexi 1987", "Super Reverb", "Bassman", "SVT"};

// One amp simulator inside the chain's 4x oversampler at 48 kHz, as the
// product runs it.
struct OversampledSimulator
{
    static Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> chainStages()
    {
        Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> stages(16);
        stages.add({0.01, 0.0, 8});
        stages.add({0.025, 0.0, 4});
        stages.add({0.05, 0.0, 2});
        return stages;
    }

    OversampledSimulator(float hostRate, int block) : oversampler(chainStages(), 44100.0f)
    {
        oversampler.addProcessor(sim);
        oversampler.setOversamplingFactor(4);
        oversampler.setSampleRate(hostRate);
        oversampler.setBlockSize(block);
    }

    Pyrix::PolyphaseIIROversamplerWrapper<double, 1> oversampler;
    AmpSimulator* sim = new AmpSimulator(44100.0f);
};

// The share of one core the timed blocks took, as the counter "core%".
void countCore(benchmark::State& state, double cpuSeconds, int block, float hostRate)
{
    const double audioSeconds = static_cast<double>(state.iterations()) * block / hostRate;
    state.counters["core%"] = benchmark::Counter(audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0);
}

void BM_AmpSimulatorOversampled(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const bool pedal = state.range(1) != 0;
    const int block = static_cast<int>(state.range(2));
    constexpr float hostRate = 48000.0f;

    OversampledSimulator chain(hostRate, block);
    auto& oversampler = chain.oversampler;
    AmpSimulator* sim = chain.sim;
    sim->setParameter(AmpSimulator::ampModel, (static_cast<float>(model) + 0.5f) / 6.0f);
    sim->setParameter(AmpSimulator::odStatus, pedal ? 1.0f : 0.0f);
    sim->setParameter(AmpSimulator::od1Drive, 0.5f);

    const std::vector<double> signal = PyrixTest::pluckedSignal(hostRate, static_cast<int>(2 * hostRate), 0.5);
    const int length = static_cast<int>(signal.size()) / block * block;
    std::vector<double> out(static_cast<size_t>(block));
    int pos = 0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        oversampler.processMono(signal.data() + pos, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        pos += block;
        if (pos + block > length)
            pos = 0;
    }
    countCore(state, threadCpuSeconds() - cpuStart, block, hostRate);
    state.SetLabel(std::string(kModelNames[model]) + (pedal ? ", pedal on" : ", pedal off") + ", 48 kHz x4, block " +
                   std::to_string(block));
}
BENCHMARK(BM_AmpSimulatorOversampled)
    ->ArgNames({"model", "pedal", "block"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}, {64, 512}});

// The cost of a model change: "Amp Model" alternates between the model and
// the next one every 30 ms (as soon as each crossfade has ended), so every
// block renders two models and every crossfade starts with a reset of the
// incoming model. Compare with the model's steady cost above.
void BM_AmpSimulatorCrossfading(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    constexpr int block = 512;
    constexpr float hostRate = 48000.0f;

    OversampledSimulator chain(hostRate, block);
    auto& oversampler = chain.oversampler;
    AmpSimulator* sim = chain.sim;
    auto valueOf = [](int k) { return (static_cast<float>(k % 6) + 0.5f) / 6.0f; };
    sim->setParameter(AmpSimulator::ampModel, valueOf(model));

    const std::vector<double> signal = PyrixTest::pluckedSignal(hostRate, static_cast<int>(2 * hostRate), 0.5);
    const int length = static_cast<int>(signal.size()) / block * block;
    std::vector<double> out(static_cast<size_t>(block));
    const int blocksPerFade = static_cast<int>(0.030 * hostRate) / block + 1;
    int pos = 0;
    long blocks = 0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        if (blocks % blocksPerFade == 0)
            sim->setParameter(AmpSimulator::ampModel, valueOf(model + static_cast<int>(blocks / blocksPerFade % 2)));
        oversampler.processMono(signal.data() + pos, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ++blocks;
        pos += block;
        if (pos + block > length)
            pos = 0;
    }
    countCore(state, threadCpuSeconds() - cpuStart, block, hostRate);
    state.SetLabel(std::string(kModelNames[model]) + " and " + kModelNames[(model + 1) % 6] +
                   " crossfading, 48 kHz x4, block 512");
}
BENCHMARK(BM_AmpSimulatorCrossfading)->ArgName("model")->DenseRange(0, 5);
} // namespace
