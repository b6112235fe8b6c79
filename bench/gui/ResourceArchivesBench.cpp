// The editor's pictures: reading and decoding an archive the first time (as
// the first editor of a process does), and drawing all archives.
#include "ArtworkGenerator.h"
#include "ArtworkTable.h"
#include "gui/PluginResourceLoader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
struct Juce
{
    Juce() { setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1); }
    juce::ScopedJuceInitialiser_GUI initialiser;
};

Juce& juceOnce()
{
    static Juce instance;
    return instance;
}

// A fresh loader each time: the archive is read from disk and every entry
// decoded.
void firstLoadAndDecode(benchmark::State& state, const char* archive)
{
    juceOnce();
    int64_t decodedBytes = 0;
    for (auto _ : state)
    {
        PluginResourceLoader loader;
        decodedBytes = 0;
        for (const auto& entry : Artwork::entries())
        {
            if (entry.archive != archive)
                continue;
            const auto image = loader.getImage(archive, entry.name.c_str());
            if (!image.isValid())
            {
                state.SkipWithError("missing image");
                return;
            }
            decodedBytes +=
                int64_t(image.getWidth()) * image.getHeight() * (image.getFormat() == juce::Image::RGB ? 3 : 4);
        }
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
    }
    state.counters["decoded_MB"] = double(decodedBytes) / 1048576.0;
}

void BM_FirstLoadAndDecodeCommons(benchmark::State& state)
{
    firstLoadAndDecode(state, "Commons");
}

void BM_FirstLoadAndDecodeAmp1(benchmark::State& state)
{
    firstLoadAndDecode(state, "Amp 1");
}

// Drawing every image and encoding it as PNG, on 1 and on 3 threads (the
// build runs the generator with 3).
void BM_GenerateAllArtwork(benchmark::State& state)
{
    juceOnce();
    for (auto _ : state)
    {
        auto pngs = Artwork::ArtworkGenerator::render(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(pngs);
    }
}
}

BENCHMARK(BM_FirstLoadAndDecodeCommons)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstLoadAndDecodeAmp1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerateAllArtwork)->Arg(1)->Arg(3)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
