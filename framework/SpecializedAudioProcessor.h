#pragma once

#include "framework/BaseSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Pyrix
{
// A processor that computes in one sample type T. Its entries of type T run
// the routine table directly on the caller's buffers; the entries of the
// other sample type convert the input into the processor's channel buffers,
// run the routine of type T for the same form (so the current state applies)
// and convert the result back.
//
// The converting entries need setBlockSize to have run with at least n, and
// as many buffers as the form uses (two outputs for the one-input,
// two-output forms; two inputs and two outputs for the two-input forms).
// A call that the buffers cannot hold outputs silence instead of touching
// memory it does not own.
template <typename T>
class SpecializedAudioProcessor : public BaseSpecializedAudioProcessor<T>
{
public:
    using SampleType = T;
    using OtherSampleType = std::conditional_t<std::is_same_v<T, float>, double, float>;

    SpecializedAudioProcessor(std::int32_t numInputs, std::int32_t numOutputs, float sampleRate);
    ~SpecializedAudioProcessor() override = default;

    using AudioProcessor::processDualMono;
    using AudioProcessor::processMono;
    using AudioProcessor::processMonoToDual;
    using AudioProcessor::processMonoToStereo;
    using AudioProcessor::processStereo;

    void processMono(const OtherSampleType* in, OtherSampleType* out, std::int32_t n) override;
    void processMonoToDual(const OtherSampleType* in, OtherSampleType* out1, OtherSampleType* out2,
                           std::int32_t n) override;
    void processMonoToStereo(const OtherSampleType* in, OtherSampleType* outL, OtherSampleType* outR,
                             std::int32_t n) override;
    void processStereo(const OtherSampleType* inL, const OtherSampleType* inR, OtherSampleType* outL,
                       OtherSampleType* outR, std::int32_t n) override;
    void processDualMono(const OtherSampleType* in1, const OtherSampleType* in2, OtherSampleType* out1,
                         OtherSampleType* out2, std::int32_t n) override;

private:
    using Routines = AudioProcessor::Routines<T>;

    bool canConvert(std::int32_t inputs, std::int32_t outputs, std::int32_t n) const;
    // The converting one-input, two-output and two-input forms: entry is the
    // routine-table slot of type T that the form runs.
    void convertOneToTwo(std::atomic<typename Routines::OneToTwo> Routines::*entry, const OtherSampleType* in,
                         OtherSampleType* out1, OtherSampleType* out2, std::int32_t n);
    void convertTwoToTwo(std::atomic<typename Routines::TwoToTwo> Routines::*entry, const OtherSampleType* in1,
                         const OtherSampleType* in2, OtherSampleType* out1, OtherSampleType* out2, std::int32_t n);
};

extern template class SpecializedAudioProcessor<float>;
extern template class SpecializedAudioProcessor<double>;
}
