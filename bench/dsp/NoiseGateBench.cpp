// Cost of the noise gate per sample: the gate law alone and the effect
// through its double and float entries.

#include "dsp/dynamics/Gate.h"
#include "dsp/dynamics/NoiseGate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// A signal that crosses the threshold often, so both coefficients are used.
std::vector<double> makeInput()
{
    // Loud and quiet stretches of 64 samples take turns, four of each in 512. The peaks are 0.3
    // and 0.001, while a threshold of -54, read as decibels, is about 0.002 and lies between them.
    // The block starts loud and ends quiet, so repeating it crosses the threshold at the seam too.
    std::vector<double> x(kBlock);
    for (int i = 0; i < kBlock; ++i)
        x[i] = (i / 64 % 2 == 0 ? 0.3 : 0.001) * std::sin(0.05 * i);
    return x;
}

// The bare gate without the effect around it, as the baseline for the two entries below. The gate
// keeps its state from one pass to the next.
void BM_GateBlock(benchmark::State& state)
{
    Pyrix::Gate<double> gate;
    gate.setThreshold(-54.0);
    gate.setTimes(5.0, 50.0);
    const std::vector<double> in = makeInput();
    std::vector<double> out(kBlock);
    for (auto _ : state)
    {
        gate.processBlock(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_GateBlock);

// Parameters are applied once before the loop, so the timing covers only the block call.
void BM_NoiseGateDoubleEntry(benchmark::State& state)
{
    Pyrix::NoiseGate gate("Noise Gate", 44100.0f);
    gate.setBlockSize(kBlock);
    gate.applyAllParameters();
    const std::vector<double> in = makeInput();
    std::vector<double> out(kBlock);
    for (auto _ : state)
    {
        gate.processMono(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_NoiseGateDoubleEntry);

// Differs from the double run only in the element type of the buffers, which selects the float
// overload of processMono.
void BM_NoiseGateFloatEntry(benchmark::State& state)
{
    Pyrix::NoiseGate gate("Noise Gate", 44100.0f);
    gate.setBlockSize(kBlock);
    gate.applyAllParameters();
    const std::vector<double> x = makeInput();
    // The input is narrowed to float here, outside the timed loop, so any conversion that shows in
    // the result is the effect's own.
    std::vector<float> in(x.begin(), x.end()), out(kBlock);
    for (auto _ : state)
    {
        gate.processMono(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_NoiseGateFloatEntry);
} // namespace
