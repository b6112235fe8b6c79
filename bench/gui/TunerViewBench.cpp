// What the open tuner view costs the message thread at the editor's 30 Hz
// refresh: one refresh (which runs the pitch detection of the newest window:
// two FFTs of 8192 points) and one repaint of the whole view. The audio
// thread's share (handing a window over every 1024 samples) is fed between
// refreshes, outside the timing: a thirtieth of a second of a 110 Hz tone
// at 48 kHz. The figure per second is 30 x (refresh + the repaint of what
// changed: the needle's area at every step, the whole view at most).

#include "app/PluginProperties.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "dsp/tuner/GuitarTuner.h"
#include "gui/tuner/TunerComponent.h"
#include "gui/tuner/TunerMiniComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int samplesPerRefresh = 1600; // 1 / 30 s

struct Setup
{
    Setup()
    {
        setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
        const auto home =
            juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("pyrix-bench-home", "");
        home.createDirectory();
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            setenv(variable, home.getFullPathName().toRawUTF8(), 1);
        juce::LookAndFeel::setDefaultLookAndFeel(&RigdeckLookAndFeel::getInstance());
        processor = std::make_unique<VDKSonavelXQAudioApplication>();
        processor->setRateAndBufferSizeDetails(rate, 512);
        processor->prepareToPlay(rate, 512);
        processor->getChain().getTuner().setParameter(Pyrix::GuitarTuner::statusParameter, 1.0f);
        tone.resize(static_cast<size_t>(rate));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.3 * std::sin(2.0 * 3.141592653589793 * 110.0 * static_cast<double>(i) / rate);
        scratch.resize(samplesPerRefresh);
    }

    ~Setup() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    // The audio thread's blocks of one refresh interval.
    void feed()
    {
        auto& tuner = processor->getChain().getTuner();
        for (int done = 0; done < samplesPerRefresh; done += 400)
        {
            if (offset + 400 > tone.size())
                offset = 0;
            tuner.processMono(tone.data() + offset, scratch.data(), 400);
            offset += 400;
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;
    std::vector<double> tone;
    std::vector<double> scratch;
    size_t offset = 0;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void BM_TunerViewRefresh(benchmark::State& state)
{
    auto& s = setup();
    TunerComponent view(s.processor.get(), s.processor->getEditorConnection());
    for (auto _ : state)
    {
        state.PauseTiming();
        s.feed();
        state.ResumeTiming();
        view.refreshFromProcessor();
    }
    benchmark::DoNotOptimize(view.noteLabel.getText());
}

void BM_TunerViewPaint(benchmark::State& state)
{
    auto& s = setup();
    TunerComponent view(s.processor.get(), s.processor->getEditorConnection());
    juce::Image canvas(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        s.feed();
        view.refreshFromProcessor();
        state.ResumeTiming();
        juce::Graphics g(canvas);
        view.paintEntireComponent(g, true);
    }
}

// What a step of the needle repaints: its own area, the picture behind it
// included (the note label repaints only when the note changes).
void BM_TunerViewNeedleRepaint(benchmark::State& state)
{
    auto& s = setup();
    TunerComponent view(s.processor.get(), s.processor->getEditorConnection());
    juce::Image canvas(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        s.feed();
        view.refreshFromProcessor();
        state.ResumeTiming();
        juce::Graphics g(canvas);
        g.reduceClipRegion(view.needleMeter.getBounds());
        view.paintEntireComponent(g, true);
    }
}

void BM_TunerMiniRefresh(benchmark::State& state)
{
    auto& s = setup();
    TunerMiniComponent view(s.processor.get(), s.processor->getEditorConnection());
    for (auto _ : state)
    {
        state.PauseTiming();
        s.feed();
        state.ResumeTiming();
        view.refreshFromProcessor();
    }
}
} // namespace

BENCHMARK(BM_TunerViewRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TunerViewPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TunerViewNeedleRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TunerMiniRefresh)->Unit(benchmark::kMicrosecond);
