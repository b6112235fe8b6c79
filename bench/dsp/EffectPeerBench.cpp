// The effect stages in the form that bench/effects/compare_peers.sh sets
// beside their open-source peers: 48 kHz, a guitar-like signal, host blocks of
// 64, 128 and 512 samples, and the cost reported as "pct_of_core" (CPU time
// per second of audio, in % of one core, the figure the peers' offline host
// prints).
//
//   BM_PeerPlateReverb  the plate reverb, stereo in and out, default settings
//                       (whose "Time" is the longest);
//   BM_PeerTuner        the tuner, active, one channel, read 30 times a
//                       second as a tuner view does (the pitch detection
//                       runs on the reading thread, for the newest window);
//   BM_PeerTunerEveryWindow the same, read after every analysis window (a
//                       detection every 1024 samples: the most a reader can
//                       cause);
//   BM_PeerCabinet      two cabinet channels (stereo) with a 2048-sample
//                       response each;
//   BM_PeerCabinetMatched one cabinet channel with a 1000-sample response:
//                       the work the peer does in its offline host (one
//                       channel; its default response of 1000 samples, the
//                       only one it plays there, since the host refuses the
//                       worker that would load another).

#include "dsp/tuner/GuitarTuner.h"
#include "dsp/convolution/IRCabinetDualChannelProcessor.h"
#include "dsp/convolution/IRCabinetProcessor.h"
#include "dsp/reverb/LongPlateReverb.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Four seconds of plucked notes (six decaying harmonics each, a new note
// every half second), looped by the benchmarks.
std::vector<double> guitarSignal(unsigned seed)
{
    static const double fundamentals[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 98.0, 123.47};
    const int n = static_cast<int>(4 * rate);
    const int every = static_cast<int>(0.5 * rate);
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    std::uint32_t state = seed;
    for (int start = 0, note = 0; start < n; start += every, ++note)
    {
        const double f0 = fundamentals[(note + seed) % 8];
        for (int i = start; i < n; ++i)
        {
            const double t = static_cast<double>(i - start) / rate;
            double v = 0.0;
            for (int h = 1; h <= 6; ++h)
                v += std::exp(-t * (2.0 + 1.5 * h)) / h * std::sin(2.0 * pi * f0 * h * t);
            if (i - start < 200)
            {
                state = state * 1664525u + 1013904223u;
                v += 0.3 * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
            }
            x[static_cast<std::size_t>(i)] += 0.3 * v;
        }
    }
    return x;
}

void reportCost(benchmark::State& state, int block)
{
    const double audioSeconds = static_cast<double>(state.iterations()) * block / rate;
    // CPU seconds / audio seconds x 100.
    state.counters["pct_of_core"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * block);
}

void BM_PeerPlateReverb(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Pyrix::LongPlateReverb reverb("Reverb", static_cast<float>(rate));
    reverb.setBlockSize(block);
    const auto xl = guitarSignal(1);
    const auto xr = guitarSignal(2);
    std::vector<double> yl(static_cast<std::size_t>(block)), yr(static_cast<std::size_t>(block));
    const std::size_t loop = xl.size() / static_cast<std::size_t>(block) * static_cast<std::size_t>(block);
    std::size_t at = 0;
    for (auto _ : state)
    {
        reverb.processStereo(xl.data() + at, xr.data() + at, yl.data(), yr.data(), block);
        at = (at + static_cast<std::size_t>(block)) % loop;
        benchmark::DoNotOptimize(yl.data());
        benchmark::DoNotOptimize(yr.data());
        benchmark::ClobberMemory();
    }
    reportCost(state, block);
}

// The tuner read every readEvery samples (rounded to whole blocks), the
// reading's cost counted with the block's.
void runTuner(benchmark::State& state, int readEvery)
{
    const int block = static_cast<int>(state.range(0));
    Pyrix::GuitarTuner tuner("Guitar Tuner", static_cast<float>(rate));
    tuner.setBlockSize(block);
    tuner.setParameter(Pyrix::GuitarTuner::statusParameter, 1.0f);
    const auto x = guitarSignal(3);
    std::vector<double> y(static_cast<std::size_t>(block));
    const std::size_t loop = x.size() / static_cast<std::size_t>(block) * static_cast<std::size_t>(block);
    std::size_t at = 0;
    int sinceReading = 0;
    Pyrix::TunerReading reading;
    for (auto _ : state)
    {
        tuner.processMono(x.data() + at, y.data(), block);
        at = (at + static_cast<std::size_t>(block)) % loop;
        sinceReading += block;
        if (sinceReading >= readEvery)
        {
            sinceReading -= readEvery;
            tuner.getReading(reading);
            benchmark::DoNotOptimize(reading.frequency);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    reportCost(state, block);
}

void BM_PeerTuner(benchmark::State& state)
{
    runTuner(state, static_cast<int>(rate / 30.0));
}

void BM_PeerTunerEveryWindow(benchmark::State& state)
{
    runTuner(state, 1024);
}

std::vector<float> cabinetResponse(int irLength)
{
    std::vector<float> ir(static_cast<std::size_t>(irLength));
    std::uint32_t s = 9;
    double lp = 0.0;
    for (int i = 0; i < irLength; ++i)
    {
        s = s * 1664525u + 1013904223u;
        lp += 0.3 * (static_cast<double>(s >> 8) / 16777216.0 - 0.5 - lp);
        ir[static_cast<std::size_t>(i)] = static_cast<float>(lp * std::exp(-i / 400.0));
    }
    ir[0] += 0.5f;
    return ir;
}

void BM_PeerCabinet(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Pyrix::IRCabinetDualChannelProcessor<float, 1> cabinet;
    cabinet.setSampleRate(static_cast<float>(rate));
    cabinet.setBlockSize(block);
    const auto ir = cabinetResponse(2048);
    cabinet.setImpulseResponse(ir.data(), static_cast<std::int32_t>(ir.size()));
    cabinet.setBalance(0.5f);
    const auto l = guitarSignal(4);
    const auto r = guitarSignal(5);
    const std::vector<float> xl(l.begin(), l.end()), xr(r.begin(), r.end());
    std::vector<float> yl(static_cast<std::size_t>(block)), yr(static_cast<std::size_t>(block));
    const std::size_t loop = xl.size() / static_cast<std::size_t>(block) * static_cast<std::size_t>(block);
    std::size_t at = 0;
    for (auto _ : state)
    {
        cabinet.processStereo(xl.data() + at, xr.data() + at, yl.data(), yr.data(), block);
        at = (at + static_cast<std::size_t>(block)) % loop;
        benchmark::DoNotOptimize(yl.data());
        benchmark::DoNotOptimize(yr.data());
        benchmark::ClobberMemory();
    }
    reportCost(state, block);
}

void BM_PeerCabinetMatched(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Pyrix::IRCabinetProcessor<float, 1> cabinet(static_cast<float>(rate));
    cabinet.setBlockSize(block);
    const auto ir = cabinetResponse(1000);
    cabinet.setImpulseResponse(ir.data(), static_cast<std::int32_t>(ir.size()));
    const auto l = guitarSignal(4);
    const std::vector<float> x(l.begin(), l.end());
    std::vector<float> y(static_cast<std::size_t>(block));
    const std::size_t loop = x.size() / static_cast<std::size_t>(block) * static_cast<std::size_t>(block);
    std::size_t at = 0;
    for (auto _ : state)
    {
        cabinet.processMono(x.data() + at, y.data(), block);
        at = (at + static_cast<std::size_t>(block)) % loop;
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    reportCost(state, block);
}
} // namespace

BENCHMARK(BM_PeerPlateReverb)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_PeerTuner)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_PeerTunerEveryWindow)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_PeerCabinet)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_PeerCabinetMatched)->Arg(64)->Arg(128)->Arg(512);
