#pragma once

// Plays a user's impulse-response file as one cabinet channel.
//
// The file named by the metadata entry "IRPath0" (WAV, AIFF or AIFC, path
// placeholders allowed) is read on the thread that applies the metadata: at
// most its first 20000 frames of the first channel, resampled to the
// processing rate when the file's rate differs, polarity-corrected (a
// response whose most negative sample comes before its most positive one is
// inverted) and normalised to an absolute sum of 4. The response goes to the
// live chain of two impulse-response cabinet processors (resonance, delay,
// gains, polarity, filters, balance) and to an identical render chain, and
// is adopted by the audio thread at its next block. An unusable file (none,
// unreadable, without frames, silent or with non-finite samples) puts the
// unit impulse in place; validation reports such files with a clear text.
//
// Parameters (normalised 0..1; the slot number 0 follows each name of
// indices 0 to 9): "Status", "Input Level" (-18..18 dB), "Resonance",
// "HPF Frequency" (10..400 Hz, off at 0), "LPF Frequency" (6000..22000 Hz,
// off at 1), "Delay" (0..20 ms), "Panning", "Output Level", "Phase",
// "Solo", and "Consolidate", which renders the chain's response into plain
// convolvers and plays those instead.
//
// The constructor defines the parameters without applying their defaults:
// until a parameter is set, the chains keep their own construction state
// (gains 1, dry resonance, filters at 10 Hz and 22000 Hz, no delay, balance 0).

#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/IRCabinetDualChannelProcessor.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"
#include "framework/TemporaryBufferHolder.h"

#include <atomic>
#include <cstdint>

namespace Pyrix
{

template <typename T, int A, int B>
class Zenit : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    using Chain = IRCabinetDualChannelProcessor<T, 1>;
    using Convolver = FFTConvolver<T, 1>;

    // Parameter kinds of a slot (index = 10 x slot + kind) and the
    // consolidation switch.
    enum Parameter : int
    {
        statusParameter = 0,
        inputLevelParameter = 1,
        resonanceParameter = 2,
        highPassParameter = 3,
        lowPassParameter = 4,
        delayParameter = 5,
        panningParameter = 6,
        outputLevelParameter = 7,
        phaseParameter = 8,
        soloParameter = 9,
        consolidateParameter = 10
    };

    static constexpr int numParameters = 11;
    // Frames read from a file at most.
    static constexpr int maxResponseFrames = 20000;
    // Absolute sum of every loaded response.
    static constexpr float responseAbsoluteSum = 4.0f;
    // Length of the consolidation render.
    static constexpr int renderLength = 20000;

    Zenit(const String& name, float sampleRate);
    ~Zenit() override;

    Result validateMetadata(const String& key, const Variant& value) override;
    void metadataChanged(const String& key, const Variant& value) override;
    void parameterChanged(int index, float value) override;

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(std::int32_t n) override;
    void resetState() override;

    using ProgrammableSpecializedAudioProcessor<T>::renderMono;
    using ProgrammableSpecializedAudioProcessor<T>::renderMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<T>::renderStereo;
    using ProgrammableSpecializedAudioProcessor<T>::renderDualMono;
    void renderMono(const T* in, T* out, std::int32_t n) override;
    void renderMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n) override;
    void renderStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n) override;
    void renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n) override;

    // The chains, for owners that inspect them and for tests.
    Chain& getLiveChain() { return liveProcessors[0]; }
    Chain& getRenderChain() { return renderProcessors[0]; }
    bool isConsolidated() const { return consolidated.load(std::memory_order_relaxed); }
    bool isSlotEnabled() const { return slotEnabled[0]; }
    bool isSlotSoloed() const { return slotSoloed[0]; }
    // Length in samples of the response that the last load gave the chains
    // (64 for the unit impulse that replaces an unusable file).
    std::int32_t getLoadedResponseLength() const { return loadedResponseLength; }

    // The metadata key of slot 0.
    static String metadataKey();

private:
    // A convolver handed from the thread that builds it to the audio thread,
    // which alone adopts it and hands the replaced one back for freeing.
    struct ConvolverRecord
    {
        ConvolverRecord();
        ~ConvolverRecord();
        // Builder thread.
        void publish(Convolver* convolver);
        void releaseRetired();
        // Audio thread, block start.
        Convolver* adopt();

        Convolver* active;
        std::atomic<Convolver*> pending{nullptr};
        std::atomic<Convolver*> retired{nullptr};
    };

    // Live or consolidated rendering of one form, in pieces that the
    // scratch buffers hold.
    void renderLive(int mode, const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);
    void renderConsolidated(int mode, const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);

    // Loading thread.
    void loadResponse(const Variant& value);
    void loadUnitImpulse();
    void consolidate();
    void updateProcessingState();
    void forEachProcessor(void (*action)(IRCabinetProcessor<T, 1>&, float), float value);

    Chain liveProcessors[1];
    TemporaryBufferHolder<T, 2> inputScratch;
    TemporaryBufferHolder<T, 1> outputScratch1;
    TemporaryBufferHolder<T, 1> outputScratch2;
    float outputGains[3] = {1.0f, 1.0f, 1.0f};
    Chain renderProcessors[1];
    ConvolverRecord consolidatedConvolvers[4];
    std::int32_t consolidatedBlockSize = 64;
    T* consolidatedResponses[3] = {nullptr, nullptr, nullptr};
    std::atomic<bool> consolidated{false};
    bool slotEnabled[1] = {true};
    bool slotSoloed[1] = {false};
    std::int32_t loadedResponseLength = 64;
};

extern template class Zenit<float, 1, 1>;

} // namespace Pyrix
