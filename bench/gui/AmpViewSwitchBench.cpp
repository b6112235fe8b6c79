// Switching the amplifier model in the open editor: from the change of
// "Amp Model" until the new panel has been painted (the view's refresh shows
// it, the panel reads its parameters, the view is drawn at its design size),
// after each panel was shown once. Also states the memory the amplifier view
// with its six panels holds once every panel was shown and painted.
#include "app/VDKSonavelXQAudioApplication.h"
#include "gui/views/AmpViewComponent.h"

#include "bench/support/ResidentMemory.h"
#include "bench/support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
constexpr int ampModel = 20;

using PyrixBench::residentMegabytes;

struct Editor
{
    Editor()
    {
        // Never the real home: the processor reads and writes its settings.
        PyrixBench::useTemporaryHome();
        setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
        processor = std::make_unique<VDKSonavelXQAudioApplication>();
        const double before = residentMegabytes();
        view = std::make_unique<AmpViewComponent>(processor.get(), "Amp View");
        for (int model = 0; model < 6; ++model)
            show(model);
        viewMegabytes = residentMegabytes() - before;
        // Of which the knobs' decoded film strips (111 frames each), each
        // distinct picture counted once (knobs of the same picture share it).
        std::set<const void*> counted;
        for (int i = 0; i < view->getNumPanels(); ++i)
            for (int k = 0; k < view->getPanel(i)->getNumKnobs(); ++k)
            {
                const auto& strip = view->getPanel(i)->knob(k).getStrip();
                if (counted.insert(strip.getPixelData()).second)
                    knobStripMegabytes +=
                        static_cast<double>(strip.getWidth()) * strip.getHeight() * 4.0 / (1024.0 * 1024.0);
            }
    }

    void show(int model)
    {
        processor->getHostParameter(ampModel)->setValueNotifyingHost(static_cast<float>(model) / 6.0f + 1.0f / 12.0f);
        view->tick(true);
        juce::Graphics g(canvas);
        view->paintEntireComponent(g, false);
    }

    juce::ScopedJuceInitialiser_GUI initialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;
    std::unique_ptr<AmpViewComponent> view;
    juce::Image canvas{juce::Image::ARGB, 1600, 900, true};
    double viewMegabytes = 0.0;
    double knobStripMegabytes = 0.0;
};

Editor& editor()
{
    static Editor instance;
    return instance;
}

void modelChangeUntilPainted(benchmark::State& state)
{
    auto& e = editor();
    int model = 0;
    for (auto _ : state)
    {
        model = (model + 1) % 6;
        e.show(model);
        if (!e.view->getPanel(model)->isVisible())
        {
            state.SkipWithError("the new panel is not shown");
            return;
        }
    }
    state.counters["view_MB"] = e.viewMegabytes;
    state.counters["knob_strips_MB"] = e.knobStripMegabytes;
}
BENCHMARK(modelChangeUntilPainted)->Unit(benchmark::kMillisecond);

// The same for a panel never shown before, in a view built just before
// (the building not timed).
void firstShowingUntilPainted(benchmark::State& state)
{
    auto& e = editor();
    int model = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        e.show(model);
        auto fresh = std::make_unique<AmpViewComponent>(e.processor.get(), "Amp View");
        model = (model + 1) % 6;
        state.ResumeTiming();
        e.processor->getHostParameter(ampModel)->setValueNotifyingHost(static_cast<float>(model) / 6.0f + 1.0f / 12.0f);
        fresh->tick(true);
        juce::Graphics g(e.canvas);
        fresh->paintEntireComponent(g, false);
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstShowingUntilPainted)->Unit(benchmark::kMillisecond);
}
