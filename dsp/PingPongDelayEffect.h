#pragma once

// Two-line delay whose lines feed each other, so that a mono input bounces
// between left and right: an impulse is heard left after one delay, right
// after two (times the feedback), left after three (times its square), ...
// Only the T forms render (the float entries of a double effect convert
// through the processor's buffers); the lines hold float samples.

#include "core/String.h"
#include "dsp/BaseMultichannelDelayEffect.h"

#include <cstdint>

namespace Pyrix
{

template <typename T>
class PingPongDelayEffect : public BaseMultichannelDelayEffect<T, 2>
{
public:
    PingPongDelayEffect(const String& name, double minDelayMs, double maxDelayMs, float rate)
        : BaseMultichannelDelayEffect<T, 2>(name, 8, minDelayMs, maxDelayMs, rate)
    {}

    ~PingPongDelayEffect() override = default;

    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToStereo;
    using AudioProcessor::renderStereo;

    // Line 0 only: a plain feedback delay.
    void renderMono(const T* in, T* out, std::int32_t n) override
    {
        const auto [fb, wet, dry] = startBlock();
        DelayLine<float>& line = this->lines[0];
        for (std::int32_t i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T d = line.read();
            line.write(static_cast<float>(fb * d + x));
            const T y = line.read(); // differs from d only with a delay of 0
            line.advance();
            out[i] = wet * y + dry * x;
        }
    }

    // The ping-pong: the input reaches the right line only through the left.
    void renderMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n) override
    {
        const auto [fb, wet, dry] = startBlock();
        DelayLine<float>& left = this->lines[0];
        DelayLine<float>& right = this->lines[1];
        for (std::int32_t i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T dL = left.read();
            left.write(static_cast<float>(fb * right.read() + x));
            const T yL = left.read();
            left.advance();
            right.write(static_cast<float>(fb * dL));
            const T yR = right.read();
            right.advance();
            outL[i] = wet * yL + dry * x;
            outR[i] = wet * yR + dry * x;
        }
    }

    // Each line's feedback input is the other line's current output.
    void renderStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n) override
    {
        const auto [fb, wet, dry] = startBlock();
        DelayLine<float>& left = this->lines[0];
        DelayLine<float>& right = this->lines[1];
        for (std::int32_t i = 0; i < n; ++i)
        {
            const T xL = inL[i];
            const T xR = inR[i];
            const T dL = left.read();
            left.write(static_cast<float>(fb * right.read() + xL));
            const T yL = left.read();
            left.advance();
            right.write(static_cast<float>(fb * dL + xR));
            const T yR = right.read();
            right.advance();
            outL[i] = wet * yL + dry * xL;
            outR[i] = wet * yR + dry * xR;
        }
    }

private:
    struct Gains
    {
        T feedback;
        T wet;
        T dry;
    };

    // Audio thread, start of a render call: adopts the posted changes and
    // reads the feedback and levels once for the whole block.
    Gains startBlock()
    {
        this->adoptPendingChanges();
        return Gains{static_cast<T>(this->feedback.load(std::memory_order_relaxed)),
                     static_cast<T>(this->wetGain.load(std::memory_order_relaxed)),
                     static_cast<T>(this->dryGain.load(std::memory_order_relaxed))};
    }
};

} // namespace Pyrix
