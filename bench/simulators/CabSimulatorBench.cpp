// Cost of the cabinet simulator on the audio thread, as a share of one core
// (core_pct: processing time over the audio time it renders), and of one
// microphone render on the render worker.

#include "simulators/cabinet/CabSimulator.h"
#include "simulators/cabinet/CabSimulatorCabinetHandler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr float rate = 48000.0f;

void runStereo(benchmark::State& state, float balance)
{
    const int block = static_cast<int>(state.range(0));
    CabSimulator sim(44100.0f);
    sim.setSampleRate(rate);
    sim.setBlockSize(block);
    sim.setChannelMode(Pyrix::ChannelMode::Stereo);
    sim.setMetadata("InternalCabinet2", Pyrix::Variant(Pyrix::String("Cab 19")));
    sim.setParameter(CabSimulator::balanceParameter, balance);
    sim.completePendingRenders();
    std::vector<float> inL(static_cast<size_t>(block)), inR(static_cast<size_t>(block)),
        outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    unsigned seed = 1;
    for (size_t i = 0; i < inL.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        inL[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        inR[i] = 0.5f * inL[i];
    }
    // Past the start-up fade.
    for (int i = 0; i < 2 * 9600 / block + 2; ++i)
        sim.processStereo(inL.data(), inR.data(), outL.data(), outR.data(), block);
    for (auto _ : state)
    {
        sim.processStereo(inL.data(), inR.data(), outL.data(), outR.data(), block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }
    const double blockSeconds = static_cast<double>(block) / rate;
    state.counters["core_pct"] = benchmark::Counter(
        blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TwoCabinetsStereo48k(benchmark::State& state)
{
    runStereo(state, 0.5f);
}
BENCHMARK(BM_TwoCabinetsStereo48k)->Arg(64)->Arg(512);

void BM_OneCabinetStereo48k(benchmark::State& state)
{
    runStereo(state, 0.0f);
}
BENCHMARK(BM_OneCabinetStereo48k)->Arg(64)->Arg(512);

// One timed block of BM_ChainCabinetsMono48k, a function of its own so that
// an instruction count can be limited to the timed blocks
// (valgrind --tool=callgrind --toggle-collect='*timedChainBlock*').
__attribute__((noinline)) void timedChainBlock(CabSimulator& sim, const float* in, float* out, int block)
{
    sim.processMono(in, out, block);
}

// The chain's cabinets (the peer-chain benchmark's settings): cabinet 1 on
// the microphone grid, cabinet 2 on the built-in response convolver, an
// even balance, the mono road at 48 kHz.
void BM_ChainCabinetsMono48k(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    CabSimulator sim(44100.0f);
    sim.setSampleRate(rate);
    sim.setBlockSize(block);
    sim.setParameter(CabSimulator::cabModelParameter, 0.2f);
    sim.setParameter(CabSimulator::cab2ModelParameter, 0.6f);
    sim.setParameter(CabSimulator::balanceParameter, 0.5f);
    sim.completePendingRenders();
    std::vector<float> in(static_cast<size_t>(block) * 16), out(static_cast<size_t>(block));
    unsigned seed = 1;
    for (auto& v : in)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    size_t offset = 0;
    auto next = [&] {
        sim.processMono(in.data() + offset, out.data(), block);
        offset = (offset + static_cast<size_t>(block)) % in.size();
    };
    // Past the start-up fade.
    for (int i = 0; i < 2 * 9600 / block + 2; ++i)
        next();
    for (auto _ : state)
    {
        timedChainBlock(sim, in.data() + offset, out.data(), block);
        offset = (offset + static_cast<size_t>(block)) % in.size();
        benchmark::DoNotOptimize(out.data());
    }
    const double blockSeconds = static_cast<double>(block) / rate;
    state.counters["core_pct"] = benchmark::Counter(
        blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainCabinetsMono48k)->Arg(64)->Arg(128)->Arg(512);

// One render as the worker does it: blend, cabinet filter, resampling and
// the convolver's set-up.
void BM_MicrophoneRender(benchmark::State& state)
{
    const float renderRate = static_cast<float>(state.range(0));
    Pyrix::Azimut4 renderer(CabSimulator::CabinetHandler::getInstance().packHandler.grid, renderRate);
    renderer.setBlockSize(256);
    const auto& handler = CabSimulator::CabinetHandler::getInstance();
    renderer.setCabinetFilter(handler.cabinetFilters.entryAt(0)->value, handler.packHandler.grid->length);
    // The worker renders the filter into the idle core: done before the
    // benchmark renders there itself.
    renderer.completePendingRenders();
    Pyrix::Azimut4::Core& core = renderer.getStandbyCore();
    int step = 0;
    for (auto _ : state)
    {
        core.setParameter(Pyrix::Azimut4::xParameter, (step++ % 2) != 0 ? 0.3f : 0.7f);
        core.render();
    }
}
BENCHMARK(BM_MicrophoneRender)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);
} // namespace
