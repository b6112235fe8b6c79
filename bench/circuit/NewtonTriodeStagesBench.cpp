// Running cost of the per-sample Newton triode stages on their own, at the
// 4x rate of a 48 kHz session: the JCM800's input stage (the Plexi's and the
// Super Reverb's are the same stage) and the Bassman's shared-cathode pair.
// Each processes a plucked two-note signal, once at playing level and once
// driven hard; the counter gives the Newton iterations per sample.

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/NewtonSharedCathodeTriodePair.h"
#include "tests/circuit/support/ShippedComponentValues.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace PyrixLib;

namespace
{
constexpr double kRate = 192000.0;
constexpr int kBlock = 2048;

// Two decaying partials an octave and a fifth apart, peak amplitude volts.
std::vector<double> pluckedSignal(double amplitude)
{
    std::vector<double> x(kBlock);
    const double twoPi = 6.283185307179586;
    for (int n = 0; n < kBlock; ++n)
    {
        const double t = n / kRate;
        x[n] =
            amplitude * std::exp(-t * 30.0) * (0.7 * std::sin(twoPi * 196.0 * t) + 0.3 * std::sin(twoPi * 587.3 * t));
    }
    return x;
}

template <class Stage>
void runStage(benchmark::State& state, Stage& stage, double amplitude)
{
    const std::vector<double> x = pluckedSignal(amplitude);
    // Half a second of silence first: the stage settles to its operating point.
    for (int n = 0; n < static_cast<int>(kRate / 2.0); ++n)
        stage.processSample(0.0);
    const int64_t iterationsBefore = stage.getIterationCount();
    int64_t samples = 0;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double v : x)
            sum += stage.processSample(v);
        benchmark::DoNotOptimize(sum);
        samples += kBlock;
    }
    state.counters["iterations/sample"] =
        static_cast<double>(stage.getIterationCount() - iterationsBefore) / static_cast<double>(samples);
    state.SetItemsProcessed(samples);
}

void BM_NewtonBypassedStage(benchmark::State& state)
{
    NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, CircuitTest::jcm800InputStage(), kRate);
    runStage(state, stage, state.range(0) / 10.0);
}
// Peak input 0.5 V (playing) and 20 V (driven far into grid current).
BENCHMARK(BM_NewtonBypassedStage)->Arg(5)->Arg(200);

void BM_NewtonSharedCathodePair(benchmark::State& state)
{
    NewtonSharedCathodeTriodePair stage(&kTriodePyrix, CircuitTest::bassmanInputPair(), kRate);
    runStage(state, stage, state.range(0) / 10.0);
}
BENCHMARK(BM_NewtonSharedCathodePair)->Arg(5)->Arg(200);

} // namespace
