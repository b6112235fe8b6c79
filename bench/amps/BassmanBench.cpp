#include <memory>

#include "amps/bassman/Bassman.h"
#include "bench/amps/AmpBenchSupport.h"

namespace
{
std::unique_ptr<PyrixLib::AudioProcessorLite<double>> createBassman(float rate)
{
    return std::make_unique<PyrixLib::Bassman>(rate);
}
} // namespace

// The whole model at 48 kHz with 4x oversampling (192 kHz inside), mono.
static void BM_BassmanPlaying(benchmark::State& state)
{
    runAmpModelBenchmark(state, createBassman, {}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BassmanPlaying)->Arg(64)->Arg(512);

// Construction with settling, at the rate the product builds it.
static void BM_BassmanConstruction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createBassman, 192000.0f);
}
BENCHMARK(BM_BassmanConstruction)->Unit(benchmark::kMillisecond);
