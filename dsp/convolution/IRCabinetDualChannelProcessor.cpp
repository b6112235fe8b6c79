/*
 * Runs two cabinet channels as one processor: setters and preparation calls go to both, and the
 * render forms choose which channels run. The one-input forms use only the first channel, while
 * the two-input forms meet in renderBoth, which runs the pair in one joint pass when it can.
 * Balance is applied here, after the channels have finished, so it never reaches their own gains
 * or state.
 */
#include "dsp/convolution/IRCabinetDualChannelProcessor.h"

#include "framework/BufferUtilities.h"
#include "framework/ProcessingState.h"

namespace Pyrix
{

template <typename T, int C>
IRCabinetDualChannelProcessor<T, C>::IRCabinetDualChannelProcessor() : SpecializedAudioProcessor<T>(2, 2, 44100.0f)
{
    processors[0].setSampleRate(44100.0f);
    processors[1].setSampleRate(44100.0f);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::setHighPassFrequency(float hz)
{
    for (Channel& p : processors)
        p.setHighPassFrequency(hz);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::setLowPassFrequency(float hz)
{
    for (Channel& p : processors)
        p.setLowPassFrequency(hz);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::setDelay(float ms)
{
    for (Channel& p : processors)
    {
        if (ms != 0.0f)
        {
            // The mix takes effect at once on both delay lines, while the new time is crossfaded
            // in.
            p.delayCrossfader.setParameter(DelayMixer<T>::mixParameter, 1.0f);
            p.delayCrossfader.setParameter(DelayMixer<T>::delayMsParameter, ms);
        }
        else
            p.delayCrossfader.setParameter(DelayMixer<T>::mixParameter, 0.0f);
    }
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::setPhaseInverted(bool inverted)
{
    for (Channel& p : processors)
        p.setPhaseInverted(inverted);
}

template <typename T, int C>
bool IRCabinetDualChannelProcessor<T, C>::setImpulseResponse(const T* ir, std::int32_t length)
{
    // Both calls run before the results are combined, so a failure in the first still loads the
    // second. After false, one channel may hold the new response and the other its old one.
    const bool first = processors[0].setImpulseResponse(ir, length);
    const bool second = processors[1].setImpulseResponse(ir, length);
    return first && second;
}

template <typename T, int C>
bool IRCabinetDualChannelProcessor<T, C>::resetImpulseResponse()
{
    const bool first = processors[0].resetImpulseResponse();
    const bool second = processors[1].resetImpulseResponse();
    return first && second;
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::prepareSampleRate(float rate)
{
    processors[0].setSampleRate(rate);
    processors[1].setSampleRate(rate);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::prepareBlockSize(std::int32_t n)
{
    processors[0].setBlockSize(n);
    processors[1].setBlockSize(n);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::resetState()
{
    processors[0].reset();
    processors[1].reset();
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::renderMono(const T* in, T* out, std::int32_t n)
{
    // The second channel is not run, so its filter, delay and convolver state stays where its last
    // block left it.
    processors[0].processMono(in, out, n);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::renderMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n)
{
    processors[0].processMono(in, out1, n);
    // Copy before scaling: with balance 0.25, a copy taken afterwards would end at 0.75 * 0.25 =
    // 0.1875 instead of 0.25.
    for (std::int32_t i = 0; i < n; ++i)
        out2[i] = out1[i];
    // Read once, so both gains come from the same value even if the balance changes meanwhile;
    // 0.25 gives 0.75 and 0.25.
    const float b = balance.load(std::memory_order_relaxed);
    scaleBuffer(1.0f - b, out1, n);
    scaleBuffer(b, out2, n);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::renderBoth(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    // Both channels active (their mono form is their renderMono) and the
    // first output not the second input: rendered side by side. Otherwise
    // each through its own processing state, the first before the second.
    if (processors[0].getEffectiveState() == ProcessingState::Active &&
        processors[1].getEffectiveState() == ProcessingState::Active && static_cast<const T*>(out1) != in2)
    {
        // The joint pass writes out1 sample by sample before the second channel reads the same
        // index, hence the alias test above. out2 may equal in1, whose sample has been read by
        // then.
        Channel* channels[2] = {&processors[0], &processors[1]};
        const T* in[2] = {in1, in2};
        T* out[2] = {out1, out2};
        Channel::template renderChannels<2>(channels, in, out, n);
        return;
    }
    processors[0].processMono(in1, out1, n);
    processors[1].processMono(in2, out2, n);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::renderStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    renderBoth(in1, in2, out1, out2, n);
    const float b = balance.load(std::memory_order_relaxed);
    scaleBuffer(1.0f - b, out1, n);
    scaleBuffer(b, out2, n);
}

template <typename T, int C>
void IRCabinetDualChannelProcessor<T, C>::renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    renderBoth(in1, in2, out1, out2, n);
}

// The member bodies live in this source file, so another T or C needs its own instantiation here
// to link.
template class IRCabinetDualChannelProcessor<float, 1>;

} // namespace Pyrix
