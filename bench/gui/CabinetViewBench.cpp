// The cabinet view at the editor's full size of 1600 x 900:
// - painting the cabinet panel as it was designed (the three pictures
//   fetched from the resource loader, copied, their alphas multiplied and
//   drawn stretched on every paint) against the panel's own paint (drawn
//   from a background composed once per size and source state);
// - a microphone drag across the pad at 60 events a second while the
//   editor's 30 Hz refresh timer runs and an audio thread renders blocks:
//   the timer's lateness and the longest audio block are reported.
#include "app/PluginProperties.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "gui/views/CabViewComponent.h"
#include "gui/PluginResourceLoader.h"
#include "support/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Environment
{
    Environment()
    {
        // A home of its own: the application reads its banks from there.
        home = juce::File::createTempFile("cabinet-view-bench");
        home.createDirectory();
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            setenv(variable, home.getFullPathName().toRawUTF8(), 1);
        setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
    }
    juce::File home;
    juce::ScopedJuceInitialiser_GUI initialiser;
};

Environment& environment()
{
    // Never destroyed: JUCE's shut-down must not run after its own statics
    // are gone at exit. Only the temporary home is removed then.
    static Environment* instance = [] {
        auto* e = new Environment();
        static const std::string home = e->home.getFullPathName().toStdString();
        std::atexit([] { std::filesystem::remove_all(home); });
        return e;
    }();
    return *instance;
}

std::unique_ptr<VDKSonavelXQAudioApplication> makeApplication()
{
    environment();
    auto application = std::make_unique<VDKSonavelXQAudioApplication>();
    application->getProgramBankAggregator().putBank(
        Pyrix::ProgramBank("Default", application->getDefaultProgram(), &PluginProperties::getInstance()), true);
    application->applyCurrentProgram();
    return application;
}

// The cabinet panel's paint as designed: every paint fetches each picture
// from the loader, copies it, multiplies its alphas and draws it stretched.
void paintAsDesigned(juce::Graphics& g, int width, int height, bool external1, bool external2)
{
    const juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    const std::pair<const char*, float> layers[] = {{"CabMesa2001LeftBlur2.png", external1 ? 0.4f : 1.0f},
                                                    {"CabMesa2001RightBlur2.png", external2 ? 0.4f : 1.0f}};
    for (const auto& [name, alpha] : layers)
    {
        auto copy = PluginResourceLoader::loadCommonsImage(name).createCopy();
        if (copy.isValid())
        {
            copy.multiplyAllAlphas(alpha);
            g.drawImage(copy, area, juce::RectanglePlacement::stretchToFit, false);
        }
    }
    g.drawImage(PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), area,
                juce::RectanglePlacement::stretchToFit, false);
}

void BM_CabinetPanelPaintAsDesigned(benchmark::State& state)
{
    auto application = makeApplication();
    juce::Image target(juce::Image::ARGB, 1600, 900, true);
    for (auto _ : state)
    {
        juce::Graphics g(target);
        paintAsDesigned(g, 1600, 900, false, true);
        benchmark::DoNotOptimize(target.getPixelAt(800, 450));
    }
}
BENCHMARK(BM_CabinetPanelPaintAsDesigned)->Unit(benchmark::kMillisecond);

void BM_CabinetPanelPaint(benchmark::State& state)
{
    auto application = makeApplication();
    application->getHostParameter(81)->setValueNotifyingHost(1.0f);
    CabViewComponent view(application.get(), "CabinetView");
    view.setSize(1600, 900);
    juce::Image target(juce::Image::ARGB, 1600, 900, true);
    for (auto _ : state)
    {
        juce::Graphics g(target);
        view.cabinetPanel.paint(g);
        benchmark::DoNotOptimize(target.getPixelAt(800, 450));
    }
    state.counters["compositions"] = view.cabinetPanel.getBackgroundCompositions();
}
BENCHMARK(BM_CabinetPanelPaint)->Unit(benchmark::kMillisecond);

// The whole view with its children, as a repaint of the editor draws it.
void BM_CabinetViewSnapshot(benchmark::State& state)
{
    auto application = makeApplication();
    CabViewComponent view(application.get(), "CabinetView");
    view.setSize(1600, 900);
    view.cabinetPanel.refreshFromProcessor();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f));
}
BENCHMARK(BM_CabinetViewSnapshot)->Unit(benchmark::kMillisecond);

juce::MouseEvent padEvent(juce::Component& pad, juce::Point<float> at, juce::Point<float> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &pad, &pad, now, down, now,
                            1, at != down);
}

// A drag around the pad's circle at 60 events a second for two seconds,
// (argument 1)
// while a 30 Hz timer refreshes and paints the view (as the editor does)
// and an audio thread renders 512-sample blocks at 48 kHz pace.
void BM_MicrophoneDragAt60EventsPerSecond(benchmark::State& state)
{
    auto application = makeApplication();
    application->setRateAndBufferSizeDetails(48000.0, 512);
    application->prepareToPlay(48000.0, 512);
    CabViewComponent view(application.get(), "CabinetView");
    view.setSize(1600, 900);
    auto& pad = view.cabinetPanel.micPositioner1;
    // The microphone at the pad's centre, where the drag grabs it.
    application->getHostParameter(72)->setValueNotifyingHost(0.5f);
    application->getHostParameter(73)->setValueNotifyingHost(0.5f);
    pad.refreshFromProcessor();

    std::atomic<bool> running{true};
    std::atomic<double> longestBlockMs{0.0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            buffer.clear();
            for (int i = 0; i < 512; ++i)
                buffer.setSample(0, i, 0.1f * std::sin(0.05f * static_cast<float>(i)));
            const auto start = std::chrono::steady_clock::now();
            application->processBlock(buffer, midi);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms > longestBlockMs.load())
                longestBlockMs.store(ms);
            next += std::chrono::microseconds(10667);
            std::this_thread::sleep_until(next);
        }
    });

    struct Refresh : juce::Timer
    {
        explicit Refresh(CabViewComponent& v) : view(v) {}
        void timerCallback() override
        {
            const double now = juce::Time::getMillisecondCounterHiRes();
            if (last > 0.0)
                intervals.push_back(now - last);
            last = now;
            view.cabinetPanel.refreshFromProcessor();
            view.cabinetPanel.micPositioner1.refreshFromProcessor();
            juce::Graphics g(canvas);
            view.paintEntireComponent(g, true);
            durations.push_back(juce::Time::getMillisecondCounterHiRes() - now);
        }
        CabViewComponent& view;
        juce::Image canvas{juce::Image::ARGB, 1600, 900, true};
        double last = 0.0;
        std::vector<double> intervals;
        std::vector<double> durations;
    };
    struct Drag : juce::Timer
    {
        explicit Drag(CabinetMicPositionerComponent& p) : pad(p) {}
        void timerCallback() override
        {
            const double t = 0.1 * static_cast<double>(++step);
            const juce::Point<float> at(200.0f + 150.0f * static_cast<float>(std::cos(t)),
                                        200.0f + 150.0f * static_cast<float>(std::sin(t)));
            const auto begin = juce::Time::getMillisecondCounterHiRes();
            pad.mouseDrag(padEvent(pad, at, down));
            worstEventMs = std::max(worstEventMs, juce::Time::getMillisecondCounterHiRes() - begin);
        }
        CabinetMicPositionerComponent& pad;
        juce::Point<float> down{200.0f, 200.0f};
        int step = 0;
        double worstEventMs = 0.0;
    };

    // The view has been shown before the user drags: its first paint (which
    // composes the background) is not part of the drag.
    {
        juce::Image canvas(juce::Image::ARGB, 1600, 900, true);
        juce::Graphics g(canvas);
        view.paintEntireComponent(g, true);
    }
    double worstLateness = 0.0, meanInterval = 0.0, worstEvent = 0.0, worstTick = 0.0;
    int events = 0;
    for (auto _ : state)
    {
        Refresh refresh(view);
        Drag drag(pad);
        const juce::Point<float> centre(200.0f, 200.0f);
        pad.mouseDown(padEvent(pad, centre, centre));
        refresh.startTimerHz(30);
        if (state.range(0) != 0)
            drag.startTimerHz(60);
        PyrixTest::runMessageLoop(2000);
        drag.stopTimer();
        refresh.stopTimer();
        if (state.range(0) != 0 && application->getHostParameter(72)->getValue() == 0.5f)
            state.SkipWithError("the drag did not move the microphone");
        pad.mouseUp(padEvent(pad, centre, centre));
        double sum = 0.0;
        for (const double interval : refresh.intervals)
        {
            sum += interval;
            worstLateness = std::max(worstLateness, interval - 1000.0 / 30.0);
        }
        meanInterval = refresh.intervals.empty() ? 0.0 : sum / static_cast<double>(refresh.intervals.size());
        worstEvent = drag.worstEventMs;
        for (const double d : refresh.durations)
            worstTick = std::max(worstTick, d);
        events = drag.step;
    }
    running.store(false);
    audio.join();
    state.counters["drag_events"] = events;
    state.counters["timer_mean_interval_ms"] = meanInterval;
    state.counters["timer_worst_lateness_ms"] = worstLateness;
    state.counters["worst_drag_event_ms"] = worstEvent;
    state.counters["worst_refresh_and_paint_ms"] = worstTick;
    state.counters["longest_audio_block_ms"] = longestBlockMs.load();
}
// Argument 0: the same two seconds without the drag, for comparison.
BENCHMARK(BM_MicrophoneDragAt60EventsPerSecond)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
}
