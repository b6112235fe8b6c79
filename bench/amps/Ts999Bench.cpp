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
