#pragma once

// Two-line delay whose lines feed each other, so that a mono input bounces
// between left and right: an impulse is heard left after one delay, right
// after two (times the feedback), left after three (times its square), ...
// Only the T forms render (the float entries of a double effect convert
// through the processor's buffers); the lines hold float samples.

#include "core/String.h"
#include "dsp/delay/BaseMultichannelDelayEffect.h"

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
        this->adoptPendingChanges();
        if (this->isSteady())
            mono<false>(in, out, n);
        else
            mono<true>(in, out, n);
    }

    void renderMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n) override
    {
        this->adoptPendingChanges();
        if (this->isSteady())
            monoToStereo<false>(in, outL, outR, n);
        else
            monoToStereo<true>(in, outL, outR, n);
    }

    void renderStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n) override
    {
        this->adoptPendingChanges();
        if (this->isSteady())
            stereo<false>(inL, inR, outL, outR, n);
        else
            stereo<true>(inL, inR, outL, outR, n);
    }

private:
    // Each loop runs with the block's steady gains, or (Gliding) with the
    // gains and the delay fade of each sample.
    template <bool Gliding>
    void mono(const T* in, T* out, std::int32_t n)
    {
        auto g = this->steadyGains();
        DelayLine<float>& line = this->lines[0];
        for (std::int32_t i = 0; i < n; ++i)
        {
            if constexpr (Gliding)
                g = this->nextGains();
            const T x = in[i];
            const T d = this->template tap<Gliding>(0, g.newWeight);
            line.write(static_cast<float>(g.feedback * d + x));
            const T y = this->template tap<Gliding>(0, g.newWeight); // differs from d only with a delay of 0
            line.advance();
            out[i] = g.wet * y + g.dry * x;
            if constexpr (Gliding)
                this->endSample();
        }
    }

    // The ping-pong: the input reaches the right line only through the left.
    template <bool Gliding>
    void monoToStereo(const T* in, T* outL, T* outR, std::int32_t n)
    {
        auto g = this->steadyGains();
        DelayLine<float>& left = this->lines[0];
        DelayLine<float>& right = this->lines[1];
        for (std::int32_t i = 0; i < n; ++i)
        {
            if constexpr (Gliding)
                g = this->nextGains();
            const T x = in[i];
            const T dL = this->template tap<Gliding>(0, g.newWeight);
            left.write(static_cast<float>(g.feedback * this->template tap<Gliding>(1, g.newWeight) + x));
            const T yL = this->template tap<Gliding>(0, g.newWeight);
            left.advance();
            right.write(static_cast<float>(g.feedback * dL));
            const T yR = this->template tap<Gliding>(1, g.newWeight);
            right.advance();
            outL[i] = g.wet * yL + g.dry * x;
            outR[i] = g.wet * yR + g.dry * x;
            if constexpr (Gliding)
                this->endSample();
        }
    }

    // Each line's feedback input is the other line's current output.
    template <bool Gliding>
    void stereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n)
    {
        auto g = this->steadyGains();
        DelayLine<float>& left = this->lines[0];
        DelayLine<float>& right = this->lines[1];
        for (std::int32_t i = 0; i < n; ++i)
        {
            if constexpr (Gliding)
                g = this->nextGains();
            const T xL = inL[i];
            const T xR = inR[i];
            const T dL = this->template tap<Gliding>(0, g.newWeight);
            left.write(static_cast<float>(g.feedback * this->template tap<Gliding>(1, g.newWeight) + xL));
            const T yL = this->template tap<Gliding>(0, g.newWeight);
            left.advance();
            right.write(static_cast<float>(g.feedback * dL + xR));
            const T yR = this->template tap<Gliding>(1, g.newWeight);
            right.advance();
            outL[i] = g.wet * yL + g.dry * xL;
            outR[i] = g.wet * yR + g.dry * xR;
            if constexpr (Gliding)
                this->endSample();
        }
    }
};

} // namespace Pyrix
