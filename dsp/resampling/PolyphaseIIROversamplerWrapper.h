#pragma once

// Runs inner processors at 2, 4, ... times the sample rate: the block is
// raised by a chain of 2x polyphase IIR interpolators, the inner processors
// render at the high rate, and a mirrored chain of 2x decimators brings the
// result back. Stage i works between 2^i and 2^(i+1) times the base rate.
//
// The first inner processor serves the mono form and the left channel, the
// second the right channel. Construction, addProcessor, the preparation
// calls and setOversamplingFactor run while no block is processed; the
// render routines allocate nothing.

#include "core/Array.h"
#include "core/OwnedPointersArray.h"
#include "core/Uncopyable.h"
#include "dsp/resampling/PolyphaseIIR2XResampler.h"
#include "dsp/resampling/PolyphaseIIRPrototype.h"
#include "framework/SpecializedAudioProcessor.h"

#include <cstdint>

namespace Pyrix
{
template <typename T, int C>
class PolyphaseIIROversamplerWrapper : public SpecializedAudioProcessor<T>, private Uncopyable
{
public:
    using Upsampler = PolyphaseIIR2XUpsampler<T, C>;
    using Downsampler = PolyphaseIIR2XDownsampler<T, C>;
    using InnerProcessor = SpecializedAudioProcessor<double>;

    // One upsampler and one downsampler per prototype (first stage first);
    // the factor starts at the largest, 2^(number of prototypes).
    PolyphaseIIROversamplerWrapper(const Array<PolyphaseIIRPrototype<double>>& prototypes, float sampleRate);
    ~PolyphaseIIROversamplerWrapper() override;

    // Takes ownership of an inner processor and tells it the high rate (and,
    // once a block size is known, the high-rate block size).
    void addProcessor(InnerProcessor* processor);

    // Chooses the factor. The stages can only realise powers of two, so any
    // other value is rounded down to the power of two below it (6 runs, and
    // is announced to the inner processors, as 4), and the result is kept
    // between 1 and getMaxFactor(). When the factor changes, every inner
    // processor is told its new rate and block size and every stage is
    // cleared.
    void setOversamplingFactor(std::int32_t factor);

    std::int32_t getOversamplingFactor() const { return factor; }
    std::int32_t getMaxFactor() const { return maxFactor; }
    std::int32_t getStageCount() const { return stageCount; }
    std::int32_t getBufferCapacity() const { return bufferCapacity; }
    std::int32_t getNumProcessors() const { return innerProcessors.size(); }
    InnerProcessor* getProcessor(std::int32_t index) const { return innerProcessors.get(index); }
    Upsampler& getUpsampler(std::int32_t stage) const { return *upsamplers.get(stage); }
    Downsampler& getDownsampler(std::int32_t stage) const { return *downsamplers.get(stage); }

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(std::int32_t n) override;
    void resetState() override;
    // Stage latencies of the stages in use, each at its own rate converted to
    // base-rate samples, plus the first inner processor's latency / factor.
    float getProcessingLatency() const override;
    void tempoChanged(float bpm) override;

    using AudioProcessor::renderMono;
    using AudioProcessor::renderStereo;
    void renderMono(const double* in, double* out, std::int32_t n) override;
    void renderStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n) override;

private:
    void buildStages(const Array<PolyphaseIIRPrototype<double>>& prototypes);
    void resetStages();
    void renderMonoLevel(const double* in, double* out, std::int32_t n, std::int32_t f, std::int32_t d);
    void renderStereoLevel(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n,
                           std::int32_t f, std::int32_t d);
    // An inner processor renders in to out, or the samples pass unchanged
    // when that processor does not exist.
    void renderInner(std::int32_t index, const double* in, double* out, std::int32_t n);

    std::int32_t maxFactor = 1;
    std::int32_t stageCount = 0;
    std::int32_t factor = 1;
    OwnedPointersArray<Upsampler> upsamplers{16};
    OwnedPointersArray<Downsampler> downsamplers{16};
    Array<T*> upBufferLeft{16};
    Array<T*> upBufferRight{16};
    Array<T*> downBufferLeft{16};
    Array<T*> downBufferRight{16};
    std::int32_t bufferCapacity = 0;
    OwnedPointersArray<InnerProcessor> innerProcessors{16};
};

extern template class PolyphaseIIROversamplerWrapper<double, 1>;
}
