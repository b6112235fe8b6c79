// The two-channel high-gain model as the product runs it: 48 kHz host rate,
// 4x oversampling, host blocks of 64 and 512 samples, each channel; and its
// construction (tube-stage curves, filters, pentode tables installed,
// settling at rest) at 48 kHz x 4 and 44.1 kHz.

#include <memory>

#include "AmpBenchSupport.h"
#include "amps/uberschall/Uberschall.h"

using PyrixLib::Uberschall;

static void BM_UberschallClean(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<Uberschall>, {{1, 0.0f}}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_UberschallClean)->Arg(64)->Arg(512);

static void BM_UberschallLead(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<Uberschall>, {{1, 1.0f}}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_UberschallLead)->Arg(64)->Arg(512);

static void BM_UberschallConstruction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<Uberschall>, static_cast<float>(state.range(0)));
}
BENCHMARK(BM_UberschallConstruction)->Arg(192000)->Arg(44100)->Unit(benchmark::kMillisecond);
