/*
 * Plays a mono signal through a cabinet response taken from a grid at a four-part position, and
 * changes position by rendering into an idle core and fading to it. A new position or cabinet
 * filter is stored and posted as a numbered request; serviceRenders answers it on the worker, and
 * the next audio block starts the fade. When the fade ends, the core left behind is rendered again
 * until both match. The atomic standbyState says who may touch the idle core, and each side claims
 * it by compare-and-exchange. Other parameters go straight to the crossfader.
 */
#include "simulators/cabinet/Azimut4.h"

#include "framework/BufferUtilities.h"
#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace Pyrix
{
namespace
{
constexpr float butterworthQ = 0.70710677f;

// The positioning square of every grid processor made here.
constexpr float padSize = 400.0f;
constexpr float padLeft = 0.0f;
constexpr float padTop = 0.0f;

// The longest a caller waits for the worker to render what it asked for;
// a render takes milliseconds, so this is only reached by a worker that is
// stuck, and the caller goes on with what it has rather than hanging.
constexpr std::chrono::milliseconds longestRenderWait{10000};

ParameterRange linearRange(float start, float end)
{
    return ParameterRange(start, end, ParameterRange::Linear, true, true);
}

/** The 22 parameters shared by the renderer and its cores. */
void defineRendererParameters(ProgrammableComponent& component)
{
    ParameterRange delayRange(0.0f, 20.0f, ParameterRange::Rational, true, true);
    delayRange.skew = 9.0f;
    struct Definition
    {
        const char* name;
        ParameterRange range;
        float defaultValue;
    };
    // A row's place in the table is its parameter index. Defaults are normalised, not plain: 0.5
    // on -18 to 18 is 0 dB, and 0.045 on 0.1 to 20 is a Q of about 0.996.
    const Definition definitions[Azimut4::numParameters] = {
        {"Status", linearRange(0.0f, 1.0f), 1.0f},
        {"X", linearRange(-1.0f, 1.0f), 0.5f},
        {"Y", linearRange(-1.0f, 1.0f), 0.5f},
        {"Z", linearRange(0.0f, 1.0f), 0.0f},
        {"W", linearRange(0.0f, 1.0f), 0.0f},
        {"Resonance", linearRange(0.0f, 1.0f), 0.0f},
        {"HPF", linearRange(10.0f, 400.0f), 0.0f},
        {"Peak 1 Freq", linearRange(40.0f, 4000.0f), 0.5f},
        {"Peak 1 Gain", linearRange(-18.0f, 18.0f), 0.5f},
        {"Peak 1 Q", linearRange(0.1f, 20.0f), 0.045f},
        {"Peak 2 Freq", linearRange(1000.0f, 10000.0f), 0.5f},
        {"Peak 2 Gain", linearRange(-18.0f, 18.0f), 0.5f},
        {"Peak 2 Q", linearRange(0.1f, 20.0f), 0.045f},
        {"Peak 3 Freq", linearRange(4000.0f, 22000.0f), 0.5f},
        {"Peak 3 Gain", linearRange(-18.0f, 18.0f), 0.5f},
        {"Peak 3 Q", linearRange(0.1f, 20.0f), 0.045f},
        {"LPF", linearRange(6000.0f, 22050.0f), 1.0f},
        {"Delay", delayRange, 0.0f},
        {"Phase", linearRange(0.0f, 1.0f), 0.0f},
        {"Level", linearRange(-18.0f, 18.0f), 0.5f},
        {"Panning", linearRange(0.0f, 1.0f), 0.5f},
        {"Late Reflections", linearRange(0.0f, 1.0f), 0.0f},
    };
    for (int i = 0; i < Azimut4::numParameters; ++i)
        component.defineParameter(i, definitions[i].name, definitions[i].defaultValue, definitions[i].range);
}

// Relies on the four position indices being consecutive, as does every xParameter + k here.
bool isPositionParameter(int index)
{
    return index >= Azimut4::xParameter && index <= Azimut4::wParameter;
}

// Maps a normalised value to the range's units: the curve bends it first, then it is scaled. If
// the curve leaves 0.75 as it is, a range of -1 to 1 gives -1 + 2 * 0.75 = 0.5.
float plainThrough(const ParameterRange& range, float normalised)
{
    return range.start +
           (range.end - range.start) * applyRangeCurve(normalised, range.curveType, range.skew, range.pivot);
}
} // namespace

// -------------------------------------------------------------------- core

Azimut4::Core::Core(RadialIR4DCabinetProcessor::IRHandler* grid, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>("Azimut4 Core", numParameters, 1, 2, sampleRate),
      radialProcessor(grid, sampleRate, padSize, padLeft, padTop)
{
    for (VicanekFilter<float>& filter : peakFilters)
        filter = VicanekFilter<float>(VicanekFilter<float>::peakConstantQ, 1000.0f, butterworthQ, 1.0f, sampleRate);
    // The definitions must exist before getValue can supply the defaults, and render() comes last
    // because it reads the stored position. A new core therefore already has a response for its
    // default position.
    defineRendererParameters(*this);
    for (int k = 0; k < 4; ++k)
        position[k].store(getValue(xParameter + k), std::memory_order_relaxed);
    applyAllParameters();
    render();
}

// Stores the position without rendering it, so render() has to follow. The core's parameter
// records are left alone and may differ from getPosition() afterwards.
void Azimut4::Core::setPosition(const float (&normalised)[4])
{
    for (int k = 0; k < 4; ++k)
        position[k].store(normalised[k], std::memory_order_release);
}

Azimut4::Core::~Core() = default;

void Azimut4::Core::setCabinetFilter(const float* filter, int32_t length, uint64_t version)
{
    radialProcessor.setCabinetFilter(filter, length);
    // The version is stored only after the filter has been taken. If that throws, the old version
    // stays, and the next serviceRenders sees the difference and hands the filter over again.
    filterVersion.store(version, std::memory_order_release);
}

void Azimut4::Core::render()
{
    // X and Y are converted to their plain range, so 0.5 becomes 0. Z and W go in as they are,
    // since their range is already 0 to 1.
    const float x = getParameterRange(xParameter).fromNormalised(getPosition(0));
    const float y = getParameterRange(yParameter).fromNormalised(getPosition(1));
    radialProcessor.setPosition(x, y, getPosition(2), getPosition(3));
    radialProcessor.updatePosition();
}

void Azimut4::Core::prepareSampleRate(float rate)
{
    radialProcessor.setSampleRate(rate);
    for (VicanekFilter<float>& filter : peakFilters)
    {
        filter.sampleRate = rate;
        filter.computeCoefficients();
    }
}

void Azimut4::Core::prepareBlockSize(int32_t n)
{
    radialProcessor.setBlockSize(n);
}

void Azimut4::Core::resetState()
{
    radialProcessor.reset();
    for (VicanekFilter<float>& filter : peakFilters)
        filter.resetHistory();
}

// Brings the peak filters up to date at the start of a block. Setters only store numbers and raise
// peakVersion, so the coefficients are never rewritten while a block is being filtered.
void Azimut4::Core::applyPeakSettings()
{
    // The version is read before the settings. A change that lands in between may be used in part
    // for one block, but it raises the version again, so the next block applies it whole.
    const uint32_t version = peakVersion.load(std::memory_order_acquire);
    if (version == appliedPeakVersion)
        return;
    appliedPeakVersion = version;
    bool anyGain = false;
    for (int k = 0; k < 3; ++k)
    {
        VicanekFilter<float>& filter = peakFilters[k];
        const PeakSetting& setting = peakSettings[k];
        filter.frequency = setting.frequency.load(std::memory_order_relaxed);
        filter.gain = static_cast<float>(
            std::pow(10.0, static_cast<double>(setting.gainDb.load(std::memory_order_relaxed)) * 0.05));
        filter.q = setting.q.load(std::memory_order_relaxed);
        filter.computeCoefficients();
        // The exact comparison works because 0 dB gives a gain of exactly 1. One peak with a gain
        // is enough to run all three filters.
        anyGain = anyGain || filter.gain != 1.0f;
    }
    // With every peak at 0 dB the stage is skipped: it would not change the
    // signal.
    peakStageActive = anyGain;
}

void Azimut4::Core::renderMono(const float* in, float* out, int32_t n)
{
    applyPeakSettings();
    radialProcessor.processMono(in, out, n);
    if (peakStageActive)
    {
        peakFilters[0].processBlock(out, out, n);
        peakFilters[1].processBlock(out, out, n);
        peakFilters[2].processBlock(out, out, n);
    }
}

void Azimut4::Core::renderMonoToStereo(const float* in, float* outL, float* outR, int32_t n)
{
    renderMono(in, outL, n);
    if (outR != outL)
        std::memcpy(outR, outL, static_cast<size_t>(n) * sizeof(float));
    // The pan is linear and the two gains add up to 1: 0.25 gives 0.75 left and 0.25 right, and
    // the centre gives 0.5 on each side. The copy to the right has to come first, because scaling
    // changes the left buffer. Mono rendering ignores the pan.
    const float p = pan.load(std::memory_order_relaxed);
    scaleBuffer(1.0f - p, outL, n);
    scaleBuffer(p, outR, n);
}

void Azimut4::Core::parameterChanged(int index, float value)
{
    RadialIR4DCabinetProcessor::CabinetProcessor& cabinet = radialProcessor.getCabinetProcessor();
    // The cases use value where the normalised number is wanted and plain where the setting is in
    // hertz, decibels, milliseconds or Q.
    const float plain = getPlainValue(index);
    switch (index)
    {
        case statusParameter:
            setProcessingState(value >= 0.5f ? ProcessingState::Active : ProcessingState::Bypassed);
            break;
        case xParameter:
        case yParameter:
        case zParameter:
        case wParameter:
            // Stored only: render() turns the position into a response, off
            // the audio thread.
            position[index - xParameter].store(value, std::memory_order_release);
            break;
        case resonanceParameter:
            cabinet.setResonanceMix(value);
            break;
        case highPassParameter:
            cabinet.setHighPassFrequency(plain);
            break;
        case lowPassParameter:
            cabinet.setLowPassFrequency(plain);
            break;
        case peak1FrequencyParameter:
        case peak2FrequencyParameter:
        case peak3FrequencyParameter:
            // Each peak takes three consecutive indices, so the distance from the first peak's
            // index divided by 3 is the filter number: index 10 is peak 2's frequency, and (10 -
            // 7) / 3 = 1.
            peakSettings[(index - peak1FrequencyParameter) / 3].frequency.store(plain, std::memory_order_relaxed);
            // Raised after the store, so that applyPeakSettings, on seeing the new version, also
            // sees the new value.
            peakVersion.fetch_add(1, std::memory_order_acq_rel);
            break;
        case peak1GainParameter:
        case peak2GainParameter:
        case peak3GainParameter:
            peakSettings[(index - peak1GainParameter) / 3].gainDb.store(plain, std::memory_order_relaxed);
            peakVersion.fetch_add(1, std::memory_order_acq_rel);
            break;
        case peak1QParameter:
        case peak2QParameter:
        case peak3QParameter:
            peakSettings[(index - peak1QParameter) / 3].q.store(plain, std::memory_order_relaxed);
            peakVersion.fetch_add(1, std::memory_order_acq_rel);
            break;
        case delayParameter:
            // At 0 ms only the mix is changed; the delay time keeps its last value.
            if (plain != 0.0f)
            {
                cabinet.delayCrossfader.setParameter(DelayMixer<float>::mixParameter, 1.0f);
                cabinet.delayCrossfader.setParameter(DelayMixer<float>::delayMsParameter, plain);
            }
            else
                cabinet.delayCrossfader.setParameter(DelayMixer<float>::mixParameter, 0.0f);
            break;
        case phaseParameter:
            cabinet.setPhaseInverted(value >= 0.5f);
            break;
        case levelParameter:
            cabinet.setOutputGain(static_cast<float>(std::pow(10.0, static_cast<double>(plain) * 0.05)));
            break;
        case panningParameter:
            pan.store(value, std::memory_order_relaxed);
            break;
        // Acts as a switch: any value above 0 turns it on.
        case lateReflectionsParameter:
            lateReflections.store(value > 0.0f, std::memory_order_relaxed);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- renderer

Azimut4::Azimut4(RadialIR4DCabinetProcessor::IRHandler* grid, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>("Azimut4", numParameters, 1, 2, sampleRate),
      crossfader(std::make_unique<Core>(grid, sampleRate), std::make_unique<Core>(grid, sampleRate), fadeMs, 0),
      worker(CabinetRenderWorker::getInstance()), grid(grid)
{
    defineRendererParameters(*this);
    // Both cores have already rendered the same default position in their own constructors, so the
    // request starts out equal to what is playing.
    for (int k = 0; k < 4; ++k)
        requestedPosition[k].store(getActiveCore().getValue(xParameter + k), std::memory_order_relaxed);
    applyAllParameters();
    // Registered last, so the worker is given this object only once its cores and requested
    // position are filled in.
    worker.add(this);
}

Azimut4::~Azimut4()
{
    // Done in the destructor's body because the cores are destroyed after it, and the worker
    // renders into them.
    worker.remove(this);
}

float Azimut4::limitedValue(int index, float value) const
{
    // NaN needs its own test: its comparisons are all false, so clamp would return it unchanged.
    // Other values are limited, for example 1.3 to 1.
    if (std::isnan(value))
        return getDefaultValue(index);
    return std::clamp(value, 0.0f, 1.0f);
}

float Azimut4::limitParameterValue(int index, float value)
{
    return limitedValue(index, value);
}

void Azimut4::parameterChanged(int index, float value)
{
    if (index < 0 || index >= numParameters)
        return;
    // Also reached with values stored unchecked (a program loaded without
    // the setters).
    value = limitedValue(index, value);
    if (isPositionParameter(index))
    {
        // The value is stored before the request is raised; the other way round, the worker could
        // answer the new request with the old position. The cores' own position parameters are not
        // set here.
        requestedPosition[index - xParameter].store(value, std::memory_order_relaxed);
        post();
        return;
    }
    crossfader.setParameter(index, value);
}

void Azimut4::setParameterRange(int index, const ParameterRange& range)
{
    ProgrammableComponent::setParameterRange(index, range);
    // The crossfader stores it and hands it to the active, then the standby
    // core.
    crossfader.setParameterRange(index, range);
}

void Azimut4::post()
{
    // The request is raised before the wake, otherwise the worker could wake, find nothing new and
    // go back to waiting.
    handOver.request();
    worker.wake();
}

// Brings the idle core up to the latest request. It passes through standbyRendering to
// standbyReady on success, or to standbyStale on failure, and does nothing when the last render
// already answers the latest request.
void Azimut4::serviceRenders()
{
    int state = standbyState.load(std::memory_order_acquire);
    // While the idle core is being faded in, the fade's end asks again.
    if (state == standbyRendering || state == standbyFading)
        return;
    // The number is read before the positions. A change made later gets a higher number and is
    // rendered in another pass instead of being lost.
    const uint64_t request = handOver.getLastRequest();
    // A stale core is rendered even if the request number matches, because its response is out of
    // date.
    if (state != standbyStale && renderedRequest.load(std::memory_order_relaxed) == request)
        return;
    // Fails if the audio thread has meanwhile turned standbyReady into standbyFading; the core
    // then belongs to the fade.
    if (!standbyState.compare_exchange_strong(state, standbyRendering, std::memory_order_acq_rel))
        return;

    // Looked up only after the claim, since a finished fade changes which core is the idle one.
    Core& standby = getStandbyCore();
    const bool stale = state == standbyStale;
    bool moved = false;
    float wanted[4];
    for (int k = 0; k < 4; ++k)
    {
        wanted[k] = requestedPosition[k].load(std::memory_order_relaxed);
        moved = moved || !(standby.getPosition(k) == wanted[k]);
    }
    try
    {
        uint64_t filterVersion = standby.getCabinetFilterVersion();
        bool refilter = false;
        {
            // The lock covers only the copy into renderFilter, so setCabinetFilter does not wait
            // for a whole render.
            const std::lock_guard<std::mutex> guard(requestLock);
            if (filterVersion != requestedFilterVersion)
            {
                renderFilter = requestedFilter;
                filterVersion = requestedFilterVersion;
                refilter = true;
            }
        }
        if (moved)
            standby.setPosition(wanted);
        // A new filter renders at the core's last position; a new position
        // (or a core left stale) renders once more.
        if (refilter)
            standby.setCabinetFilter(renderFilter.empty() ? nullptr : renderFilter.data(),
                                     static_cast<int32_t>(renderFilter.size()), filterVersion);
        // The stale case matters after a failed render: the position may already be stored, so
        // moved is false although no response was made for it. With a new filter alone,
        // setCabinetFilter has done the rendering.
        if (moved || (stale && !refilter))
            standby.render();
    }
    catch (...)
    {
        // Nothing adoptable: the playing core goes on, and the next wake
        // tries again.
        standbyState.store(standbyStale, std::memory_order_release);
        // A failed request is answered too, so completePendingRenders does not wait out its time
        // limit. The stale state keeps isPositionPending() true.
        handOver.answer(request);
        return;
    }
    // The order matters: whoever sees standbyReady must find the request number that belongs to
    // it, and whoever is released by the answer must find the core ready.
    renderedRequest.store(request, std::memory_order_release);
    standbyState.store(standbyReady, std::memory_order_release);
    handOver.answer(request);
}

// Waits until the worker has answered the latest request, at most longestRenderWait. It only waits
// for the render; the switch to the new response is left to beginFadeIfReady.
void Azimut4::completePendingRenders()
{
    // serviceRenders leaves requests unanswered during a fade, so waiting here would last until
    // the time limit.
    if (crossfader.isFading())
        return;
    const uint64_t request = handOver.getLastRequest();
    if (handOver.getLastAnswer() >= request)
        return;
    worker.wake();
    handOver.waitUntilAnswered(request, longestRenderWait);
}

// Stays true beyond the first render. A move goes through ready, fading and stale, then rendering
// and ready again for the other core, and only the block that finds both cores equal sets
// standbySettled.
bool Azimut4::isPositionPending() const
{
    return standbyState.load(std::memory_order_acquire) != standbySettled ||
           renderedRequest.load(std::memory_order_acquire) != handOver.getLastRequest();
}

// Positions are compared exactly, and filters by version number instead of by content.
bool Azimut4::standbyMatchesActive()
{
    Core& active = getActiveCore();
    Core& standby = getStandbyCore();
    for (int k = 0; k < 4; ++k)
        if (!(active.getPosition(k) == standby.getPosition(k)))
            return false;
    return active.getCabinetFilterVersion() == standby.getCabinetFilterVersion();
}

// Decides at a block's start whether the rendered idle core takes over. With immediately set, a
// running fade is completed at once and a ready core is swapped in without one.
void Azimut4::beginFadeIfReady(bool immediately)
{
    if (crossfader.isFading())
    {
        if (immediately)
        {
            crossfader.switchNow();
            fadeEnded();
        }
        return;
    }
    int state = standbyState.load(std::memory_order_acquire);
    if (state != standbyReady)
        return;
    // A newer position is being rendered: the old response plays on.
    if (renderedRequest.load(std::memory_order_acquire) != handOver.getLastRequest())
        return;
    // After a fade, the core left behind is rendered to the same position and becomes ready again.
    // Without this test that would start another fade, and the cores would swap without end.
    if (standbyMatchesActive())
    {
        standbyState.compare_exchange_strong(state, standbySettled, std::memory_order_acq_rel);
        return;
    }
    // Fails if the worker has claimed the core again for a newer request; the old response then
    // plays on.
    if (!standbyState.compare_exchange_strong(state, standbyFading, std::memory_order_acq_rel))
        return;
    if (immediately)
    {
        crossfader.switchNow();
        fadeEnded();
        return;
    }
    crossfader.startFade();
    if (!crossfader.isFading())
        fadeEnded(); // no fade buffers yet: swapped at once
}

void Azimut4::fadeEnded()
{
    // The core that was faded out takes the new position on the worker.
    standbyState.store(standbyStale, std::memory_order_release);
    // Posted after the state is stored, because a worker that still saw standbyFading would return
    // without rendering. The new number also makes completePendingRenders wait for this catch-up
    // render.
    post();
}

void Azimut4::renderMono(const float* in, float* out, int32_t n)
{
    beginFadeIfReady();
    // Noted before processing because the fade can run out inside the block. Comparing before and
    // after calls fadeEnded() once, in the block where the fade finishes.
    const bool wasFading = crossfader.isFading();
    crossfader.processMono(in, out, n);
    if (wasFading && !crossfader.isFading())
        fadeEnded();
}

void Azimut4::renderMonoToStereo(const float* in, float* outL, float* outR, int32_t n)
{
    beginFadeIfReady();
    const bool wasFading = crossfader.isFading();
    crossfader.processMonoToStereo(in, outL, outR, n);
    if (wasFading && !crossfader.isFading())
        fadeEnded();
}

void Azimut4::setCabinetFilter(const float* filter, int32_t length)
{
    {
        const std::lock_guard<std::mutex> guard(requestLock);
        // A null pointer or a length below 1 counts as an empty filter, which serviceRenders later
        // passes on as null with length 0.
        const size_t count = filter != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
        // The same content again raises no version and posts nothing, so it costs neither a render
        // nor a fade.
        if (requestedFilter.size() == count && std::equal(requestedFilter.begin(), requestedFilter.end(), filter))
            return;
        requestedFilter.assign(filter, filter + count);
        ++requestedFilterVersion;
    }
    post();
}

void Azimut4::computeCabinetFilter(float* out, const float* ir, int32_t irLength, float x, float y, float z, float w)
{
    // On a grid processor of its own, at the grid's rate (the filter is
    // computed from the blend before any resampling): neither core - the one
    // playing, nor the idle one that the worker may be rendering into or the
    // audio thread fading in - changes its response or its cabinet filter.
    const Core& core = getActiveCore();
    // Only x and y are converted to plain values, as in Core::render, so all four arguments are
    // expected normalised.
    const float plainX = plainThrough(core.getParameterRange(xParameter), x);
    const float plainY = plainThrough(core.getParameterRange(yParameter), y);
    RadialIR4DCabinetProcessor scratch(grid, grid->sampleRate, padSize, padLeft, padTop);
    scratch.computeCabinetFilter(out, ir, irLength, plainX, plainY, z, w);
}

void Azimut4::prepareSampleRate(float rate)
{
    // Taken before the change and held to the end of the scope, because serviceRenders works on
    // one of the crossfader's cores.
    const CabinetRenderWorker::Hold hold(worker, this);
    crossfader.setSampleRate(rate);
}

void Azimut4::prepareBlockSize(int32_t n)
{
    const CabinetRenderWorker::Hold hold(worker, this);
    crossfader.setBlockSize(n);
}

void Azimut4::resetState()
{
    crossfader.reset();
    // A response that is ready is adopted without a fade. One still being rendered is left for a
    // later block.
    beginFadeIfReady(true);
}
} // namespace Pyrix
