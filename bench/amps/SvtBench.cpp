// The bass amp model as the product runs it: 48 kHz host rate, 4x
// oversampling, host blocks of 64 and 512 samples, for each "Channel" value;
// and the model's construction (no settling pass: the stages start primed).

#include <memory>

#include "AmpBenchSupport.h"
#include "amps/svt/AmpegSVT.h"

using PyrixLib::AmpegSVT;

namespace
{
void BM_SvtPlaying(benchmark::State& state)
{
    const float channel = static_cast<float>(state.range(0));
    runAmpModelBenchmark(state, createAmpModel<AmpegSVT>, {{AmpegSVT::channelParameter, channel}},
                         static_cast<int>(state.range(1)));
}

void BM_SvtConstruction(benchmark::State& state)
{
    runAmpConstructionBenchmark(state, createAmpModel<AmpegSVT>, static_cast<float>(state.range(0)));
}
} // namespace

BENCHMARK(BM_SvtPlaying)->ArgNames({"channel", "block"})->ArgsProduct({{0, 1}, {64, 512}});
BENCHMARK(BM_SvtConstruction)->Arg(192000)->Arg(48000)->Unit(benchmark::kMillisecond);
