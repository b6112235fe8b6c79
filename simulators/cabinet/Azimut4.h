#pragma once

#include "core/VicanekFilter.h"
#include "core/WorkerHandOver.h"
#include "dsp/crossfade/SpecializedAudioProcessorCrossfader.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"
#include "simulators/cabinet/CabinetRenderWorker.h"
#include "simulators/cabinet/RadialIR4DCabinetProcessor.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Pyrix
{
/**
    A built-in cabinet heard through a movable microphone: one input, two
    outputs (mono, or mono-to-stereo with panning).

    Two cores, each a grid processor with three peak filters and a pan, sit
    in a crossfader. Every parameter but the position reaches both cores at
    once. A new position (X, Y, Z, W) is rendered on the process's render
    worker into the idle core, never on the audio thread; at the first block
    start after the render has finished the output fades from the playing
    core to the new one over 200 ms. While a render is pending the old
    response keeps playing; a newer position replaces a pending older one,
    and positions posted during a fade wait for its end (only the latest
    counts). When a fade ends the core that was faded out is rendered again
    at the new position, so that both cores hold it. A new cabinet filter
    takes the same way: rendered into the idle core on the worker, faded in
    at a block start, so a cabinet change never cuts the sound or swaps a
    response under a playing core, and the thread that asks for it never
    renders nor waits for a render.

    Every render asked of the worker is a request of the renderer's
    hand-over record; offline and while preparing, completePendingRenders
    waits for the worker, so that a response is adopted at the same block
    however fast the worker is.

    Parameters (normalised 0..1): 0 "Status", 1 "X" and 2 "Y" (-1..1),
    3 "Z", 4 "W", 5 "Resonance", 6 "HPF" (10..400 Hz), 7-15 the three peaks'
    frequency, gain (-18..18 dB) and Q, 16 "LPF" (6000..22050 Hz), 17
    "Delay" (0..20 ms, skewed), 18 "Phase", 19 "Level" (-18..18 dB), 20
    "Panning", 21 "Late Reflections" (no audible effect).
*/
class Azimut4 : public ProgrammableSpecializedAudioProcessor<float>, private CabinetRenderWorker::Client
{
public:
    enum Parameter : int
    {
        statusParameter = 0,
        xParameter = 1,
        yParameter = 2,
        zParameter = 3,
        wParameter = 4,
        resonanceParameter = 5,
        highPassParameter = 6,
        peak1FrequencyParameter = 7,
        peak1GainParameter = 8,
        peak1QParameter = 9,
        peak2FrequencyParameter = 10,
        peak2GainParameter = 11,
        peak2QParameter = 12,
        peak3FrequencyParameter = 13,
        peak3GainParameter = 14,
        peak3QParameter = 15,
        lowPassParameter = 16,
        delayParameter = 17,
        phaseParameter = 18,
        levelParameter = 19,
        panningParameter = 20,
        lateReflectionsParameter = 21
    };
    static constexpr int numParameters = 22;
    static constexpr float fadeMs = 200.0f;

    /** One of the two cores: the grid processor and what follows it. */
    class Core : public ProgrammableSpecializedAudioProcessor<float>
    {
    public:
        Core(RadialIR4DCabinetProcessor::IRHandler* grid, float sampleRate);
        ~Core() override;

        /** Render side (not the audio thread): renders the response of the
            core's position. Position changes of a core only store it; this
            renders it. */
        void render();
        /** Render side: the normalised X, Y, Z and W to render next (the
            worker sets them here, not through the component, which belongs
            to the parameter thread). */
        void setPosition(const float (&normalised)[4]);
        float getPosition(int axis) const { return position[axis].load(std::memory_order_acquire); }
        /** Render side: takes the cabinet filter (null: none) of a version
            and renders. */
        void setCabinetFilter(const float* filter, int32_t length, uint64_t version);
        /** The version of the cabinet filter the core holds (0: none). */
        uint64_t getCabinetFilterVersion() const { return filterVersion.load(std::memory_order_acquire); }

        RadialIR4DCabinetProcessor& getRadialProcessor() { return radialProcessor; }
        const VicanekFilter<float>& getPeakFilter(int index) const { return peakFilters[index]; }
        bool isPeakStageActive() const { return peakStageActive; }
        float getPan() const { return pan.load(std::memory_order_relaxed); }

        void prepareSampleRate(float rate) override;
        void prepareBlockSize(int32_t n) override;
        void resetState() override;

        using ProgrammableSpecializedAudioProcessor<float>::renderMono;
        using ProgrammableSpecializedAudioProcessor<float>::renderMonoToStereo;
        void renderMono(const float* in, float* out, int32_t n) override;
        void renderMonoToStereo(const float* in, float* outL, float* outR, int32_t n) override;

        void parameterChanged(int index, float value) override;

    private:
        // One peak filter's settings, set from any thread; the audio thread
        // designs the filter from them at its next block.
        struct PeakSetting
        {
            std::atomic<float> frequency{1000.0f};
            std::atomic<float> gainDb{0.0f};
            std::atomic<float> q{0.70710677f};
        };

        void applyPeakSettings();

        RadialIR4DCabinetProcessor radialProcessor;
        VicanekFilter<float> peakFilters[3];
        PeakSetting peakSettings[3];
        std::atomic<uint32_t> peakVersion{0};
        uint32_t appliedPeakVersion = 0; // audio thread's own
        bool peakStageActive = false;    // audio thread's own
        std::atomic<float> pan{0.5f};
        std::atomic<bool> lateReflections{false};
        std::atomic<float> position[4]; // normalised X, Y, Z, W
        std::atomic<uint64_t> filterVersion{0};
    };

    using Crossfader = SpecializedAudioProcessorCrossfader<float>;

    Azimut4(RadialIR4DCabinetProcessor::IRHandler* grid, float sampleRate);
    ~Azimut4() override;

    /** Not the audio thread: the cabinet filter (copied; at most the grid's
        length of it is used) is handed to the worker, which renders it into
        the idle core (while a fade runs, after it); it is faded in at the
        first block start after the render, like a new position. The playing
        core is not touched, and the caller neither renders nor waits for a
        render. The same filter again changes nothing. */
    void setCabinetFilter(const float* filter, int32_t length);

    /** Not the audio thread: out (the grid's length) receives the cabinet
        filter that gives ir's magnitude response at the normalised position
        x, y (through the "X" and "Y" ranges), z, w. It is computed on a
        grid processor of its own: what the cores play does not change. */
    void computeCabinetFilter(float* out, const float* ir, int32_t irLength, float x, float y, float z, float w);

    /** Not the audio thread in real time, and not while a block runs: waits
        until the worker has rendered what was posted before the call, so
        that the next block start adopts it (preparation, offline rendering
        and tests, for an adoption whatever the worker's timing). While a
        fade runs nothing can be adopted before its end, so nothing is
        waited for. */
    void completePendingRenders();

    /** Whether a posted position or filter has not been rendered or faded
        to yet. */
    bool isPositionPending() const;

    Crossfader& getCrossfader() { return crossfader; }
    Core& getActiveCore() { return static_cast<Core&>(crossfader.getActive()); }
    Core& getStandbyCore() { return static_cast<Core&>(crossfader.getStandby()); }

    /** Both cores take the rate (and render again at it) on the calling
        thread, while the worker is kept away from them: preparation, while
        no block runs. */
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t n) override;
    /** Clears the signal state; a response that is ready (or fading in) is
        taken at once, as the cleared state leaves nothing to fade from. */
    void resetState() override;

    using ProgrammableSpecializedAudioProcessor<float>::renderMono;
    using ProgrammableSpecializedAudioProcessor<float>::renderMonoToStereo;
    void renderMono(const float* in, float* out, int32_t n) override;
    void renderMonoToStereo(const float* in, float* outL, float* outR, int32_t n) override;

    /** Values are normalised before the framework's setter stores them: a
        NaN counts as the parameter's default and anything else is clamped
        into 0..1 (an index outside 0..21 the setter refuses). */
    float limitParameterValue(int index, float value) override;
    void setParameterRange(int index, const ParameterRange& range) override;
    void parameterChanged(int index, float value) override;

private:
    float limitedValue(int index, float value) const;
    // What the idle core holds.
    enum StandbyState : int
    {
        standbyStale = 0,     // not the posted position: the worker renders it
        standbyRendering = 1, // the worker is rendering into it
        standbyReady = 2,     // rendered for request renderedRequest, waiting for a block start
        standbySettled = 3,   // holds what the playing core holds
        standbyFading = 4     // being faded in: the audio thread's
    };

    void serviceRenders() override;
    void beginFadeIfReady(bool immediately = false);
    void fadeEnded();
    bool standbyMatchesActive();

    // A request to the worker.
    void post();

    Crossfader crossfader;
    std::atomic<float> requestedPosition[4]; // normalised X, Y, Z, W
    // Every change the idle core has to take (a position, a filter, a fade's
    // end) is a request; renderedRequest is the one the idle core holds.
    WorkerHandOver handOver;
    std::atomic<uint64_t> renderedRequest{0};
    std::atomic<int> standbyState{standbySettled};
    // The cabinet filter asked for and its version (0: none asked yet),
    // under requestLock, which is held for nothing longer than a copy.
    std::mutex requestLock;
    std::vector<float> requestedFilter;
    uint64_t requestedFilterVersion = 0;
    // The worker's copy of it for a render.
    std::vector<float> renderFilter;
    CabinetRenderWorker& worker;
    RadialIR4DCabinetProcessor::IRHandler* grid;
};
} // namespace Pyrix
