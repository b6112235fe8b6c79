#include "AmpBenchSupport.h"

#include "amps/ts999/TS999.h"

using PyrixLib::TS999;

// 48 kHz at the pedal's own rate (no oversampling).
static void BM_Ts999Playing(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{1, 0.5f}}, static_cast<int>(state.range(0)), 48000.0,
                         1);
}
BENCHMARK(BM_Ts999Playing)->Arg(64)->Arg(512);

// Full drive, asymmetric diodes.
static void BM_Ts999PlayingDriven(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{1, 1.0f}, {4, 1.0f}}, static_cast<int>(state.range(0)),
                         48000.0, 1);
}
BENCHMARK(BM_Ts999PlayingDriven)->Arg(64)->Arg(512);

static void BM_Ts999Construction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<TS999>, 48000.0f);
}
BENCHMARK(BM_Ts999Construction)->Unit(benchmark::kMicrosecond);
