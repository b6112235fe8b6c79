// The polyphase IIR oversampler at factor 4 side by side with JUCE's
// juce::dsp::Oversampling (polyphase IIR, its default quality), both with
// nothing running at the high rate: one iteration raises one host block and
// brings it back. Ours computes in double; JUCE's runs in float and double.
// Compare items per second of the same block size and channel count.

#include "dsp/resampling/PolyphaseIIROversamplerWrapper.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The high-rate processor of the comparison: passes the signal unchanged.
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

template <typename T>
std::vector<T> testSignal(std::size_t n)
{
    std::vector<T> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<T>(0.5 * std::sin(0.01 * static_cast<double>(i)) +
                              0.25 * std::sin(0.3 * static_cast<double>(i)));
    return x;
}

void BM_Ours(benchmark::State& state)
{
    const auto block = static_cast<std::int32_t>(state.range(0));
    const auto channels = static_cast<int>(state.range(1));
    Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> table(16);
    table.add({0.01, 0.0, 8});
    table.add({0.025, 0.0, 4});
    table.add({0.05, 0.0, 2});
    Pyrix::PolyphaseIIROversamplerWrapper<double, 1> oversampler(table, 44100.0f);
    oversampler.addProcessor(new Passthrough());
    oversampler.addProcessor(new Passthrough());
    oversampler.setOversamplingFactor(4);
    oversampler.setBlockSize(block);

    const auto left = testSignal<double>(static_cast<std::size_t>(block));
    const auto right = testSignal<double>(static_cast<std::size_t>(block));
    std::vector<double> outLeft(left.size()), outRight(right.size());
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

template <typename T>
void BM_Juce(benchmark::State& state)
{
    const auto block = static_cast<std::size_t>(state.range(0));
    const auto channels = static_cast<std::size_t>(state.range(1));
    juce::dsp::Oversampling<T> oversampling(channels, 2, juce::dsp::Oversampling<T>::filterHalfBandPolyphaseIIR);
    oversampling.initProcessing(block);

    juce::AudioBuffer<T> buffer(static_cast<int>(channels), static_cast<int>(block));
    const auto signal = testSignal<T>(block);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom(ch, 0, signal.data(), static_cast<int>(block));
    juce::dsp::AudioBlock<T> audio(buffer);

    for (auto _ : state)
    {
        auto high = oversampling.processSamplesUp(audio);
        benchmark::DoNotOptimize(high.getChannelPointer(0));
        oversampling.processSamplesDown(audio);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block * channels));
}
} // namespace

BENCHMARK(BM_Ours)->ArgNames({"block", "channels"})->ArgsProduct({{64, 128, 512}, {1, 2}});
BENCHMARK_TEMPLATE(BM_Juce, float)->ArgNames({"block", "channels"})->ArgsProduct({{64, 128, 512}, {1, 2}});
BENCHMARK_TEMPLATE(BM_Juce, double)->ArgNames({"block", "channels"})->ArgsProduct({{64, 128, 512}, {1, 2}});
