#include "AmpBenchSupport.h"

#include "amps/superreverb/SuperReverb.h"

using PyrixLib::SuperReverb;

// 48 kHz host rate, 4x oversampling (192 kHz inside), as the product runs it.
static void BM_SuperReverbPlaying(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<SuperReverb>, {}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_SuperReverbPlaying)->Arg(64)->Arg(512);

// Loud: gain and volume up, so the Newton stages work harder.
static void BM_SuperReverbPlayingDriven(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<SuperReverb>, {{2, 1.0f}, {8, 1.0f}}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_SuperReverbPlayingDriven)->Arg(64)->Arg(512);

// Construction with settling at the rate the product builds it (192 kHz).
static void BM_SuperReverbConstruction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<SuperReverb>);
}
BENCHMARK(BM_SuperReverbConstruction)->Unit(benchmark::kMillisecond);
