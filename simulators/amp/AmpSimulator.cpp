#include "simulators/amp/AmpSimulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "core/String.h"
#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"
#include "simulators/amp/AmpSimulatorAmplifierModel.h"

#include "simulators/amp/AmpegSVT.h"
#include "simulators/amp/BognerUberschall.h"
#include "simulators/amp/FenderBassman.h"
#include "simulators/amp/FenderSuperReverb.h"
#include "simulators/amp/MarshallJCM800.h"
#include "simulators/amp/MarshallPlexi1987.h"
#include "simulators/amp/PyrixTS999.h"

namespace
{
using Filters = AmpSimulator::AmplifierModel::Filters;
using Circuit = AudioProcessorLite<double>;

// The circuit of model k at the rate.
std::unique_ptr<Circuit> makeModelCircuit(int k, float rate)
{
    switch (k)
    {
        case AmpSimulator::uberschallModel:
            return std::make_unique<Pyrix::BognerUberschall>(rate);
        case AmpSimulator::jcm800Model:
            return std::make_unique<Pyrix::MarshallJCM800>(rate);
        case AmpSimulator::plexi1987Model:
            return std::make_unique<Pyrix::MarshallPlexi1987>(rate);
        case AmpSimulator::superReverbModel:
            return std::make_unique<Pyrix::FenderSuperReverb>(rate);
        case AmpSimulator::bassmanModel:
            return std::make_unique<Pyrix::FenderBassman>(rate);
        default:
            return std::make_unique<Pyrix::AmpegSVT>(rate);
    }
}

// The six circuit models, each built (and settled) on a thread of its own:
// the models share nothing but the read-only tube tables, which are built
// once on first request whatever thread asks, so the result is the same as a
// construction one after the other, in about the time of the slowest model.
// A model whose thread cannot be started is built on the calling thread; a
// model's exception passes to the caller once every thread has ended.
std::array<std::unique_ptr<Circuit>, AmpSimulator::kNumModels> buildCircuits(float rate)
{
    constexpr int count = AmpSimulator::kNumModels;
    std::array<std::unique_ptr<Circuit>, count> circuits;
    std::array<std::exception_ptr, count> failures;
    auto build = [&circuits, &failures, rate](int k) {
        try
        {
            circuits[static_cast<size_t>(k)] = makeModelCircuit(k, rate);
        }
        catch (...)
        {
            failures[static_cast<size_t>(k)] = std::current_exception();
        }
    };

    std::array<std::thread, count> workers;
    struct JoinAll
    {
        std::array<std::thread, count>& threads;
        ~JoinAll()
        {
            for (std::thread& t : threads)
                if (t.joinable())
                    t.join();
        }
    } joinAll{workers};

    for (int k = 1; k < count; ++k)
    {
        try
        {
            workers[static_cast<size_t>(k)] = std::thread(build, k);
        }
        catch (const std::system_error&)
        {
            // No thread: built below on this one.
        }
    }
    build(0);
    for (int k = 1; k < count; ++k)
    {
        std::thread& worker = workers[static_cast<size_t>(k)];
        if (worker.joinable())
            worker.join();
        else
            build(k);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return circuits;
}

// Output gain and number of pre and post filters of each model.
struct ModelFrame
{
    double outputGain;
    int preCount;
    int postCount;
};
constexpr ModelFrame kModelFrames[AmpSimulator::kNumModels] = {
    {0.666, 1, 1}, {1.0, 1, 1}, {1.0, 1, 1}, {1.0, 1, 1}, {1.0, 1, 1}, {1.0, 2, 2},
};

// The model parameter each control of a model's block drives, in control
// order (GuitarControl, or BassControl for the bass model).
using Uberschall = PyrixLib::Uberschall;
using Plexi = PyrixLib::Plexi1987;
using SuperReverb = PyrixLib::SuperReverb;
using Svt = PyrixLib::AmpegSVT;
// The lead channel; "Mode" drives "Lead Shape".
constexpr int kUberschallTargets[] = {Uberschall::kLeadShape, Uberschall::kLeadGain,   Uberschall::kLeadBass,
                                      Uberschall::kLeadMids,  Uberschall::kLeadTreble, Uberschall::kLeadPresence,
                                      Uberschall::kLeadVolume};
// The JCM800 and the Bassman: every control to the compact control of its name.
constexpr int kCompactTargets[] = {PyrixLib::kCompactMode,  PyrixLib::kCompactGain,   PyrixLib::kCompactBass,
                                   PyrixLib::kCompactMids,  PyrixLib::kCompactTreble, PyrixLib::kCompactPresence,
                                   PyrixLib::kCompactVolume};
// "Mode" drives "Channel".
constexpr int kPlexiTargets[] = {Plexi::kChannel, Plexi::kGain,     Plexi::kBass,  Plexi::kMids,
                                 Plexi::kTreble,  Plexi::kPresence, Plexi::kVolume};
// "Mode" drives the unnamed bright switch.
constexpr int kSuperReverbTargets[] = {SuperReverb::kBrightSwitch, SuperReverb::kGain,   SuperReverb::kBass,
                                       SuperReverb::kMids,         SuperReverb::kTreble, SuperReverb::kPresence,
                                       SuperReverb::kVolume};
// The first channel's controls.
constexpr int kSvtTargets[] = {Svt::modeParameter,      Svt::gainParameter,   Svt::ultraLowParameter,
                               Svt::ultraHighParameter, Svt::bassParameter,   Svt::midsParameter,
                               Svt::midRangeParameter,  Svt::trebleParameter, Svt::volumeParameter};
static_assert(std::size(kUberschallTargets) == AmpSimulator::kNumGuitarControls &&
              std::size(kCompactTargets) == AmpSimulator::kNumGuitarControls &&
              std::size(kPlexiTargets) == AmpSimulator::kNumGuitarControls &&
              std::size(kSuperReverbTargets) == AmpSimulator::kNumGuitarControls &&
              std::size(kSvtTargets) == AmpSimulator::kNumBassControls);

// Model order.
constexpr std::span<const int> kModelTargets[AmpSimulator::kNumModels] = {
    kUberschallTargets, kCompactTargets, kPlexiTargets, kSuperReverbTargets, kCompactTargets, kSvtTargets};

// The pedal's controls to the pedal's own parameters.
struct OverdriveRoute
{
    int control;
    int target;
};
constexpr OverdriveRoute kOverdriveRoutes[] = {
    {AmpSimulator::overdriveDrive, PyrixLib::TS999::kDrive},
    {AmpSimulator::overdriveTone, PyrixLib::TS999::kTone},
    {AmpSimulator::overdriveLevel, PyrixLib::TS999::kLevel},
};

// NaN counts as 0; everything else is clamped into 0..1.
float normalised(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

std::int32_t statusOf(float value)
{
    return value >= 0.5f ? Circuit::kActiveState : Circuit::kBypassedState;
}

// Whether a circuit processes: its forced state, unless that is "not
// forced", else its own.
bool processes(const Circuit& circuit)
{
    const std::int32_t effective = circuit.forcedState == Circuit::kActiveState ? circuit.state : circuit.forcedState;
    return effective == Circuit::kActiveState;
}

// The samples a switch fade takes at a time (its scratch buffers); longer
// blocks fade in pieces.
constexpr std::int32_t kFadePiece = 512;

// The longest glide a setting starts: a smoothed network's control reaches
// its target in under 20 ms, a factorised filter's cross-fade takes 10 ms;
// and the settling time of a preparation, well beyond it.
constexpr double kLongestGlideSeconds = 0.03;
constexpr double kSettlingSeconds = 0.1;
} // namespace

AmpSimulator::AmpSimulator(float sampleRate)
    : Pyrix::ProgrammableSpecializedAudioProcessor<double>(Pyrix::String("AmpSimulator"), kNumParameters, 1, 1,
                                                           sampleRate)
{
    models.setSize(kNumModels);
    overdrives.setSize(kNumOverdrives);
    overdriveFade.prepare(sampleRate, kFadePiece);
    modelFade.prepare(sampleRate, kFadePiece);
    modelChoice.prepare(sampleRate, kFadePiece);
    buildModels(sampleRate);

    pedal = std::make_unique<Pyrix::PyrixTS999>(sampleRate).release();
    overdrives.set(0, pedal);
    bypassDelay.setMaxDelay(Pyrix::PyrixTS999::kWholeDelaySamples);
    bypassDelay.setDelay(Pyrix::PyrixTS999::kWholeDelaySamples, Pyrix::delayUnitSamples);
    setLatencyQuantum(1);

    bindParameters();
    activeOverdrive.store(overdrives.get(0), std::memory_order_release);
    activeModel.store(models.get(0), std::memory_order_release);

    defineParameters();
    applyAllParameters();
    applyPendingChanges();

    // The fixed circuit settings (the Marshalls' bias in particular) move the
    // operating point the models settled at when they were built; a reset
    // brings every model to its settled state for the settings it now has,
    // so a new simulator is silent for silent input.
    resetState();
}

AmpSimulator::~AmpSimulator()
{
    // The overdrive, then the six models (each with its adapter and filters).
    overdrives.deleteObjects();
    models.deleteObjects();
}

void AmpSimulator::buildModels(float sampleRate)
{
    std::array<std::unique_ptr<Circuit>, kNumModels> circuits = buildCircuits(sampleRate);
    for (int k = 0; k < kNumModels; ++k)
    {
        auto pre = AmplifierModel::makeFlatFilters(kModelFrames[k].preCount, sampleRate);
        auto post = AmplifierModel::makeFlatFilters(kModelFrames[k].postCount, sampleRate);
        auto model = std::make_unique<AmplifierModel>(std::move(circuits[static_cast<size_t>(k)]), std::move(pre),
                                                      std::move(post), kModelFrames[k].outputGain, sampleRate);
        models.set(k, model.release());
    }

    // The fixed equalisation: peaking filters (type 3), all designed at the
    // simulator's rate. (The bass model's four are tuned for 44100 Hz, the
    // rate the application builds the simulator at; designing them at any
    // other construction rate keeps their frequencies right for a simulator
    // that is never given a new rate, and gives the same coefficients as a
    // design at 44100 Hz followed by a rate change.)
    constexpr int peak = AmplifierModel::Filter::peak;
    auto preOf = [this](int k) -> AmplifierModel::Filters& {
        return const_cast<AmplifierModel::Filters&>(models.get(k)->getPreFilters());
    };
    auto postOf = [this](int k) -> AmplifierModel::Filters& {
        return const_cast<AmplifierModel::Filters&>(models.get(k)->getPostFilters());
    };
    preOf(uberschallModel).set(0, AmplifierModel::setModelEqFilter(peak, 1000.0f, 0.9f, 4.0f, 0.0f, sampleRate));
    preOf(jcm800Model).set(0, AmplifierModel::setModelEqFilter(peak, 1200.0f, 1.3f, 6.0f, 19.0f, sampleRate));
    preOf(plexi1987Model).set(0, AmplifierModel::setModelEqFilter(peak, 1100.0f, 0.75f, 6.0f, 10.0f, sampleRate));
    preOf(svtModel).set(0, AmplifierModel::setModelEqFilter(peak, 270.0f, 2.3f, 8.5f, 3.0f, sampleRate));
    preOf(svtModel).set(1, AmplifierModel::setModelEqFilter(peak, 4000.0f, 0.55f, -6.0f, 0.0f, sampleRate));
    postOf(svtModel).set(0, AmplifierModel::setModelEqFilter(peak, 5800.0f, 0.08f, 12.8f, 0.0f, sampleRate));
    postOf(svtModel).set(1, AmplifierModel::setModelEqFilter(peak, 170.0f, 0.19f, -12.64f, 0.0f, sampleRate));

    // The fixed circuit settings: the Uberschall's lead channel and the bias
    // of the two Marshalls.
    models.get(uberschallModel)->setParameter(PyrixLib::Uberschall::kChannel, 1.0f);
    models.get(jcm800Model)->setParameter(PyrixLib::kCompactBiasMain, 0.27f);
    models.get(plexi1987Model)->setParameter(PyrixLib::Plexi1987::kBiasMain, 0.33f);
}

void AmpSimulator::bindParameters()
{
    for (int k = 0; k < kNumModels; ++k)
    {
        const std::span<const int> targets = kModelTargets[k];
        Pyrix::ParameterBinder& binder = modelBinders[static_cast<size_t>(k)];
        for (int control = 0; control < static_cast<int>(targets.size()); ++control)
            binder.bind(modelParameter(k, control), targets[static_cast<size_t>(control)]);
    }
    for (const OverdriveRoute& route : kOverdriveRoutes)
        overdriveBinder.bind(od1Drive + route.control, route.target);
}

void AmpSimulator::defineParameters()
{
    const Pyrix::ParameterRange range(0.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true);
    defineParameter(odStatus, "OD Status", 0.0f, range);
    defineParameter(odModel, "OD Model", 0.0f, range);
    defineParameter(ampStatus, "Amp Status", 1.0f, range);
    defineParameter(ampModel, "Amp Model", 0.0f, range);

    static const char* const overdriveControls[kNumOverdriveControls] = {" Drive", " Tone", " Level"};
    static const float overdriveDefaults[kNumOverdriveControls] = {0.0f, 0.5f, 0.5f};
    for (int od = 0; od < kNumOverdrives; ++od)
        for (int c = 0; c < kNumOverdriveControls; ++c)
            defineParameter(od1Drive + kNumOverdriveControls * od + c,
                            Pyrix::String("OD") + Pyrix::String(od + 1, "%i") + overdriveControls[c],
                            overdriveDefaults[c], range);

    // "Amp1" .. "Amp6": the blocks in model order.
    static const char* const guitarControls[kNumGuitarControls] = {" Mode",   " Gain",     " Bass",  " Mids",
                                                                   " Treble", " Presence", " Volume"};
    for (int k = 0; k < svtModel; ++k)
        for (int c = 0; c < kNumGuitarControls; ++c)
            defineParameter(modelParameter(k, c), Pyrix::String("Amp") + Pyrix::String(k + 1, "%i") + guitarControls[c],
                            c == guitarMode ? 0.0f : 0.5f, range);

    static const char* const bassControls[kNumBassControls] = {" Mode", " Gain",     " UL",     " UH",    " Bass",
                                                               " Mids", " Midrange", " Treble", " Volume"};
    for (int c = 0; c < kNumBassControls; ++c)
        defineParameter(modelParameter(svtModel, c),
                        Pyrix::String("Amp") + Pyrix::String(svtModel + 1, "%i") + bassControls[c],
                        c <= bassUltraHigh && c != bassGain ? 0.0f : 0.5f, range);
}

int AmpSimulator::modelOfParameter(int index)
{
    if (index < firstModelParameter || index >= kNumParameters)
        return -1;
    return index >= firstBassModelParameter ? static_cast<int>(svtModel)
                                            : (index - firstModelParameter) / kNumGuitarControls;
}

int AmpSimulator::getActiveModelIndex() const
{
    const AmplifierModel* active = getActiveModel();
    for (int k = 0; k < kNumModels; ++k)
        if (models.get(k) == active)
            return k;
    return -1;
}

float AmpSimulator::limitParameterValue(int, float value)
{
    return normalised(value);
}

void AmpSimulator::parameterChanged(int index, float value)
{
    if (!hasParameter(index))
        return;
    // The setter stored the value limited already; applyAllParameters and a
    // program loaded without the setters bring what the program holds.
    const float limited = normalised(value);
    if (!(limited == value))
        liveProgram.setValue(index, limited);
    pending[static_cast<size_t>(index)].store(true, std::memory_order_release);
    anyPending.store(true, std::memory_order_release);
}

void AmpSimulator::setOverdriveSlotEnabled(bool enabled)
{
    slotRequest.store(enabled ? 1 : 0, std::memory_order_release);
    anyPending.store(true, std::memory_order_release);
}

void AmpSimulator::applyPendingChanges()
{
    // Lowering the summary flag before the scan: a change stored during the
    // scan raises it again and is taken at the next block at the latest.
    if (!anyPending.exchange(false, std::memory_order_acquire))
        return;
    bool heldBack = false;
    for (int i = 0; i < kNumParameters; ++i)
    {
        std::atomic<bool>& changed = pending[static_cast<size_t>(i)];
        if (!changed.load(std::memory_order_relaxed))
            continue;
        // A model that fades out plays the settings it had to the end of
        // its fade (the sound a new program replaces); its knobs follow at
        // the first block after it.
        const int k = modelOfParameter(i);
        if (k >= 0 && isFadingOut(*models.get(k)))
        {
            heldBack = true;
            continue;
        }
        // Limited again: a program loaded without the setters holds its
        // values as loaded until parameterChanged has limited them.
        if (changed.exchange(false, std::memory_order_acquire))
            applyParameter(i, normalised(liveProgram.getParameterValue(i)));
    }
    if (heldBack)
        anyPending.store(true, std::memory_order_release);
    const int slot = slotRequest.exchange(kNoSlotRequest, std::memory_order_acquire);
    if (slot != kNoSlotRequest)
        applyOverdriveSlot(slot != 0);
    // The model is chosen after the block's other changes: a model that
    // fades in starts from the rest point of the settings it is to play
    // with (a program sets its knobs in the same block), not from that of
    // its old ones with the knobs gliding on from there.
    if (modelChosen)
    {
        modelChosen = false;
        modelChoice.choose(*activeModel.load(std::memory_order_relaxed));
    }
}

bool AmpSimulator::isFadingOut(const AmplifierModel& model) const
{
    if (&model == modelChoice.getOutgoing())
        return true;
    // The model heard now, with another one chosen in this block that will
    // fade in over it.
    return modelChosen && !modelChoice.isFading() && !modelChoice.takesNextChoiceAtOnce() &&
           &model == modelChoice.getChosen() && &model != activeModel.load(std::memory_order_relaxed) &&
           modelFade.isHeard(model);
}

void AmpSimulator::applyParameter(int index, float value)
{
    switch (index)
    {
        case odStatus:
        {
            const std::int32_t s = statusOf(value);
            for (int i = 0; i < overdrives.size(); ++i)
            {
                Circuit* overdrive = overdrives.get(i);
                if (overdrive->state != s)
                {
                    overdrive->state = s;
                    overdrive->updateProcessFunctions();
                }
            }
            return;
        }
        case odModel:
        {
            int i = static_cast<int>(value);
            const int last = overdrives.size() - 1;
            i = i < 0 ? 0 : (i > last ? last : i);
            activeOverdrive.store(overdrives.get(i), std::memory_order_release);
            return;
        }
        case ampStatus:
        {
            const std::int32_t s = statusOf(value);
            for (int k = 0; k < kNumModels; ++k)
                models.get(k)->setProcessingState(s);
            return;
        }
        case ampModel:
        {
            int i = static_cast<int>(value * static_cast<float>(kNumModels));
            i = i < 0 ? 0 : (i >= kNumModels ? kNumModels - 1 : i);
            activeModel.store(models.get(i), std::memory_order_release);
            modelChosen = true;
            return;
        }
        default:
            break;
    }

    if (index >= od1Drive && index < od1Drive + 3 * kNumOverdrives)
    {
        const int od = (index - od1Drive) / 3;
        const int source = (index - od1Drive) % 3 + od1Drive;
        if (od >= overdrives.size() || !overdriveBinder.isIndexBound(source))
            return;
        overdrives.get(od)->setRecordedParameter(overdriveBinder.getBoundIndex(source), value);
        return;
    }

    const int k = modelOfParameter(index);
    if (k < 0 || !modelBinders[static_cast<size_t>(k)].isIndexBound(index))
        return;
    models.get(k)->setParameter(modelBinders[static_cast<size_t>(k)].getBoundIndex(index), value);
}

void AmpSimulator::applyOverdriveSlot(bool enabled)
{
    const std::int32_t f = enabled ? Circuit::kActiveState : Circuit::kBypassedState;
    for (int i = 0; i < overdrives.size(); ++i)
    {
        Circuit* overdrive = overdrives.get(i);
        if (overdrive->forcedState != f)
        {
            overdrive->forcedState = f;
            overdrive->updateProcessFunctions();
        }
    }
}

void AmpSimulator::prepareSampleRate(float rate)
{
    overdriveFade.prepare(rate, 0);
    modelFade.prepare(rate, 0);
    modelChoice.prepare(rate, 0);
    for (int k = 0; k < kNumModels; ++k)
        models.get(k)->setSampleRate(rate);
    for (int i = 0; i < overdrives.size(); ++i)
    {
        Circuit* overdrive = overdrives.get(i);
        overdrive->sampleRate = rate;
        overdrive->prepare(rate);
    }
}

void AmpSimulator::setLatencyQuantum(int samples)
{
    const int quantum = std::max(1, samples);
    const int pedalDelay = Pyrix::PyrixTS999::kWholeDelaySamples;
    latencySamples = (pedalDelay + quantum - 1) / quantum * quantum;
    paddingDelay.setMaxDelay(latencySamples - pedalDelay);
    paddingDelay.setDelay(latencySamples - pedalDelay, Pyrix::delayUnitSamples);
    bypassDelay.clear();
    paddingDelay.clear();
}

float AmpSimulator::getProcessingLatency() const
{
    return static_cast<float>(latencySamples);
}

void AmpSimulator::resetState()
{
    // The rest state is that of the settings the next block plays with.
    applyPendingChanges();
    bypassDelay.clear();
    paddingDelay.clear();
    for (int k = 0; k < kNumModels; ++k)
        models.get(k)->reset();
    for (int i = 0; i < overdrives.size(); ++i)
        overdrives.get(i)->reset();
    overdriveFade.snap();
    modelFade.snap();
    modelChoice.settle();
    modelChoice.snap();
}

void AmpSimulator::completeHandOvers()
{
    // The pedal builds its tables when it is prepared and hands nothing over
    // later; the amp side has only its pending settings to apply.
    applyPendingChanges();
}

void AmpSimulator::settle()
{
    completeHandOvers();
    settleOnSilence(kSettlingSeconds);
}

void AmpSimulator::settleNewSettings()
{
    if (!hasPendingChanges())
        return;
    applyPendingChanges();
    settleOnSilence(kLongestGlideSeconds);
}

void AmpSimulator::settleOnSilence(double seconds)
{
    const std::array<double, kFadePiece> silence{};
    std::array<double, kFadePiece> out{};
    const auto total = static_cast<std::int64_t>(std::ceil(static_cast<double>(getSampleRate()) * seconds));
    for (std::int64_t done = 0; done < total; done += kFadePiece)
        renderMono(silence.data(), out.data(),
                   static_cast<std::int32_t>(std::min<std::int64_t>(kFadePiece, total - done)));
    resetState();
}

void AmpSimulator::renderMono(const double* in, double* out, std::int32_t n)
{
    applyPendingChanges();
    Circuit* overdrive = activeOverdrive.load(std::memory_order_acquire);
    const bool pedalOn = processes(*overdrive);
    for (std::int32_t done = 0; done < n; done += alignmentPiece)
    {
        // The bypass is heard as late as the pedal answers, so switching the
        // pedal moves neither the latency nor the sound in time; both are
        // then padded to the latency.
        const std::int32_t count = std::min(alignmentPiece, n - done);
        for (std::int32_t i = 0; i < count; ++i)
            bypassSamples[static_cast<size_t>(i)] = bypassDelay.process(in[done + i]);
        overdriveFade.processMono(
            pedalOn, in + done, bypassSamples.data(), out + done, count,
            [overdrive](const double* x, double* y, std::int32_t m) { overdrive->renderMono(x, y, m); },
            [overdrive](const double* x, double* y, std::int32_t m) { overdrive->processMono(x, y, m); });
        if (paddingDelay.getDelay() > 0)
            for (std::int32_t i = 0; i < count; ++i)
                out[done + i] = paddingDelay.process(out[done + i]);
    }

    // The models are all on or all off ("Amp Status"); the crossfade between
    // two of them runs inside the switch's fade. Once the amplifier is off
    // and faded out, a crossfade has nothing to be heard in and ends.
    AmplifierModel& model = *activeModel.load(std::memory_order_acquire);
    const bool on = model.getEffectiveState() == Pyrix::ProcessingState::Active;
    if (!modelFade.isHeard(model))
        modelChoice.settle();
    modelFade.processMono(
        on, out, out, n,
        [this](const double* x, double* y, std::int32_t count) { modelChoice.renderMono(x, y, count); },
        [this, on, &model](const double* x, double* y, std::int32_t count) {
            if (on)
                modelChoice.renderMono(x, y, count);
            else
                model.processMono(x, y, count);
        });
}
