#pragma once

#include "app/chain/SimulatorStages.h"
#include "dsp/tuner/GuitarTuner.h"
#include "dsp/reverb/LongPlateReverb.h"
#include "dsp/dynamics/NoiseGate.h"
#include "dsp/dynamics/PeakDetector.h"
#include "dsp/dynamics/PeakHolder.h"
#include "dsp/delay/PingPongDelayEffect.h"
#include "dsp/resampling/PolyphaseIIROversamplerWrapper.h"
#include "dsp/crossfade/SmoothedGain.h"
#include "dsp/crossfade/SwitchFader.h"

#include <atomic>

// The product's signal chain without the host around it: input peak hold,
// input gain and meters, tuner, two noise gates, the pre-amp delay and reverb
// pairs, the oversampler with the two amp simulators, the cabinet simulator,
// the post-amp delay and reverb, output gain and meters; their preparation
// for a rate and a block size, and the latency that results.
//
// Threads.
// - prepareSampleRate, prepareBlockSize and reset belong to the thread that
//   prepares the processor (never concurrently with processBlock).
// - processBlock and applyPendingWork run on the audio thread: no lock, no
//   allocation, no file.
// - The gains, the routing mode, the delays' tempo and the reverb reset may
//   be set on any thread: atomics, or settings the processors take over
//   lock-free.
class SignalChain
{
public:
    // How the channels run: one channel throughout, one channel made stereo
    // after the cabinets, or two channels throughout.
    enum RoutingMode : int
    {
        Mono = 0,
        MonoStereo = 1,
        Stereo = 2
    };

    using Oversampler = Pyrix::PolyphaseIIROversamplerWrapper<double, 1>;
    using Delay = Pyrix::PingPongDelayEffect<double>;

    // The rate every stage is built for until the first preparation.
    static constexpr float sampleRateAtConstruction = 44100.0f;
    // The longest piece the chain runs at once: the processors are prepared
    // for at most this many samples whatever maximum the host announces
    // (some announce a million), and longer host blocks run in pieces.
    static constexpr int maxInternalBlockSize = 2048;

    // Every stage at 44100 Hz with the product's ranges and defaults; not
    // prepared (processBlock passes nothing through until prepareBlockSize).
    SignalChain();

    SignalChain(const SignalChain&) = delete;
    SignalChain& operator=(const SignalChain&) = delete;

    // ---- Preparation ------------------------------------------------------
    // False, changing nothing, for a rate that is no positive number.
    bool prepareSampleRate(float sampleRate);
    // False, changing nothing, for a size below 1; sizes above
    // maxInternalBlockSize prepare for that.
    bool prepareBlockSize(int blockSize);
    // Every stage's state cleared, the gains and fades at their targets; what
    // the workers have handed over (a rendered cabinet response) is taken
    // without a fade.
    void reset();
    // Not the audio thread in real time, and not while a block runs: waits
    // for what the workers were asked to do before the call (cabinet
    // responses, the pedal's tables) and takes the latest settings, so that
    // the next block adopts it all at its start whatever the workers' speed.
    // An offline render does it at every block start.
    void completeHandOvers();
    // Preparation, never the audio thread: completeHandOvers, then the amp
    // simulators' settings glide to their end (AmpSimulator::settle), then
    // reset. The next block plays the settled sound of the current settings,
    // without a fade: a fresh chain starts as one that has played for a
    // while does after a reset.
    void settle();
    // What the audio thread does of settle in real time, for the first block
    // after a preparation (no lock, no allocation, no wait): the amp
    // simulators of the road the block takes (the second one on the stereo
    // road only; stereoOutput as for processBlock's right channel) glide to
    // the settings they were given on silence
    // (AmpSimulator::settleNewSettings), then reset. A cabinet response
    // still being rendered is taken later, with its usual fade.
    void settleInRealTime(bool stereoOutput);
    // The largest block size prepared so far; 0 before the first.
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    // The latency in samples at the prepared rate: where a click at the
    // input arrives at the output.
    int getLatency() const noexcept { return chainLatency; }

    // The oversampling factor for a processing rate: ceil(4 x 44100 / rate),
    // at most 8 (the oversampler realises the power of two below it).
    static int oversamplingFactorFor(float sampleRate);
    // 2 x 10^((-12 + 24 x level) / 20): the input gain of an "InputLevel".
    static float inputGainFor(float level);

    // ---- Settings from any thread -------------------------------------------
    void setInputGain(float gain) noexcept { inputGain.store(gain, std::memory_order_relaxed); }
    void setOutputGain(float gain) noexcept { outputGain.store(gain, std::memory_order_relaxed); }
    float getInputGain() const noexcept { return inputGain.load(std::memory_order_relaxed); }
    float getOutputGain() const noexcept { return outputGain.load(std::memory_order_relaxed); }
    void setRoutingMode(int mode) noexcept { routingMode.store(mode, std::memory_order_relaxed); }
    int getRoutingMode() const noexcept { return routingMode.load(std::memory_order_relaxed); }
    // The three delays follow a tempo (a positive, finite number).
    void setDelayTempo(float bpm);
    // The reverbs' state is the audio thread's: the three are cleared at the
    // next applyPendingWork.
    void requestReverbReset() noexcept { reverbResetPending.store(true, std::memory_order_release); }

    // ---- The block (audio thread) ---------------------------------------------
    // Runs what other threads asked of the audio thread (a reverb reset).
    void applyPendingWork();
    // Runs n samples in place through the chain. right is null for one
    // output channel (the mono road then), else the second channel, which
    // the mono road fills with a copy of the first. A non-finite sample, at
    // the input or the output, becomes 0; returns whether there was one (the
    // caller then resets the processors). Not prepared, nothing runs and the
    // samples stay as they are.
    bool processBlock(float* left, float* right, int n);

    // ---- Profiling ------------------------------------------------------------------
    // The points of a piece that a stage listener hears of: its start, then
    // the end of each group of stages in the chain's order.
    enum Stage : int
    {
        PieceStarted = 0,
        InputStages,   // peak hold, input gain and meters, tuner, gates
        PreAmpDelay,   // the pre-amp delays
        PreAmpReverb,  // the pre-amp reverbs
        AmpStages,     // the oversampler with the amp simulators
        Cabinets,      // the cabinet simulator
        PostAmpDelay,  // the post-amp delay
        PostAmpReverb, // the post-amp reverb
        OutputStages,  // output gain and meters
        stageCount
    };

    // Told on the audio thread when each point of a piece is reached, so a
    // benchmark can time the stages of a block; nothing of it may block or
    // allocate.
    class StageListener
    {
    public:
        virtual ~StageListener() = default;
        virtual void stageReached(Stage stage) noexcept = 0;
    };

    // None by default. Not while processBlock runs.
    void setStageListener(StageListener* listener) noexcept { stageListener = listener; }

    // ---- The stages, for the dispatch, the editor and tests ---------------------
    Pyrix::PeakHolder<float>& getInputPeakHolder() { return inputPeakHolder; }
    Pyrix::GuitarTuner& getTuner() { return tuner; }
    Pyrix::NoiseGate& getNoiseGate(int channel) { return channel == 0 ? noiseGateL : noiseGateR; }
    Delay& getPreDelay(int channel) { return channel == 0 ? preDelayL : preDelayR; }
    Delay& getPostDelay() { return postDelay; }
    Pyrix::LongPlateReverb& getPreReverb(int channel) { return channel == 0 ? preReverbL : preReverbR; }
    Pyrix::LongPlateReverb& getPostReverb() { return postReverb; }
    Oversampler& getOversampler() { return oversampler; }
    AmpSimulatorStage& getAmpSimulator(int channel) const;
    CabSimulatorStage& getCabSimulator() { return cabSimulator; }
    Pyrix::PeakDetector<float>& getInputMeter(int channel) { return channel == 0 ? inputMeterL : inputMeterR; }
    Pyrix::PeakDetector<float>& getOutputMeter(int channel) { return channel == 0 ? outputMeterL : outputMeterR; }

private:
    static Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> oversamplerPrototypes();
    static int measureResamplingLatency(float sampleRate, int factor);
    void setProcessorRanges();
    void alignAmpSimulatorLatency();
    void prepareFades();
    void updateLatency();
    // One prepared-size piece through the stages, in their order.
    void runChain(float* left, float* right, int n, int road);
    // After the amplifiers ran a piece of n samples: the output gains and
    // the switches of the stages after them follow what the amplifiers'
    // model crossfade had still to run from the piece's start (a program
    // changes the model and those stages together: the model fading out is
    // heard through the output stages it played with as it fades).
    void followAmpCrossfade(int n);
    [[gnu::always_inline]] void reached(Stage stage) noexcept
    {
        if (stageListener != nullptr)
            stageListener->stageReached(stage);
    }

    // ---- Members, in construction order ------------------------------------------
    Pyrix::PeakHolder<float> inputPeakHolder;
    Pyrix::GuitarTuner tuner;
    Pyrix::NoiseGate noiseGateL;
    Pyrix::NoiseGate noiseGateR;
    Delay preDelayL;
    Delay preDelayR;
    Delay postDelay;
    Pyrix::LongPlateReverb preReverbL;
    Pyrix::LongPlateReverb preReverbR;
    Pyrix::LongPlateReverb postReverb;
    Oversampler oversampler;
    Pyrix::PeakDetector<float> inputMeterL;
    Pyrix::PeakDetector<float> inputMeterR;
    Pyrix::PeakDetector<float> outputMeterL;
    Pyrix::PeakDetector<float> outputMeterR;
    CabSimulatorStage cabSimulator;
    std::atomic<float> inputGain{2.0f};
    std::atomic<float> outputGain{1.0f};
    // Audio thread: the input and output gains glide to new values, and the
    // switched stages fade in and out, so no knob or switch clicks.
    Pyrix::SmoothedGain inputGainL;
    Pyrix::SmoothedGain inputGainR;
    Pyrix::SmoothedGain outputGainL;
    Pyrix::SmoothedGain outputGainR;
    Pyrix::SwitchFader<double> preDelayFadeL;
    Pyrix::SwitchFader<double> preDelayFadeR;
    Pyrix::SwitchFader<double> postDelayFade;
    Pyrix::SwitchFader<double> preReverbFadeL;
    Pyrix::SwitchFader<double> preReverbFadeR;
    Pyrix::SwitchFader<double> postReverbFade;
    Pyrix::SwitchFader<float> cabFade;
    std::atomic<int> routingMode{Mono};
    std::atomic<bool> reverbResetPending{false};
    int preparedBlockSize = 0;
    int chainLatency = 0;
    int resamplingLatency = 0;
    float latencyRate = 0.0f;
    int latencyFactor = 0;
    StageListener* stageListener = nullptr;
};
