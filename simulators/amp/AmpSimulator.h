#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "circuit/AudioProcessorLite.h"
#include "core/OwnedPointersArray.h"
#include "dsp/crossfade/ProcessorChoiceFader.h"
#include "dsp/crossfade/SwitchFader.h"
#include "dsp/delay/DelayLine.h"
#include "framework/ParameterBinder.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"

namespace Pyrix
{
class PyrixTS999;
}

/**
    The mono amplifier stage: the six amplifier models, each framed by its
    fixed equalisation and output gain (AmplifierModel), and the overdrive
    pedal, behind 51 normalised parameters. Each block runs the active
    overdrive and then the active model, in place; the other models do not
    run and keep their own settings until they are selected again.
    "OD Status" (with the stomp-box switch) and "Amp Status" fade the pedal
    and the model in and out over a few milliseconds, counted per sample.
    "Amp Model" crossfades from the model that played to the new one over a
    few tens of milliseconds, both rendering meanwhile; the new model starts
    from its rest point (it is reset as its fade starts), not from the state
    it was left in, which no longer fits what it hears now. A model chosen
    during a crossfade follows when that one ends. The model that fades out
    keeps the knobs it had until its fade has ended (a program that leaves
    it sets them in the same block); their new values reach it at the block
    after. While the amplifier is
    switched off and faded out a new model is taken at once. A state set
    before the first block after construction or reset is taken at once.
    The pedal's digital path answers late (PyrixTS999::kDelaySamples); its
    bypass is delayed as much, and both are padded to a whole multiple of
    the latency quantum, so the simulator's latency is the same whatever is
    switched and its fades mix aligned signals. The models add no delay.

    Model order: 0 the Uberschall lead channel, 1 the JCM800, 2 the Plexi 1987,
    3 the Super Reverb, 4 the Bassman, 5 the SVT.

    Threads: setParameter (and everything that reaches parameterChanged) and
    setOverdriveSlotEnabled may be called from any thread, also from several
    at once. The value lives in the live program alone (its records are
    lock-free atomics); the call only marks that parameter (or the switch)
    changed, and the audio thread applies the marked ones, reading their
    values from the program, at the start of the next processing block, so
    the models, the active model and the overdrive are touched by the audio
    thread alone. Nothing on the audio thread locks or allocates. getValue
    answers the latest value stored. Preparation, reset and processing are
    serialised by the owner, as for every processor.

    Values are normalised: a NaN counts as 0 and anything outside 0..1 is
    clamped into it before it is stored, so a model never sees NaN through
    the simulator; indices outside 0..50 are refused.
*/
class AmpSimulator : public Pyrix::ProgrammableSpecializedAudioProcessor<double>
{
public:
    class AmplifierModel;

    static constexpr int kNumOverdrives = 1;

    // The six models, in the order of "Amp Model" and of their parameter
    // blocks.
    enum Model : int
    {
        uberschallModel = 0,
        jcm800Model,
        plexi1987Model,
        superReverbModel,
        bassmanModel,
        svtModel
    };
    static constexpr int kNumModels = svtModel + 1;

    // The controls of each guitar model's block ("Amp1" .. "Amp5") and of
    // the bass model's ("Amp6"), in block order.
    enum GuitarControl : int
    {
        guitarMode = 0,
        guitarGain,
        guitarBass,
        guitarMids,
        guitarTreble,
        guitarPresence,
        guitarVolume,
        kNumGuitarControls
    };
    enum BassControl : int
    {
        bassMode = 0,
        bassGain,
        bassUltraLow,
        bassUltraHigh,
        bassBass,
        bassMids,
        bassMidrange,
        bassTreble,
        bassVolume,
        kNumBassControls
    };

    // The pedal's controls, per pedal, in block order.
    enum OverdriveControl : int
    {
        overdriveDrive = 0,
        overdriveTone,
        overdriveLevel,
        kNumOverdriveControls
    };

    enum Parameter : int
    {
        odStatus = 0,
        odModel = 1,
        ampStatus = 2,
        ampModel = 3,
        od1Drive = 4,
        od1Tone = od1Drive + overdriveTone,
        od1Level = od1Drive + overdriveLevel,
        // The model blocks: kNumGuitarControls parameters for each of the
        // five guitar models, then kNumBassControls for the bass model.
        firstModelParameter = od1Drive + kNumOverdriveControls * kNumOverdrives,
        firstBassModelParameter = firstModelParameter + int{kNumGuitarControls} * int{svtModel}
    };
    static constexpr int kNumParameters = int{firstBassModelParameter} + int{kNumBassControls};

    /** The first parameter of model's block. */
    static constexpr int firstParameterOfModel(int model)
    {
        return model == svtModel ? static_cast<int>(firstBassModelParameter)
                                 : firstModelParameter + kNumGuitarControls * model;
    }
    /** The simulator parameter of a model's control (a GuitarControl, or a
        BassControl for the bass model): "Amp2 Gain" is
        modelParameter(jcm800Model, guitarGain). */
    static constexpr int modelParameter(int model, int control) { return firstParameterOfModel(model) + control; }

    explicit AmpSimulator(float sampleRate);
    ~AmpSimulator() override;

    /** Values are limited before the framework's setter stores them: NaN
        to 0, anything else clamped into 0..1. */
    float limitParameterValue(int index, float value) override;
    /** The framework's hook (reached by setParameter, applyAllParameters and
        loadProgram): marks the parameter's value in the live program, the
        one table of the simulator's parameters, for the next block. A value
        stored without the setter (a program loaded directly) is limited
        there first. */
    void parameterChanged(int index, float value) override;

    /** The stomp-box master switch: while disabled the overdrive copies its
        input whatever "OD Status" says. Taken at the next block; any
        thread. */
    void setOverdriveSlotEnabled(bool enabled);

    void prepareSampleRate(float rate) override;
    /** Preparation, never the audio thread: the latency is made a whole
        multiple of samples (at least 1) of the simulator's rate, by padding
        the pedal's and its bypass's delay: the oversampling factor around
        the simulator makes it a whole number of samples at the base rate.
        The delays are cleared. */
    void setLatencyQuantum(int samples);
    /** The same for every switch: the pedal's delay, padded (see
        setLatencyQuantum). */
    float getProcessingLatency() const override;
    /** Takes the latest settings, then brings every model and the pedal to
        rest for them. */
    void resetState() override;

    /** Not the audio thread in real time, and not while a block runs: takes
        the latest settings now (preparation and offline rendering). Nothing
        of the simulator is left to a worker: the pedal's tables, shared per
        sample rate, are there once it is prepared. */
    void completeHandOvers();

    /** Preparation, never the audio thread: takes the latest settings (see
        completeHandOvers), lets what they set gliding (the smoothed
        networks' controls, the factorised filters' cross-fades) run its
        course on silence, and resets. The next block so starts at rest at
        the settings themselves, as a simulator that has played for a while
        does after a reset. */
    void settle();

    /** The same on the audio thread in real time (lock-free, allocating
        nothing), for the first block after a preparation: only when settings
        arrived since the simulator last took them (hasPendingChanges), and
        on silence only as long as the longest glide a setting starts, to keep
        that block short. */
    void settleNewSettings();
    bool hasPendingChanges() const noexcept { return anyPending.load(std::memory_order_acquire); }

    using Pyrix::AudioProcessor::renderMono;
    void renderMono(const double* in, double* out, std::int32_t n) override;

    // Read access for the application and tests. The models and the pedal
    // belong to the audio thread: read them only while no block runs.
    AmplifierModel& getModel(int index) const { return *models.get(index); }
    AudioProcessorLite<double>& getOverdrive(int index) const { return *overdrives.get(index); }
    int getActiveModelIndex() const;
    const AmplifierModel* getActiveModel() const { return activeModel.load(std::memory_order_acquire); }
    const AudioProcessorLite<double>* getActiveOverdrive() const
    {
        return activeOverdrive.load(std::memory_order_acquire);
    }
    /** The samples (at the simulator's rate) the "Amp Model" crossfade
        under way has still to run, 0 with none: what follows the simulator
        can move with it. The audio thread, or while no block runs. */
    std::int32_t getModelCrossfadeRemaining() const { return modelChoice.getRemaining(); }
    const Pyrix::ParameterBinder& getModelBinder(int index) const { return modelBinders[index]; }
    const Pyrix::ParameterBinder& getOverdriveBinder() const { return overdriveBinder; }
    /** The model that owns simulator parameter index (a parameter of a model
        block), else -1. */
    static int modelOfParameter(int index);

private:
    static constexpr int kNoSlotRequest = -1;

    void buildModels(float sampleRate);
    void bindParameters();
    void defineParameters();
    // Audio thread (and the constructor): applies every changed record.
    void applyPendingChanges();
    // Renders that many seconds of silence, then resets (settle's end).
    void settleOnSilence(double seconds);
    // Whether the model plays only in a crossfade out, now or from this
    // block's choice on.
    bool isFadingOut(const AmplifierModel& model) const;
    // The effect of one parameter value on the models and the overdrive.
    void applyParameter(int index, float value);
    void applyOverdriveSlot(bool enabled);

    Pyrix::OwnedPointersArray<AmplifierModel> models{AmpSimulator::kNumModels};
    Pyrix::OwnedPointersArray<AudioProcessorLite<double>> overdrives{AmpSimulator::kNumOverdrives};
    Pyrix::PyrixTS999* pedal = nullptr; // overdrives' only entry
    std::atomic<AmplifierModel*> activeModel{nullptr};
    std::atomic<AudioProcessorLite<double>*> activeOverdrive{nullptr};
    std::array<Pyrix::ParameterBinder, kNumModels> modelBinders;
    Pyrix::ParameterBinder overdriveBinder;

    // Audio thread: the fades of the pedal's and the models' switches, and
    // the crossfade from one model to another.
    Pyrix::SwitchFader<double> overdriveFade;
    Pyrix::SwitchFader<double> modelFade;
    Pyrix::ProcessorChoiceFader<double> modelChoice;
    // The pedal's bypass as late as its answer, then both padded to the
    // latency (preparation sets their lengths); the delayed bypass of a
    // piece of alignmentPiece samples.
    static constexpr std::int32_t alignmentPiece = 512;
    int latencySamples = 0;
    Pyrix::DelayLine<double> bypassDelay{0.0f, 0.0f};
    Pyrix::DelayLine<double> paddingDelay{0.0f, 0.0f};
    std::array<double, alignmentPiece> bypassSamples{};
    // Audio thread: "Amp Model" was applied in this block.
    bool modelChosen = false;

    // Per parameter: whether the audio thread has yet to apply its value in
    // the live program. The writer stores the value, then raises the flag
    // (release); the reader lowers the flag (acquire), then loads the value,
    // so it never applies a value older than the one that raised the flag.
    std::array<std::atomic<bool>, kNumParameters> pending{};
    std::atomic<int> slotRequest{kNoSlotRequest};
    std::atomic<bool> anyPending{false};
};

// The frame's definition, so that every user of the simulator can own and
// delete its models.
#include "simulators/amp/AmpSimulatorAmplifierModel.h"
