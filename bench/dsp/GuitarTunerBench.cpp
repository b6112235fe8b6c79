// Tuner cost per 512-sample block: the window copy on every block and one
// pitch analysis (two FFTs of 8192 points) every 1024 samples.

#include "dsp/tuner/GuitarTuner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void BM_GuitarTunerBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Pyrix::GuitarTuner tuner("Guitar Tuner", 44100.0f);
    tuner.setBlockSize(block);
    tuner.setParameter(Pyrix::GuitarTuner::statusParameter, 1.0f);
    std::vector<double> x(static_cast<std::size_t>(block) * 64), y(static_cast<std::size_t>(block));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin(2.0 * 3.141592653589793 * 110.0 * static_cast<double>(i) / 44100.0);
    std::size_t offset = 0;
    for (auto _ : state)
    {
        tuner.processMono(x.data() + offset, y.data(), block);
        offset = (offset + static_cast<std::size_t>(block)) % x.size();
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
} // namespace

BENCHMARK(BM_GuitarTunerBlock)->Arg(64)->Arg(512);
