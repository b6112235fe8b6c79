// The tube stages of the two-channel high-gain model over chunks of 128
// samples at 48 kHz x 4, each through its sample function one sample at a
// time (":sample") and through runStage, which takes the stage's block loop
// where it has one (":block"). Each stage is driven by the plucked signal at
// about the peak its input reaches in the model's lead chain at the default
// controls (so the triodes draw grid current on the peaks).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "amps/uberschall/UberschallComponents.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/CathodyneStage.h"
#include "circuit/stages/FullyBypassedCathodeTriodeStage.h"
#include "circuit/stages/HalfBypassedCathodeTriodeStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/PentodeTables.h"
#include "tests/amps/support/PluckedSignal.h"

using namespace PyrixLib;

namespace
{
constexpr double kRate = 192000.0;
// Sizes the stack buffers, so it has to stay a compile-time constant; it is also the step through
// the drive signal and the number of samples counted per iteration.
constexpr int kChunk = kRecoveringChunk;

enum class Path
{
    sample,
    block
};

// Times one stage on a looped drive signal. The caller builds the stage, so construction stays
// outside the timed loop, and its state carries over from chunk to chunk, also where the signal
// wraps. The signal must hold at least one whole chunk, since the first copy comes before any
// bounds check.
template <class Stage>
void runTubeStageBenchmark(benchmark::State& state, Stage& stage, double peak, Path path)
{
    const std::vector<double> signal = PyrixTest::pluckedSignal(kRate, static_cast<int>(2.0 * kRate), peak);
    // Rounds down to whole chunks: 384000 samples in chunks of 128 give exactly 3000, while 384100
    // would also give 384000 and leave the last 100 unused.
    const int length = static_cast<int>(signal.size()) / kChunk * kChunk;
    double work[kChunk];
    int position = 0;
    for (auto _ : state)
    {
        // Both paths overwrite work with their output, so it is refilled from the signal each
        // time; otherwise a stage would be driven by its own output instead of the intended peak.
        // The copy is timed in both paths alike.
        for (int i = 0; i < kChunk; ++i)
            work[i] = signal[static_cast<size_t>(position + i)];
        if (path == Path::block)
            runStage(stage, work, kChunk);
        else
            for (int i = 0; i < kChunk; ++i)
                work[i] = stage.processSample(work[i]);
        // Makes the compiler treat the results as used, so the processing can't be dropped as dead
        // code.
        benchmark::DoNotOptimize(work);
        benchmark::ClobberMemory();
        position += kChunk;
        // Wraps as soon as a full chunk no longer fits: with length 384000 the last chunk starts
        // at 383872, and the next position, 384000, goes back to 0.
        if (position + kChunk > length)
            position = 0;
    }
    // Counts samples at the 192 kHz rate, so 19.2 million items per second means 100 times real
    // time for that stage.
    state.SetItemsProcessed(state.iterations() * kChunk);
}

namespace components = UberschallComponents;

void BM_InputTriode(benchmark::State& state, Path path)
{
    FullyBypassedCathodeTriodeStage stage(&kTriodeKoren, components::inputTriode(), kRate);
    runTubeStageBenchmark(state, stage, 0.5, path);
}

// The input stage processes nothing here; it is built only because the parameters of the second
// triode depend on its output impedance.
void BM_LeadTriode2(benchmark::State& state, Path path)
{
    FullyBypassedCathodeTriodeStage input(&kTriodeKoren, components::inputTriode(), kRate);
    FullyBypassedCathodeTriodeStage stage(&kTriodeKoren, components::leadTriode2(input.getOutputImpedance()), kRate);
    runTubeStageBenchmark(state, stage, 1.6, path);
}

// Output impedances are passed down the chain, input to second to third triode, so the stages must
// be built in this order. Only the third one is timed.
void BM_LeadTriode3HalfBypassed(benchmark::State& state, Path path)
{
    FullyBypassedCathodeTriodeStage input(&kTriodeKoren, components::inputTriode(), kRate);
    FullyBypassedCathodeTriodeStage lead2(&kTriodeKoren, components::leadTriode2(input.getOutputImpedance()), kRate);
    HalfBypassedCathodeTriodeStage stage(&kTriodeKoren, components::leadTriode3(lead2.getOutputImpedance()), kRate);
    runTubeStageBenchmark(state, stage, 25.0, path);
}

void BM_LeadCathodeFollower(benchmark::State& state, Path path)
{
    CathodeFollowerUnbypassedCathodeInputStage stage(&kTriodeKoren, components::leadCathodeFollower(), kRate, true);
    runTubeStageBenchmark(state, stage, 190.0, path);
}

void BM_Cathodyne(benchmark::State& state, Path path)
{
    CathodyneStage stage(&kTriodeKoren, components::phaseInverter(), 1, kRate);
    runTubeStageBenchmark(state, stage, 8.0, path);
}

void BM_PushPullPowerStage(benchmark::State& state, Path path)
{
    ParametricPushPullPentodeCoupledStages stage(components::powerTubes(), 1, -45.0, -1.06, kRate, false);
    // The tables must be in place before the stage is primed or run. If they are refused, the
    // benchmark reports an error and returns before the timed loop, so no figure appears for a
    // stage without them.
    if (!PentodeTables::forAmp(PentodeTableAmp::uberschall).install(stage))
    {
        state.SkipWithError("a pentode table was refused");
        return;
    }
    stage.primeOutputFiltersAtRest();
    runTubeStageBenchmark(state, stage, 62.0, path);
}
} // namespace

// Each stage is registered once per path under a common name, so a filter on BM_InputTriode runs
// both variants for comparison.
BENCHMARK_CAPTURE(BM_InputTriode, sample, Path::sample);
BENCHMARK_CAPTURE(BM_InputTriode, block, Path::block);
BENCHMARK_CAPTURE(BM_LeadTriode2, sample, Path::sample);
BENCHMARK_CAPTURE(BM_LeadTriode2, block, Path::block);
BENCHMARK_CAPTURE(BM_LeadTriode3HalfBypassed, sample, Path::sample);
BENCHMARK_CAPTURE(BM_LeadTriode3HalfBypassed, block, Path::block);
BENCHMARK_CAPTURE(BM_LeadCathodeFollower, sample, Path::sample);
BENCHMARK_CAPTURE(BM_LeadCathodeFollower, block, Path::block);
BENCHMARK_CAPTURE(BM_Cathodyne, sample, Path::sample);
BENCHMARK_CAPTURE(BM_Cathodyne, block, Path::block);
BENCHMARK_CAPTURE(BM_PushPullPowerStage, sample, Path::sample);
BENCHMARK_CAPTURE(BM_PushPullPowerStage, block, Path::block);

namespace
{
// The second and third triode of the lead chain over a chunk each, one
// after the other (":apart") or in one loop (":together",
// runStagesTogether): how much of their recursions' latency overlaps.
void BM_TwoTriodes(benchmark::State& state, bool together)
{
    FullyBypassedCathodeTriodeStage input(&kTriodeKoren, components::inputTriode(), kRate);
    FullyBypassedCathodeTriodeStage lead2(&kTriodeKoren, components::leadTriode2(input.getOutputImpedance()), kRate);
    HalfBypassedCathodeTriodeStage lead3(&kTriodeKoren, components::leadTriode3(lead2.getOutputImpedance()), kRate);
    const std::vector<double> drive2 = PyrixTest::pluckedSignal(kRate, static_cast<int>(2.0 * kRate), 1.6);
    // Same rate and sample count as drive2, because one position indexes both signals and length
    // is taken from drive2 alone.
    const std::vector<double> drive3 = PyrixTest::pluckedSignal(kRate, static_cast<int>(2.0 * kRate), 25.0);
    const int length = static_cast<int>(drive2.size()) / kChunk * kChunk;
    double a[kChunk];
    double b[kChunk];
    int position = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kChunk; ++i)
        {
            // Each stage gets its own drive signal; the third triode is not fed from the second
            // one's output. That independence is what allows the two loops to be interleaved.
            a[i] = drive2[static_cast<size_t>(position + i)];
            b[i] = drive3[static_cast<size_t>(position + i)];
        }
        if (together)
            runStagesTogether(lead2, a, kChunk, lead3, b, kChunk);
        else
        {
            runStage(lead2, a, kChunk);
            runStage(lead3, b, kChunk);
        }
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::ClobberMemory();
        position += kChunk;
        if (position + kChunk > length)
            position = 0;
    }
    // An iteration counts as 128 items although two stages each process 128 samples, so the time
    // per item is for the pair. Compare it with the sum of the two single-stage block benchmarks,
    // which use the same peaks.
    state.SetItemsProcessed(state.iterations() * kChunk);
}
} // namespace

BENCHMARK_CAPTURE(BM_TwoTriodes, apart, false);
BENCHMARK_CAPTURE(BM_TwoTriodes, together, true);
