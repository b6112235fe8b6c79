// The FFT convolver side by side with juce::dsp::Convolution, both without
// latency, on the same response (2048 and 4096 samples of decaying noise)
// and the same host blocks (64, 128 and 512 samples), mono, float. One
// iteration convolves one block. Compare items per second of the same
// arguments.

#include "dsp/convolution/FFTConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace
{
std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

std::vector<float> response(std::int32_t length)
{
    auto ir = noise(static_cast<std::size_t>(length), 1);
    for (std::int32_t i = 0; i < length; ++i)
        ir[static_cast<std::size_t>(i)] *= std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(length));
    return ir;
}

void BM_OursFFTConvolver(benchmark::State& state)
{
    const auto irLength = static_cast<std::int32_t>(state.range(0));
    const auto block = static_cast<std::int32_t>(state.range(1));
    const auto ir = response(irLength);
    Pyrix::FFTConvolver<float, 1> convolver(ir.data(), irLength, block, 0.0f);

    const auto input = noise(static_cast<std::size_t>(block) * 64, 2);
    std::vector<float> output(static_cast<std::size_t>(block));
    std::size_t offset = 0;
    for (auto _ : state)
    {
        // The same copy into the block and in-place processing as JUCE's loop.
        std::copy(input.begin() + static_cast<std::ptrdiff_t>(offset),
                  input.begin() + static_cast<std::ptrdiff_t>(offset) + block, output.begin());
        convolver.process(output.data(), output.data(), block);
        offset = (offset + static_cast<std::size_t>(block)) % input.size();
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

void BM_JuceConvolution(benchmark::State& state)
{
    const auto irLength = static_cast<int>(state.range(0));
    const auto block = static_cast<int>(state.range(1));
    const auto ir = response(irLength);

    juce::dsp::Convolution convolution(juce::dsp::Convolution::Latency{0});
    juce::AudioBuffer<float> irBuffer(1, irLength);
    irBuffer.copyFrom(0, 0, ir.data(), irLength);
    convolution.loadImpulseResponse(std::move(irBuffer), 44100.0, juce::dsp::Convolution::Stereo::no,
                                    juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare({44100.0, static_cast<juce::uint32>(block), 1});

    const auto input = noise(static_cast<std::size_t>(block) * 64, 2);
    juce::AudioBuffer<float> buffer(1, block);
    juce::dsp::AudioBlock<float> audio(buffer);
    juce::dsp::ProcessContextReplacing<float> context(audio);

    // The response is installed by JUCE's loader thread; run blocks until it
    // is in place and its crossfade has finished.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (convolution.getCurrentIRSize() != irLength && std::chrono::steady_clock::now() < deadline)
    {
        convolution.process(context);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (convolution.getCurrentIRSize() != irLength)
    {
        state.SkipWithError("JUCE did not load the response");
        return;
    }
    for (int i = 0; i < 44100 / block + 2; ++i)
        convolution.process(context);
    if (convolution.getLatency() != 0)
    {
        state.SkipWithError("JUCE convolution has latency");
        return;
    }

    std::size_t offset = 0;
    for (auto _ : state)
    {
        buffer.copyFrom(0, 0, input.data() + offset, block);
        convolution.process(context);
        offset = (offset + static_cast<std::size_t>(block)) % input.size();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

} // namespace

BENCHMARK(BM_OursFFTConvolver)->ArgNames({"ir", "block"})->ArgsProduct({{2048, 4096}, {64, 128, 512}});
BENCHMARK(BM_JuceConvolution)->ArgNames({"ir", "block"})->ArgsProduct({{2048, 4096}, {64, 128, 512}});
