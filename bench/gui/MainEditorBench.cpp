// The main editor: the time to open it (the first time in the process, with
// its images and fonts still to load, and again), to paint all of it at
// 1600 x 900 with JUCE's software renderer, to run one refresh tick of an
// idle editor, the heap an open editor takes, and, on an X display (run it
// under xvfb-run), the CPU share of an open, idle editor on screen with its
// 30 Hz timer running.
#include "app/MetadataKeys.h"
#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"
#include "support/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{
struct Fixture
{
    Fixture()
    {
        setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pyrix-editor-bench");
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            setenv(variable, (home.getFullPathName() + "/" + variable).toRawUTF8(), 1);
        processor = std::make_unique<VDKSonavelXQAudioApplication>();
    }
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void setScale(double scale)
{
    fixture().processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Pyrix::Variant(scale));
}

// The message thread's CPU time (the editor runs on it alone).
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_OpenEditorFirstTime(benchmark::State& state)
{
    auto& f = fixture();
    setScale(0.75);
    double bytes = 0.0;
    for (auto _ : state)
    {
        const auto before = mallinfo2().uordblks;
        auto editor = std::make_unique<VDKSonavelXQAudioApplicationEditor>(f.processor.get());
        benchmark::DoNotOptimize(editor.get());
        state.PauseTiming();
        bytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        editor.reset();
        state.ResumeTiming();
    }
    // With the images and fonts that the first editor loads for the process.
    state.counters["heapBytesWithImages"] = bytes;
}
BENCHMARK(BM_OpenEditorFirstTime)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenEditorAgain(benchmark::State& state)
{
    auto& f = fixture();
    setScale(0.75);
    for (auto _ : state)
    {
        auto editor = std::make_unique<VDKSonavelXQAudioApplicationEditor>(f.processor.get());
        benchmark::DoNotOptimize(editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorAgain)->Unit(benchmark::kMillisecond);

void BM_PaintWholeEditor1600x900(benchmark::State& state)
{
    auto& f = fixture();
    setScale(1.0);
    VDKSonavelXQAudioApplicationEditor editor(f.processor.get());
    juce::Image image(juce::Image::ARGB, 1600, 900, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintWholeEditor1600x900)->Unit(benchmark::kMillisecond);

// One tick of an idle editor's refresh (header and footer), as the timer
// runs it 30 times a second; the counter is that share of one core.
void BM_IdleRefreshTick(benchmark::State& state)
{
    auto& f = fixture();
    setScale(0.75);
    VDKSonavelXQAudioApplicationEditor editor(f.processor.get());
    editor.refreshFromProcessor();
    editor.footer.refreshFromProcessor();
    for (auto _ : state)
    {
        editor.refreshFromProcessor();
        editor.footer.refreshFromProcessor();
    }
    // Seconds of CPU per second at 30 ticks a second.
    state.counters["coreShareAt30Hz"] = benchmark::Counter(static_cast<double>(state.iterations()) / 30.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleRefreshTick)->Unit(benchmark::kMicrosecond);

// The heap taken by an open editor (after its first paint), in bytes.
void BM_OpenEditorHeap(benchmark::State& state)
{
    auto& f = fixture();
    setScale(1.0);
    double bytes = 0.0;
    for (auto _ : state)
    {
        malloc_trim(0);
        const auto before = mallinfo2().uordblks;
        auto editor = std::make_unique<VDKSonavelXQAudioApplicationEditor>(f.processor.get());
        juce::Image image(juce::Image::ARGB, 1600, 900, true, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            editor->paintEntireComponent(g, true);
        }
        image = {};
        bytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        editor.reset();
    }
    state.counters["heapBytes"] = bytes;
}
BENCHMARK(BM_OpenEditorHeap)->Iterations(3)->Unit(benchmark::kMillisecond);

// An editor on screen (needs an X display), its timer at 30 Hz, nothing
// changing: the message thread's CPU time over two seconds of wall time,
// against the same thread's without the editor (the test loop's polling).
void BM_IdleEditorOnScreenCpu(benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    auto& f = fixture();
    setScale(0.75);
    auto measure = [] {
        const double cpu0 = processCpuSeconds();
        const double wall0 = juce::Time::getMillisecondCounterHiRes();
        PyrixTest::runMessageLoop(2000);
        return (processCpuSeconds() - cpu0) / ((juce::Time::getMillisecondCounterHiRes() - wall0) * 1e-3);
    };
    std::unique_ptr<juce::AudioProcessorEditor> editor(f.processor->createEditorIfNeeded());
    editor->addToDesktop(0);
    editor->setVisible(true);
    PyrixTest::runMessageLoop(1000); // first paints, images
    double share = 0.0;
    for (auto _ : state)
        share = measure();
    f.processor->editorBeingDeleted(editor.get());
    editor.reset();
    // The same process without the editor: the message loop's own polling
    // and the processor's threads.
    PyrixTest::runMessageLoop(500);
    state.counters["coreShare"] = share;
    state.counters["coreShareWithoutEditor"] = measure();
}
BENCHMARK(BM_IdleEditorOnScreenCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    VDKSonavelXQAudioApplicationEditor::installAsProcessorEditor();
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
