#pragma once

// Two impulse-response cabinet channels side by side with a balance between
// their outputs. The first processor renders the mono forms; both render the
// two-input forms. In the mono-to-stereo and stereo forms output 1 is scaled
// by 1 - balance and output 2 by balance (linear gains).

#include "dsp/convolution/IRCabinetProcessor.h"
#include "framework/SpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>

namespace Pyrix
{

template <typename T, int C>
class IRCabinetDualChannelProcessor : public SpecializedAudioProcessor<T>
{
public:
    using Channel = IRCabinetProcessor<T, C>;

    // Both channels built for 44100 Hz; balance 0.
    IRCabinetDualChannelProcessor();
    ~IRCabinetDualChannelProcessor() override = default;

    Channel& getProcessor(int index) { return processors[index]; }
    const Channel& getProcessor(int index) const { return processors[index]; }

    // Any thread: a block sees the old or the new value.
    void setBalance(float value) { balance.store(value, std::memory_order_relaxed); }
    float getBalance() const { return balance.load(std::memory_order_relaxed); }

    // Setters that act on both channels, first then second.
    // The high-pass frequency (Hz), designed anew, fully wet.
    void setHighPassFrequency(float hz);
    void setLowPassFrequency(float hz);
    // A delay other than 0 ms switches the delay on (mix 1) and crossfades
    // to it; 0 switches it off at once (mix 0), keeping the delay value.
    void setDelay(float ms);
    void setDelayMs(float ms) { setDelay(ms); }
    // Each channel whose polarity differs takes it and negates its input gain.
    void setPhaseInverted(bool inverted);
    void setInvertPhase(bool inverted) { setPhaseInverted(inverted); }
    // Loading thread: the response for both channels (see
    // IRCabinetProcessor::setImpulseResponse); true when both took it.
    bool setImpulseResponse(const T* ir, std::int32_t length);
    bool resetImpulseResponse();

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(std::int32_t n) override;
    void resetState() override;

    using SpecializedAudioProcessor<T>::renderMono;
    using SpecializedAudioProcessor<T>::renderMonoToStereo;
    using SpecializedAudioProcessor<T>::renderStereo;
    using SpecializedAudioProcessor<T>::renderDualMono;
    void renderMono(const T* in, T* out, std::int32_t n) override;
    void renderMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n) override;
    void renderStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n) override;
    void renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n) override;

private:
    // The two channels on their two inputs and outputs.
    void renderBoth(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n);

    Channel processors[2];
    std::atomic<float> balance{0.0f};
};

extern template class IRCabinetDualChannelProcessor<float, 1>;

} // namespace Pyrix
