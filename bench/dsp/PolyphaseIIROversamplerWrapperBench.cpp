// Cost of the oversampler alone (nothing at the high rate) per host block,
// at each factor, mono and stereo, in blocks of 64 and 512 samples (items/s
// shows the cost per sample, so the two block sizes compare directly). The side-by-side comparison with JUCE's
// oversampler is in bench/juce/OversamplingPeerBench.cpp.

#include "dsp/resampling/PolyphaseIIROversamplerWrapper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
class Passthrough : public Pyrix::SpecializedAudioProcessor<double>
{
public:
    Passthrough() : Pyrix::SpecializedAudioProcessor<double>(1, 1, 44100.0f) {}
    using Pyrix::AudioProcessor::renderMono;
    void renderMono(const double* in, double* out, std::int32_t n) override
    {
        if (in != out)
            std::copy(in, in + n, out);
    }
};

void BM_Oversampler(benchmark::State& state)
{
    const auto factor = static_cast<std::int32_t>(state.range(0));
    const auto channels = static_cast<int>(state.range(1));
    const auto block = static_cast<std::int32_t>(state.range(2));
    Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> table(16);
    table.add({0.01, 0.0, 8});
    table.add({0.025, 0.0, 4});
    table.add({0.05, 0.0, 2});
    Pyrix::PolyphaseIIROversamplerWrapper<double, 1> oversampler(table, 44100.0f);
    oversampler.addProcessor(new Passthrough());
    oversampler.addProcessor(new Passthrough());
    oversampler.setOversamplingFactor(factor);
    oversampler.setBlockSize(block);

    std::vector<double> left(block), right(block), outLeft(block), outRight(block);
    for (int i = 0; i < block; ++i)
        left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = std::sin(0.05 * i);
    for (auto _ : state)
    {
        if (channels == 1)
            oversampler.processMono(left.data(), outLeft.data(), block);
        else
            oversampler.processStereo(left.data(), right.data(), outLeft.data(), outRight.data(), block);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block * channels);
}
} // namespace

BENCHMARK(BM_Oversampler)->ArgNames({"factor", "channels", "block"})->ArgsProduct({{1, 2, 4, 8}, {1, 2}, {64, 512}});
