// Plate reverb cost per 512-sample block in its three channel forms, and
// during a "Time" crossfade (two cores running).

#include "dsp/reverb/LongPlateReverb.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// The first argument picks the channel form, the second whether a crossfade is kept going. One
// reverb lives through the whole run, so its tail carries on from block to block.
void BM_PlateReverb(benchmark::State& state)
{
    const int form = static_cast<int>(state.range(0));
    const bool fading = state.range(1) != 0;
    const int block = 512;
    Pyrix::LongPlateReverb reverb("Reverb", 44100.0f);
    reverb.setBlockSize(block);
    std::vector<double> inL(block), inR(block), outL(block), outR(block);
    for (int i = 0; i < block; ++i)
    {
        inL[static_cast<std::size_t>(i)] = 0.3 * std::sin(0.07 * i);
        inR[static_cast<std::size_t>(i)] = 0.3 * std::sin(0.05 * i);
    }
    bool toggle = false;
    for (auto _ : state)
    {
        // Looked at before every block: once a fade has ended, the next one is started, so the
        // timed blocks fall within fades. The value alternates, 0.5 first and then 1.0, because
        // setting the same value again would be no change to fade to.
        if (fading && !reverb.getCore().isFading())
        {
            // The timer is stopped here so that the parameter change is not counted as block cost.
            state.PauseTiming();
            toggle = !toggle;
            reverb.setParameter(Pyrix::LongPlateReverb::timeParameter, toggle ? 0.5f : 1.0f);
            state.ResumeTiming();
        }
        if (form == 0)
            reverb.processMono(inL.data(), outL.data(), block);
        else if (form == 1)
            reverb.processMonoToStereo(inL.data(), outL.data(), outR.data(), block);
        else
            reverb.processStereo(inL.data(), inR.data(), outL.data(), outR.data(), block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
} // namespace

// form: 0 mono, 1 mono to stereo, 2 stereo.
BENCHMARK(BM_PlateReverb)->ArgNames({"form", "fading"})->ArgsProduct({{0, 1, 2}, {0, 1}});
