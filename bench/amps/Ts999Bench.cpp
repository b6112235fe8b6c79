#include "AmpBenchSupport.h"

#include "amps/ts999/TS999.h"

using PyrixLib::TS999;

// 48 kHz at the pedal's own rate (no oversampling).
static void BM_Ts999Playing(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{1, 0.5f}}, static_cast<int>(state.range(0)), 48000.0, 1);
}
BENCHMARK(BM_Ts999Playing)->Arg(64)->Arg(512);

// Full drive, asymmetric diodes.
static void BM_Ts999PlayingDriven(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{1, 1.0f}, {4, 1.0f}}, static_cast<int>(state.range(0)),
                         48000.0, 1);
}
BENCHMARK(BM_Ts999PlayingDriven)->Arg(64)->Arg(512);

// The pedal with its settings applied and the clipper's tables for them in
// place (a drive change is otherwise solved by Newton until they take over).
static AmpModelFactory settledPedal(std::vector<std::pair<int, float>> settings)
{
    return [settings](float rate) -> std::unique_ptr<PyrixLib::AudioProcessorLite<double>> {
        auto pedal = std::make_unique<TS999>(rate);
        for (const auto& [index, value] : settings)
            pedal->setParameter(index, value);
        pedal->completeTables();
        return pedal;
    };
}

// As the amp simulator runs it: at four times 48 kHz.
static void BM_Ts999At4x(benchmark::State& state)
{
    runAmpModelBenchmark(state, settledPedal({{1, 0.6f}}), {}, static_cast<int>(state.range(0)), 48000.0, 4);
}
BENCHMARK(BM_Ts999At4x)->Arg(64)->Arg(128)->Arg(512);

// The worst case: white noise at 0 dBFS with drive, tone and level at their
// maximum, at four times 44.1 and 96 kHz.
static void BM_Ts999At4xWorstCase(benchmark::State& state)
{
    runAmpModelBenchmark(state, settledPedal({{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}), {}, 128,
                         static_cast<double>(state.range(0)), 4, true);
}
BENCHMARK(BM_Ts999At4xWorstCase)->Arg(44100)->Arg(96000);

static void BM_Ts999Construction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<TS999>, 48000.0f);
}
BENCHMARK(BM_Ts999Construction)->Unit(benchmark::kMicrosecond);

// The first quarter second after a drive change, before the clipper's new
// tables take over: the clipper solves every sample by Newton's method. A
// fresh pedal per iteration (construction not timed) with its drive set and
// its tables left to the worker.
static void BM_Ts999At4xAfterDriveChange(benchmark::State& state)
{
    constexpr double kHostRate = 48000.0;
    constexpr int kOversampling = 4;
    constexpr double rate = kHostRate * kOversampling;
    const int block = 128 * kOversampling;
    const int blocks = static_cast<int>(0.25 * rate) / block;
    std::vector<double> signal = PyrixTest::pluckedSignal(rate, blocks * block, 0.5);
    std::vector<double> out(static_cast<size_t>(block), 0.0);
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pedal = std::make_unique<TS999>(static_cast<float>(rate));
        pedal->setParameter(TS999::kDrive, 0.6f);
        state.ResumeTiming();
        const double start = threadCpuSeconds();
        for (int b = 0; b < blocks; ++b)
        {
            pedal->processMono(signal.data() + b * block, out.data(), block);
            benchmark::DoNotOptimize(out.data());
        }
        cpuSeconds += threadCpuSeconds() - start;
        state.PauseTiming();
        pedal.reset();
        state.ResumeTiming();
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * blocks * block / rate;
    state.counters["core%"] = benchmark::Counter(audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0);
    state.SetLabel("48000 Hz x4, block 128, Newton in the clipper");
}
BENCHMARK(BM_Ts999At4xAfterDriveChange)->Unit(benchmark::kMillisecond);
