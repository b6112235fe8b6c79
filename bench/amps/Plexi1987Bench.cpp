// The Plexi 1987 model as the product runs it: 48 kHz host rate, 4x
// oversampling, mono, on either channel; and its construction with settling.

#include <benchmark/benchmark.h>

#include <memory>

#include "AmpBenchSupport.h"
#include "amps/plexi1987/Plexi1987.h"

using PyrixLib::Plexi1987;

namespace
{
void BM_Plexi1987Normal(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<Plexi1987>, {}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Plexi1987Normal)->Arg(64)->Arg(512);

void BM_Plexi1987Bright(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<Plexi1987>, {{Plexi1987::kChannel, 1.0f}},
                         static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Plexi1987Bright)->Arg(64)->Arg(512);

void BM_Plexi1987Construction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<Plexi1987>, static_cast<float>(state.range(0)));
}
BENCHMARK(BM_Plexi1987Construction)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);
} // namespace
