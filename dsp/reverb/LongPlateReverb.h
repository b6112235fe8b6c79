#pragma once

#include "core/String.h"
#include "core/VicanekFilter.h"
#include "dsp/reverb/DattorroReverb.h"
#include "dsp/crossfade/ProcessorCrossfader.h"
#include "dsp/crossfade/SmoothedGain.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"
#include "framework/TemporaryBufferHolder.h"

#include <atomic>
#include <cstdint>

namespace Pyrix
{
// The plate-reverb effect: two reverberator cores in a crossfader, high-pass
// and low-pass filters on the wet signal, and separate dry and wet levels.
// The cores output the wet signal alone; the processor mixes in the dry
// input itself, so the filters never touch it.
//
// "Pre Delay" and "Time" changes reach the audio thread through the
// crossfader: at the next block a second core takes the new value and the
// output fades to it over 500 ms (the new core builds its own tail while the
// old one fades out). Every other setting changes both cores at once. The
// dry and wet levels glide to a new value (SmoothedGain, per sample), so a
// level change clicks no more than a level knob does elsewhere.
class LongPlateReverb : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameter : int
    {
        statusParameter = 0,
        dryLevelParameter = 1,
        wetLevelParameter = 2,
        preDelayParameter = 3,
        earlyReflectionsParameter = 4,
        bandwidthParameter = 5,
        decayParameter = 6,
        dampingParameter = 7,
        densityParameter = 8,
        timeParameter = 9,
        modulationParameter = 10,
        hpfFrequencyParameter = 11,
        lpfFrequencyParameter = 12,
        parameterCount = 13
    };

    using Core = DattorroReverb<double>;

    LongPlateReverb(const String& name, float sampleRate);
    ~LongPlateReverb() override = default;

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(std::int32_t n) override;
    void resetState() override;

    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToStereo;
    using AudioProcessor::renderStereo;
    void renderMono(const double* in, double* out, std::int32_t n) override;
    void renderMonoToStereo(const double* in, double* outL, double* outR, std::int32_t n) override;
    void renderStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n) override;

    void parameterChanged(int index, float value) override;

    ProcessorCrossfader<Core, double>& getCore() { return core; }
    const ProcessorCrossfader<Core, double>& getCore() const { return core; }
    const VicanekFilter<double>& getHighPass(int side) const { return side == 0 ? hpfLeft : hpfRight; }
    const VicanekFilter<double>& getLowPass(int side) const { return side == 0 ? lpfLeft : lpfRight; }
    double getDryLevel() const { return dryLevel.load(std::memory_order_relaxed); }
    double getWetLevel() const { return wetLevel.load(std::memory_order_relaxed); }

private:
    // One block of up to the prepared size. outR is null for the mono form;
    // inR is null for the one-input forms.
    void renderChunk(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n);
    std::int32_t chunkLimit() const;

    ProcessorCrossfader<Core, double> core;
    VicanekFilter<double> hpfLeft;
    VicanekFilter<double> hpfRight;
    VicanekFilter<double> lpfLeft;
    VicanekFilter<double> lpfRight;
    // Set on the thread that changes the parameter, read by the audio thread
    // once per block as the glides' targets.
    std::atomic<double> dryLevel{1.0};
    std::atomic<double> wetLevel{0.5};
    // Audio thread.
    SmoothedGain dryGlide;
    SmoothedGain wetGlide;
    TemporaryBufferHolder<double, 2> dryBuffers{512};
};
}
