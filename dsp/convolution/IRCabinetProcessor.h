#pragma once

// One channel of a loudspeaker cabinet played from an impulse response.
//
// Per block: a fixed speaker-resonance filter blended in by resonanceMix, a
// short crossfaded pre-delay, the input gain (whose sign carries the
// polarity), the FFT convolution with the response, a high-pass and a
// low-pass filter (each with its own dry/wet mix) and the output gain.
//
// Responses are replaced while audio runs. A loading thread builds a
// complete convolver and publishes it as pending; only the audio thread
// adopts it, at the start of its next block. The convolver it stops using is
// handed back as retired, and the loading thread frees it on its next load
// (or the destructor does): the audio thread never allocates or frees a
// convolver, and a load never touches a convolver the audio thread may
// still be running, however many loads come before the next block (a later
// load before that block simply replaces the unadopted one).
//
// Settings that owners change while blocks run (gains, resonance mix,
// polarity, the two filters) are single atomic values or go through a
// latest-value record, so a block sees each one, a filter's frequency and
// coefficients included, either as before or as after the change.

#include "core/VicanekFilter.h"
#include "dsp/ConcurrentObject.h"
#include "dsp/delay/DelayMixer.h"
#include "dsp/convolution/NonUniformConvolver.h"
#include "dsp/crossfade/ProcessorCrossfader.h"
#include "dsp/crossfade/SmoothedGain.h"
#include "dsp/filters/SpeakerResonanceFilter.h"
#include "framework/SpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>

namespace Pyrix
{

template <typename T, int C>
class IRCabinetProcessor : public SpecializedAudioProcessor<T>
{
public:
    using Convolver = NonUniformConvolver<T, C>;
    using DelayCrossfader = ProcessorCrossfader<DelayMixer<T>, T>;

    // Trailing response samples quieter than this are dropped when loading.
    static constexpr float responseTrimThreshold = 0.000001f;
    // Fade length of a delay change.
    static constexpr float delayFadeMs = 10.0f;
    // Longest delay, in milliseconds, that the delay lines hold without
    // growing.
    static constexpr float maxDelayMs = 20.0f;

    // Built for sampleRate (at least 100 Hz): unit-impulse response, dry
    // resonance, delay off, gains 1, high-pass at 10 Hz and low-pass at
    // 22000 Hz (Butterworth Q, fully wet).
    explicit IRCabinetProcessor(float sampleRate = 44100.0f);
    ~IRCabinetProcessor() override;

    // Loading thread. Builds a convolver of the response (trailing samples
    // below responseTrimThreshold dropped, at least 64 kept) at the current
    // block size and publishes it; it is heard from the next block on.
    // False, with nothing published, for a null response, a length below 1
    // or a failed allocation. Two loading calls must not overlap.
    bool setImpulseResponse(const T* ir, std::int32_t length);
    // The same with the built-in 64-sample unit impulse.
    bool resetImpulseResponse();
    // Loading thread: frees the convolver the audio thread has stopped using.
    void releaseRetiredConvolver();

    // Any thread; a block sees the old or the new value.
    // The signed input gain as given (the caller keeps its sign equal to the
    // polarity).
    void setInputGain(float linearGain);
    // The input gain of magnitude |linearGain| with the sign of the current
    // polarity, in one step with the flag: a concurrent polarity change is
    // never lost (both land, in either order).
    void setInputGainMagnitude(float linearGain);
    void setOutputGain(float linearGain) { outputGain.store(linearGain, std::memory_order_relaxed); }
    void setResonanceMix(float mix) { resonanceMix.store(mix, std::memory_order_relaxed); }
    // On a change of the flag the sign of the input gain flips; the same
    // value again changes nothing.
    void setPhaseInverted(bool inverted);
    // The filter's frequency (Hz), designed anew at the next block, fully wet.
    void setHighPassFrequency(float hz);
    void setLowPassFrequency(float hz);
    // The filter's dry/wet mix (0 switches it off), frequency unchanged.
    void setHighPassMix(float mix);
    void setLowPassMix(float mix);

    float getInputGain() const { return gainState.load(std::memory_order_relaxed).gain; }
    float getOutputGain() const { return outputGain.load(std::memory_order_relaxed); }
    float getResonanceMix() const { return resonanceMix.load(std::memory_order_relaxed); }
    bool isPhaseInverted() const { return gainState.load(std::memory_order_relaxed).inverted != 0; }

    // Audio thread, or while no block runs (tests, preparation).
    const VicanekFilter<double>& getHighPassFilter() const { return highPassFilter; }
    const VicanekFilter<double>& getLowPassFilter() const { return lowPassFilter; }
    const Convolver& getActiveConvolver() const { return *activeConvolver; }
    // Whether a published convolver waits for the audio thread.
    bool hasPendingConvolver() const { return pendingConvolver.load(std::memory_order_acquire) != nullptr; }
    // The block size the next loaded convolver is built for.
    std::int32_t getConvolverBlockSize() const { return convolverBlockSize.load(std::memory_order_relaxed); }

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(std::int32_t n) override;
    // Clears every signal state (resonance filter, the whole convolver
    // state, delay lines and fade, filter histories); settings, coefficients
    // and the response stay. Allocates nothing.
    void resetState() override;

    using SpecializedAudioProcessor<T>::renderMono;
    void renderMono(const T* in, T* out, std::int32_t n) override;

    // K channels, channel k rendering in[k] to out[k], with the output of K
    // renderMono calls: stage by stage, the per-sample filters of all K
    // channels in one loop (their recursions overlap). An output buffer must
    // not be another channel's input. Instantiated for K of 1 and 2.
    template <int K>
    static void renderChannels(IRCabinetProcessor* const* channels, const T* const* in, T* const* out, std::int32_t n);

    // The speaker-resonance filter the blend reads (audio thread).
    SpeakerResonanceFilter<double> resonanceFilter;
    // The pre-delay: parameters 0 (delay in ms) and 1 (delay in samples)
    // are crossfaded over delayFadeMs; parameter 2 (mix: 0 input only, 1
    // delayed signal only) applies at once.
    DelayCrossfader delayCrossfader;

private:
    // The input gain and the polarity flag as one word, so that a gain
    // written from one thread and a polarity flip from another cannot undo
    // each other's sign.
    struct GainState
    {
        float gain;
        std::int32_t inverted;
    };

    // A filter's frequency and mix, handed over as one word.
    struct FilterSetting
    {
        float frequency;
        float mix;
    };

    // Audio thread, block start.
    void adoptPendingConvolver();
    void applyFilterSettings();
    static void applyFilterSetting(VicanekFilter<double>& filter, ConcurrentObject<FilterSetting>& record);

    // Publishes a complete convolver for the audio thread; frees one that a
    // previous publication left unadopted.
    void publishConvolver(Convolver* convolver);
    static Convolver* buildConvolver(const T* ir, std::int32_t length, std::int32_t blockSize, float threshold);

    Convolver* activeConvolver;                        // audio thread's own
    std::atomic<Convolver*> pendingConvolver{nullptr}; // loader -> audio thread
    std::atomic<Convolver*> standbyConvolver{nullptr}; // audio thread -> loader (retired)
    std::atomic<std::int32_t> convolverBlockSize{64};

    VicanekFilter<double> highPassFilter;
    VicanekFilter<double> lowPassFilter;
    ConcurrentObject<FilterSetting> highPassSetting;
    ConcurrentObject<FilterSetting> lowPassSetting;

    std::atomic<GainState> gainState{GainState{1.0f, 0}};
    std::atomic<float> outputGain{1.0f};
    // Audio thread: the input gain (polarity included) and the output gain
    // glide to new values, so a level knob or the phase switch never clicks.
    SmoothedGain inputGlide;
    SmoothedGain outputGlide;
    std::atomic<float> resonanceMix{0.0f};
};

extern template class IRCabinetProcessor<float, 1>;

} // namespace Pyrix
