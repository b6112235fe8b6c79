#pragma once

#include "core/RelaxedAtomic.h"
#include "framework/AudioComponent.h"
#include "framework/ProcessingState.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Pyrix
{
// The public entries and the overridable routines of one sample type T: the
// float and the double path of AudioProcessor are this one declaration, and
// AudioProcessor.cpp defines both from one set of templates.
#define PYRIX_AUDIO_PROCESSOR_PATH(T)                                                                                  \
    virtual void processChannels(const T* const* inputs, T* const* outputs, std::int32_t numInputs,                    \
                                 std::int32_t numOutputs, std::int32_t n);                                             \
    virtual void processMono(const T* in, T* out, std::int32_t n);                                                     \
    virtual void processMonoToDual(const T* in, T* out1, T* out2, std::int32_t n);                                     \
    virtual void processMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n);                                   \
    virtual void processStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n);                          \
    virtual void processDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);                        \
    void runMono(const T* in, T* out, std::int32_t n)                                                                  \
    {                                                                                                                  \
        processMono(in, out, n);                                                                                       \
    }                                                                                                                  \
    void runMonoToDualMono(const T* in, T* out1, T* out2, std::int32_t n)                                              \
    {                                                                                                                  \
        processMonoToDual(in, out1, out2, n);                                                                          \
    }                                                                                                                  \
    void runMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n)                                                \
    {                                                                                                                  \
        processMonoToStereo(in, outL, outR, n);                                                                        \
    }                                                                                                                  \
    void runStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n)                                       \
    {                                                                                                                  \
        processStereo(inL, inR, outL, outR, n);                                                                        \
    }                                                                                                                  \
    void runDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                                     \
    {                                                                                                                  \
        processDualMono(in1, in2, out1, out2, n);                                                                      \
    }                                                                                                                  \
    virtual void renderMono(const T* in, T* out, std::int32_t n);                                                      \
    virtual void renderMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n);                                    \
    virtual void renderMonoToDual(const T* in, T* out1, T* out2, std::int32_t n);                                      \
    virtual void renderStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n);                           \
    virtual void renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);                         \
    virtual void muteMono(const T* in, T* out, std::int32_t n);                                                        \
    virtual void muteMonoToDual(const T* in, T* out1, T* out2, std::int32_t n);                                        \
    virtual void muteMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n);                                      \
    virtual void muteStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n);                             \
    virtual void muteDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);                           \
    virtual void runInMono(const T* in, T* out, std::int32_t n);                                                       \
    virtual void runInMonoToDual(const T* in, T* out1, T* out2, std::int32_t n);                                       \
    virtual void runInMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n);                                     \
    virtual void runInStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n);                            \
    virtual void runInDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);                          \
    virtual void tailMono(const T* in, T* out, std::int32_t n);                                                        \
    virtual void tailMonoToDual(const T* in, T* out1, T* out2, std::int32_t n);                                        \
    virtual void tailMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n);                                      \
    virtual void tailStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n);                             \
    virtual void tailDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);                           \
    virtual void bypassMono(const T* in, T* out, std::int32_t n);                                                      \
    virtual void bypassMonoToDual(const T* in, T* out1, T* out2, std::int32_t n);                                      \
    virtual void bypassMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n);                                    \
    virtual void bypassStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n);                           \
    virtual void bypassDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);
// Base of every signal processor: channel counts, tempo, a processing-state
// machine with a master state that overrides it, five channel forms with one
// public entry per form and sample type, and a table of routine pointers.
//
// Every state or mode change rebuilds the routine table, so a public entry
// is one indirect call with no test of state or mode. The table is read by
// the audio thread while another thread may rebuild it: each entry is a
// plain function pointer held in an atomic and written whole (relaxed), so a
// call that meets a rebuild runs either the old or the new routine.
//
// Calling order expected from an owner: construct; setSampleRate and
// setBlockSize; optionally setChannelMode; then processing calls of at most
// the block size each; reset whenever the signal history must be dropped.
class AudioProcessor : public AudioComponent
{
public:
    // The routine pointers of one sample type.
    template <typename T>
    struct Routines
    {
        using Multichannel = void (*)(AudioProcessor&, const T* const*, T* const*, std::int32_t, std::int32_t,
                                      std::int32_t);
        using Mono = void (*)(AudioProcessor&, const T*, T*, std::int32_t);
        using OneToTwo = void (*)(AudioProcessor&, const T*, T*, T*, std::int32_t);
        using TwoToTwo = void (*)(AudioProcessor&, const T*, const T*, T*, T*, std::int32_t);

        std::atomic<Multichannel> multichannel{nullptr};
        std::atomic<Mono> mono{nullptr};
        std::atomic<OneToTwo> monoToDual{nullptr};
        std::atomic<OneToTwo> monoToStereo{nullptr};
        std::atomic<TwoToTwo> stereo{nullptr};
        std::atomic<TwoToTwo> dualMono{nullptr};
    };

    // The duration of a transition until setTransition is called.
    static constexpr double defaultTransitionMs = 250.0;

    AudioProcessor(std::int32_t numInputs, std::int32_t numOutputs, float sampleRate);
    ~AudioProcessor() override = default;

    // Keeps the transition's duration in milliseconds (its length in samples
    // is recomputed for the new rate, even when the rate is unchanged), then
    // behaves as AudioComponent::setSampleRate.
    void setSampleRate(float rate) override;

    // Public entries, one per form for each sample type (see
    // PYRIX_AUDIO_PROCESSOR_PATH). In-place calls pass the same buffer as
    // input and output. Multichannel (processChannels): inputs and outputs
    // are arrays of channel buffers; the channel mode chooses the form (an
    // unknown mode outputs silence).
    //
    // The same entries under the names the effect owners call them by: run*
    // for every form and sample type, and *Block for the float entries of
    // the mono, mono-to-stereo and stereo forms. Each one forwards to the
    // entry of its form, so the routine table and sample-type conversion
    // apply as above.
    //
    // The routines behind the entries, overridable per sample type:
    // - render*: active. The base renders nothing for Mono, Stereo and
    //   DualMono; the one-input, two-output forms render Mono into the first
    //   output and copy it to the second.
    // - mute*: clear every output of the form.
    // - runIn*: render, clear the outputs, advance the transition.
    // - tail*: pass the dry input, add the response to silence (rendered in
    //   chunks of 32 samples), advance the transition.
    // - bypass*: copy each input to its output(s).
    PYRIX_AUDIO_PROCESSOR_PATH(float)
    PYRIX_AUDIO_PROCESSOR_PATH(double)

    void processMonoBlock(const float* in, float* out, std::int32_t n) { processMono(in, out, n); }
    void processMonoToStereoBlock(const float* in, float* outL, float* outR, std::int32_t n)
    {
        processMonoToStereo(in, outL, outR, n);
    }
    void processStereoBlock(const float* inL, const float* inR, float* outL, float* outR, std::int32_t n)
    {
        processStereo(inL, inR, outL, outR, n);
    }

    // Whether the channel counts allow a mode (nothing enforces it; owners ask
    // before choosing a mode).
    virtual bool supportsChannelMode(std::int32_t mode) const;

    // The bypass latency while the master or own state is Bypassed,
    // otherwise the processing latency (samples).
    virtual float getLatency() const;
    virtual float getProcessingLatency() const;
    virtual float getBypassLatency() const;

    // Hooks, empty here.
    virtual void tempoChanged(float bpm);
    virtual void masterStateChanging(std::int32_t state, bool force);
    virtual void masterStateChanged(std::int32_t state);
    virtual void processingStateChanging(std::int32_t state);
    virtual void processingStateChanged(std::int32_t state);
    virtual void channelModeChanged(std::int32_t mode);
    virtual void ensureInputBuffers(std::int32_t count);
    virtual void ensureOutputBuffers(std::int32_t count);

    // State setters (not virtual).
    void setProcessingState(std::int32_t state);
    void setMasterState(std::int32_t state, bool force);
    void setChannelMode(std::int32_t mode);
    // Length and target of the next muted run-in or bypass with tail; changes
    // no state. With restart the transition counter starts again at 0.
    void setTransition(float ms, std::int32_t targetState, bool restart);
    void setTempo(float bpm);

    std::int32_t getProcessingState() const { return processingState.load(std::memory_order_relaxed); }
    std::int32_t getMasterState() const { return masterState.load(std::memory_order_relaxed); }
    // masterState when it differs from Active, otherwise processingState.
    std::int32_t getEffectiveState() const;
    std::int32_t getChannelMode() const { return channelMode.load(std::memory_order_relaxed); }
    std::int32_t getNumInputs() const { return numInputs; }
    std::int32_t getNumOutputs() const { return numOutputs; }
    float getTempo() const { return tempo.load(std::memory_order_relaxed); }
    std::int32_t getTransitionLength() const { return transitionLength.load(std::memory_order_relaxed); }
    std::int32_t getTransitionTarget() const { return transitionTarget.load(std::memory_order_relaxed); }
    std::int32_t getTransitionElapsed() const { return transitionElapsed.load(std::memory_order_relaxed); }
    // The channels that the one-input forms read and the Mono form writes
    // when called through the multichannel entry.
    std::int32_t getInputChannel() const { return inputChannel; }
    std::int32_t getOutputChannel() const { return outputChannel; }

protected:
    template <typename T>
    Routines<T>& routinesFor()
    {
        if constexpr (std::is_same_v<T, float>)
            return floatRoutines;
        else
            return doubleRoutines;
    }

    // Rebuilds the routine table from the effective state.
    void updateRoutines();
    // Chooses the multichannel routines from the channel mode.
    void updateChannelRoutine();
    // Counts n processed samples of a run-in or tail and switches to the
    // transition target once the transition's length is reached.
    void advanceTransition(std::int32_t n);

    Routines<float> floatRoutines;
    Routines<double> doubleRoutines;
    std::atomic<std::int32_t> masterState{ProcessingState::Active};
    std::atomic<std::int32_t> processingState{ProcessingState::Active};
    std::atomic<std::int32_t> channelMode{ChannelMode::Mono};
    const std::int32_t numInputs;
    const std::int32_t numOutputs;
    std::atomic<float> tempo{120.0f};
    std::atomic<std::int32_t> transitionElapsed{0};
    std::atomic<std::int32_t> transitionTarget{ProcessingState::Active};
    std::atomic<std::int32_t> transitionLength{0};
    RelaxedAtomic<float> transitionRate;
    // The transition's duration, from which its length is recomputed when the
    // sample rate changes, so repeated rate changes never drift.
    RelaxedAtomic<double> transitionMs = defaultTransitionMs;
    std::int32_t inputChannel = 0;
    std::int32_t outputChannel = 0;

private:
    template <typename T>
    void setStateRoutines(std::int32_t state);
    template <typename T>
    void setChannelRoutine(std::int32_t mode);
    template <typename T>
    void runInMonoImpl(const T* in, T* out, std::int32_t n);
    template <typename T>
    void runInOneToTwoImpl(const T* in, T* out1, T* out2, std::int32_t n, bool stereo);
    template <typename T>
    void runInTwoToTwoImpl(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n, bool stereo);
    template <typename T>
    void tailMonoImpl(const T* in, T* out, std::int32_t n);
    template <typename T>
    void tailOneToTwoImpl(const T* in, T* out1, T* out2, std::int32_t n, bool stereo);
    template <typename T>
    void tailTwoToTwoImpl(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n, bool stereo);
};

#undef PYRIX_AUDIO_PROCESSOR_PATH
}
