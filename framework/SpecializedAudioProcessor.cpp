/*
 * Lets callers whose samples are of the other type run a processor that computes in T. The
 * one-input, two-output entries and the two-input entries differ only in the routine slot they
 * pass to a shared helper; the mono entry does the same work by itself. Input is converted into
 * the channel buffers, the routine works on those, and the result is converted back. The channel
 * buffers belong to the processor, so converting calls on one object must not overlap in time.
 */
#include "framework/SpecializedAudioProcessor.h"

#include "framework/BufferUtilities.h"

#include <cstring>

namespace Pyrix
{
namespace
{
template <typename U>
void clearOutput(U* out, std::int32_t n)
{
    // A negative n cast to size_t would become an enormous length, so such a count clears nothing.
    if (n > 0)
        std::memset(out, 0, static_cast<std::size_t>(n) * sizeof(U));
}
}

template <typename T>
SpecializedAudioProcessor<T>::SpecializedAudioProcessor(std::int32_t numIn, std::int32_t numOut, float rate)
    : BaseSpecializedAudioProcessor<T>(numIn, numOut, rate)
{}

template <typename T>
bool SpecializedAudioProcessor<T>::canConvert(std::int32_t inputs, std::int32_t outputs, std::int32_t n) const
{
    // For example, a processor with one output buffer refuses the one-input, two-output forms,
    // since 2 <= 1 fails, yet still converts mono.
    return n <= this->bufferCapacity && inputs <= this->numInputBuffers && outputs <= this->numOutputBuffers;
}

template <typename T>
void SpecializedAudioProcessor<T>::processMono(const OtherSampleType* in, OtherSampleType* out, std::int32_t n)
{
    if (!canConvert(1, 1, n))
    {
        // The output is written even on refusal; otherwise the caller would go on with whatever
        // its buffer held before.
        clearOutput(out, n);
        return;
    }
    T* const bufferIn = this->inputBuffers[0];
    T* const bufferOut = this->outputBuffers[0];
    convertBuffer(bufferIn, in, n);
    // The slot is read once, so the whole block runs one routine even if the slot changes
    // meanwhile. The relaxed load orders no other memory.
    this->template routinesFor<T>().mono.load(std::memory_order_relaxed)(*this, bufferIn, bufferOut, n);
    convertBuffer(out, bufferOut, n);
}

// The member pointer picks the slot, so both output forms share one check and conversion. The slot
// is loaded at call time, not when the entry is passed.
template <typename T>
void SpecializedAudioProcessor<T>::convertOneToTwo(std::atomic<typename Routines::OneToTwo> Routines::*entry,
                                                   const OtherSampleType* in, OtherSampleType* out1,
                                                   OtherSampleType* out2, std::int32_t n)
{
    if (!canConvert(1, 2, n))
    {
        clearOutput(out1, n);
        clearOutput(out2, n);
        return;
    }
    convertBuffer(this->inputBuffers[0], in, n);
    (this->template routinesFor<T>().*entry)
        .load(std::memory_order_relaxed)(*this, this->inputBuffers[0], this->outputBuffers[0], this->outputBuffers[1],
                                         n);
    convertBuffer(out1, this->outputBuffers[0], n);
    convertBuffer(out2, this->outputBuffers[1], n);
}

template <typename T>
void SpecializedAudioProcessor<T>::convertTwoToTwo(std::atomic<typename Routines::TwoToTwo> Routines::*entry,
                                                   const OtherSampleType* in1, const OtherSampleType* in2,
                                                   OtherSampleType* out1, OtherSampleType* out2, std::int32_t n)
{
    if (!canConvert(2, 2, n))
    {
        clearOutput(out1, n);
        clearOutput(out2, n);
        return;
    }
    // Both inputs are copied before any output is written, so the outputs may be the same buffers
    // as the inputs.
    convertBuffer(this->inputBuffers[0], in1, n);
    convertBuffer(this->inputBuffers[1], in2, n);
    (this->template routinesFor<T>().*entry)
        .load(std::memory_order_relaxed)(*this, this->inputBuffers[0], this->inputBuffers[1], this->outputBuffers[0],
                                         this->outputBuffers[1], n);
    convertBuffer(out1, this->outputBuffers[0], n);
    convertBuffer(out2, this->outputBuffers[1], n);
}

template <typename T>
void SpecializedAudioProcessor<T>::processMonoToDual(const OtherSampleType* in, OtherSampleType* out1,
                                                     OtherSampleType* out2, std::int32_t n)
{
    convertOneToTwo(&Routines::monoToDual, in, out1, out2, n);
}

template <typename T>
void SpecializedAudioProcessor<T>::processMonoToStereo(const OtherSampleType* in, OtherSampleType* outL,
                                                       OtherSampleType* outR, std::int32_t n)
{
    convertOneToTwo(&Routines::monoToStereo, in, outL, outR, n);
}

template <typename T>
void SpecializedAudioProcessor<T>::processStereo(const OtherSampleType* inL, const OtherSampleType* inR,
                                                 OtherSampleType* outL, OtherSampleType* outR, std::int32_t n)
{
    convertTwoToTwo(&Routines::stereo, inL, inR, outL, outR, n);
}

template <typename T>
void SpecializedAudioProcessor<T>::processDualMono(const OtherSampleType* in1, const OtherSampleType* in2,
                                                   OtherSampleType* out1, OtherSampleType* out2, std::int32_t n)
{
    convertTwoToTwo(&Routines::dualMono, in1, in2, out1, out2, n);
}

// The member definitions are visible only here, so these instantiations supply the code that the
// header's extern declarations leave out.
template class SpecializedAudioProcessor<float>;
template class SpecializedAudioProcessor<double>;
}
