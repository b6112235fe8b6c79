#include <memory>

#include "amps/jcm800/Jcm800.h"
#include "bench/amps/AmpBenchSupport.h"

namespace
{
std::unique_ptr<PyrixLib::AudioProcessorLite<double>> createJcm800(float rate)
{
    return std::make_unique<PyrixLib::Jcm800>(rate);
}
} // namespace

// The whole model at 48 kHz with 4x oversampling (192 kHz inside), mono, on
// the default path (first stage solved per sample).
static void BM_Jcm800Playing(benchmark::State& state)
{
    runAmpModelBenchmark(state, createJcm800, {}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Jcm800Playing)->Arg(64)->Arg(512);

// Construction with settling, at the rate the product builds it.
static void BM_Jcm800Construction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createJcm800, 192000.0f);
}
BENCHMARK(BM_Jcm800Construction)->Unit(benchmark::kMillisecond);

// "Mode" 0: the path without the Newton-solved first stage.
static void BM_Jcm800PlayingDirect(benchmark::State& state)
{
    runAmpModelBenchmark(state, createJcm800, {{1, 0.0f}}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Jcm800PlayingDirect)->Arg(64)->Arg(512);
