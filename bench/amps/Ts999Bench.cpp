#include "AmpBenchSupport.h"

#include "amps/ts999/TS999.h"
#include "amps/ts999/TS999ClipperColumn.h"
#include "amps/ts999/TS999DiodeClipper.h"
#include "amps/ts999/TS999Tables.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <cmath>
#include <vector>

using PyrixLib::TS999;

// 48 kHz at the pedal's own rate (no oversampling).
static void BM_Ts999Playing(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{1, 0.5f}}, static_cast<int>(state.range(0)), 48000.0, 1);
}
BENCHMARK(BM_Ts999Playing)->Arg(64)->Arg(512);

// Full drive, asymmetric diodes.
static void BM_Ts999PlayingDriven(benchmark::State& state)
{
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{1, 1.0f}, {4, 1.0f}}, static_cast<int>(state.range(0)),
                         48000.0, 1);
}
BENCHMARK(BM_Ts999PlayingDriven)->Arg(64)->Arg(512);

// The pedal with its settings applied.
static AmpModelFactory settledPedal(std::vector<std::pair<int, float>> settings)
{
    return [settings](float rate) -> std::unique_ptr<PyrixLib::AudioProcessorLite<double>> {
        auto pedal = std::make_unique<TS999>(rate);
        for (const auto& [index, value] : settings)
            pedal->setParameter(index, value);
        return pedal;
    };
}

// As the amp simulator runs it: at four times 48 kHz.
static void BM_Ts999At4x(benchmark::State& state)
{
    runAmpModelBenchmark(state, settledPedal({{1, 0.6f}}), {}, static_cast<int>(state.range(0)), 48000.0, 4);
}
BENCHMARK(BM_Ts999At4x)->Arg(64)->Arg(128)->Arg(512);

// The worst case: white noise at 0 dBFS with drive, tone and level at their
// maximum, at four times 44.1 and 96 kHz.
static void BM_Ts999At4xWorstCase(benchmark::State& state)
{
    runAmpModelBenchmark(state, settledPedal({{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}), {}, 128,
                         static_cast<double>(state.range(0)), 4, true);
}
BENCHMARK(BM_Ts999At4xWorstCase)->Arg(44100)->Arg(96000);

static void BM_Ts999Construction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<TS999>, 48000.0f);
}
BENCHMARK(BM_Ts999Construction)->Unit(benchmark::kMicrosecond);

// The drive held (argument 0) against the drive swept from 0 to 1 and back
// twice a second, a new value every block as host automation sends it
// (argument 1): at four times 48 kHz, block 128. A moving drive builds no
// table: each new value blends the pedal's column of the clipper's table
// once (BM_Ts999ClipperColumnFill), which is what the two differ by.
static void BM_Ts999At4xDrive(benchmark::State& state)
{
    constexpr int kBlocksPerSweep = static_cast<int>(0.5 * 48000.0) / 128;
    const bool swept = state.range(0) != 0;
    int block = 0;
    auto sweep = [&](PyrixLib::AudioProcessorLite<double>& pedal) {
        const int phase = block++ % kBlocksPerSweep;
        const float x = 2.0f * static_cast<float>(phase) / static_cast<float>(kBlocksPerSweep);
        pedal.setParameter(TS999::kDrive, x <= 1.0f ? x : 2.0f - x);
    };
    runAmpModelBenchmark(state, createAmpModel<TS999>, {{TS999::kDrive, 0.6f}}, 128, 48000.0, 4, false,
                         swept ? std::function<void(PyrixLib::AudioProcessorLite<double>&)>(sweep) : nullptr);
    state.SetLabel(swept ? "drive swept, 48000 Hz x4, block 128" : "drive still, 48000 Hz x4, block 128");
}
BENCHMARK(BM_Ts999At4xDrive)->Arg(0)->Arg(1);

// Building the pedal's shared tables for one rate: what the first pedal at a
// rate pays (later ones share them).
static void BM_Ts999Tables(benchmark::State& state)
{
    for (auto _ : state)
    {
        PyrixLib::TS999Tables tables(static_cast<double>(state.range(0)));
        benchmark::DoNotOptimize(&tables);
    }
}
BENCHMARK(BM_Ts999Tables)->Arg(176400)->Arg(192000)->Unit(benchmark::kMillisecond);

// The clipper alone, as the pedal runs it at four times 48 kHz with the
// drive at 0.6: a 440 Hz sine of 0.5 V through it, a block of 512 samples.
static void BM_Ts999ClipperAt4x(benchmark::State& state)
{
    constexpr double rate = 4 * 48000.0;
    PyrixLib::TS999DiodeClipper clipper(&PyrixLib::kShockleyAntiparallelDiodes, TS999::feedbackResistanceFor(0.6f),
                                        TS999::kGroundLegResistance, TS999::kGroundLegCapacitance,
                                        TS999::kFeedbackCapacitance, rate);
    std::vector<double> in(512), out(512);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5 * std::sin(2.0 * 3.14159265358979323846 * 440.0 * static_cast<double>(i) / rate);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = clipper.processSample(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_Ts999ClipperAt4x);

// Filling a pedal's column of the clipper's table for one drive: what every
// change of drive or diode pair costs the audio thread.
static void BM_Ts999ClipperColumnFill(benchmark::State& state)
{
    const auto tables = PyrixLib::TS999Tables::forRate(4 * 48000.0);
    const double gf = PyrixLib::TS999DiodeClipper::feedbackConductanceFor(
        TS999::kFeedbackCapacitance, PyrixLib::TS999DiodeClipper::stepRateFor(4 * 48000.0));
    PyrixLib::TS999ClipperTable::Cells cells;
    tables->getClipper(false).cellsFor(gf + 1.0 / TS999::feedbackResistanceFor(0.6f), cells);
    PyrixLib::TS999ClipperColumn column;
    for (auto _ : state)
    {
        column.fill(cells, 1.5);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Ts999ClipperColumnFill)->Unit(benchmark::kMicrosecond);

// The clipper's step chain alone: each look-up's argument is the one before
// it answered (plus a small input), as in the clipper, at four times 48 kHz
// with the drive at 0.6. Its time per item is the latency a clipper step
// cannot go below (the pedal takes four steps a sample), against which the
// whole pedal's time per sample is judged.
static void BM_Ts999ClipperStepChain(benchmark::State& state)
{
    const auto tables = PyrixLib::TS999Tables::forRate(4 * 48000.0);
    const double gf = PyrixLib::TS999DiodeClipper::feedbackConductanceFor(
        TS999::kFeedbackCapacitance, PyrixLib::TS999DiodeClipper::stepRateFor(4 * 48000.0));
    PyrixLib::TS999ClipperTable::Cells cells;
    tables->getClipper(false).cellsFor(gf + 1.0 / TS999::feedbackResistanceFor(0.6f), cells);
    PyrixLib::TS999ClipperColumn column;
    column.fill(cells, 0.5);
    const PyrixLib::TS999ClipperColumn::Cells steps = column.getCells();
    std::vector<double> w(2048);
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = 0.3 * std::sin(0.01 * static_cast<double>(i));
    double s = 0.1;
    for (auto _ : state)
    {
        for (double wi : w)
        {
            double g, next;
            if (!steps.evaluate(s, wi, g, next))
                next = 0.1;
            s = next;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.size()));
}
BENCHMARK(BM_Ts999ClipperStepChain);
