#pragma once

// A delay line with a dry/wet mix and a small parameter interface, so that a
// ProcessorCrossfader can read and set it: 0 delay in milliseconds, 1 delay in
// samples, 2 mix (0 input only, 1 delayed signal only).
//
// The buffer is sized by the constructor for the longest delay the owner
// allows; parameter changes only move the read position (clamped), so they
// may run on the audio thread.

#include "dsp/delay/DelayLine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Pyrix
{

template <typename T>
class DelayMixer : public DelayLine<T>
{
public:
    enum Parameter : int
    {
        delayMsParameter = 0,
        delaySamplesParameter = 1,
        mixParameter = 2
    };

    // Room for delays up to maxDelaySamples (a buffer of twice that), the
    // delay at that maximum, mix 1.
    DelayMixer(int maxDelaySamples, float rate) : DelayLine<T>(0.0f, rate)
    {
        const std::int64_t wanted = 2 * static_cast<std::int64_t>(maxDelaySamples);
        if (maxDelaySamples > 0 && wanted <= 0x7fffffff && this->allocate(static_cast<std::int32_t>(wanted)))
        {
            this->delay = maxDelaySamples;
            this->writeIndex = maxDelaySamples;
            this->readIndex = 0;
        }
        delayMs = samplesToMs(this->delay);
    }

    // The per-sample routine: takes the line and one input sample, returns
    // one output sample. An owner may install its own before processing
    // starts; processIntegerDelay is the one every line starts with.
    using SampleFunction = T (*)(DelayMixer* line, T x);

    // Writes x, reads the delayed sample, advances both positions and
    // returns (1 - mix) x input + mix x delayed input; the line is filled
    // whatever the mix. The write comes first, so a delay of 0 returns x.
    static T processIntegerDelay(DelayMixer* line, T x)
    {
        line->buffer[line->writeIndex] = x;
        const T d = line->buffer[line->readIndex];
        line->advance();
        const float m = line->getMix();
        return static_cast<T>(1.0f - m) * x + static_cast<T>(m) * d;
    }

    // One sample through the installed routine.
    T processSample(T x) { return sampleFunction(this, x); }

    // n calls of processSample (in may be out). With processIntegerDelay
    // installed the line is written and read in runs, with the mix read once
    // for the block; the arithmetic per sample is processIntegerDelay's.
    void processSamples(const T* in, T* out, std::int32_t n)
    {
        const std::int32_t size = this->capacity;
        if (sampleFunction != &DelayMixer::processIntegerDelay || size <= 0 || this->delay >= size)
        {
            for (std::int32_t i = 0; i < n; ++i)
                out[i] = sampleFunction(this, in[i]);
            return;
        }
        const float m = getMix();
        const T dry = static_cast<T>(1.0f - m);
        const T wet = static_cast<T>(m);
        // The writes of a chunk of at most size - delay samples never land
        // where the same chunk still reads, so writing the whole chunk first
        // reads what the per-sample order reads (a delay of 0 included).
        const std::int32_t room = size - this->delay;
        for (std::int32_t done = 0; done < n;)
        {
            const std::int32_t chunk = std::min(n - done, room);
            std::int32_t w = this->writeIndex;
            for (std::int32_t j = 0; j < chunk;)
            {
                const std::int32_t run = std::min(chunk - j, size - w);
                std::memcpy(this->buffer + w, in + done + j, static_cast<std::size_t>(run) * sizeof(T));
                j += run;
                w += run;
                if (w >= size)
                    w = 0;
            }
            std::int32_t r = this->readIndex;
            for (std::int32_t j = 0; j < chunk;)
            {
                const std::int32_t run = std::min(chunk - j, size - r);
                const T* d = this->buffer + r;
                const T* x = in + done + j;
                T* y = out + done + j;
                for (std::int32_t k = 0; k < run; ++k)
                    y[k] = dry * x[k] + wet * d[k];
                j += run;
                r += run;
                if (r >= size)
                    r = 0;
            }
            this->writeIndex = w;
            this->readIndex = r;
            done += chunk;
        }
    }

    // Only while no block runs; null restores processIntegerDelay.
    void setSampleFunction(SampleFunction function)
    {
        sampleFunction = function != nullptr ? function : &DelayMixer::processIntegerDelay;
    }
    SampleFunction getSampleFunction() const { return sampleFunction; }

    void setParameter(int index, float value)
    {
        switch (index)
        {
            case delayMsParameter:
                applyDelay(
                    ceilToSampleCount(static_cast<double>(value) * static_cast<double>(this->sampleRate) / 1000.0));
                break;
            case delaySamplesParameter:
                applyDelay((value >= 0.0f && value < 2147483520.0f) ? static_cast<std::int32_t>(value) : 0);
                break;
            case mixParameter:
                mix.store(value, std::memory_order_relaxed);
                break;
            default:
                break;
        }
    }

    float getParameter(int index) const
    {
        switch (index)
        {
            case delayMsParameter:
                return delayMs;
            case delaySamplesParameter:
            {
                // The delay in samples back from milliseconds. A conversion that
                // lands within rounding of a whole number is that number, so a
                // delay set in samples reads back unchanged.
                const double s = static_cast<double>(delayMs) * static_cast<double>(this->sampleRate) / 1000.0;
                const double nearest = std::round(s);
                return static_cast<float>(std::fabs(s - nearest) < 1e-3 ? ceilToSampleCount(nearest)
                                                                        : ceilToSampleCount(s));
            }
            case mixParameter:
                return getMix();
            default:
                return 0.0f;
        }
    }

    // The mix is one atomic word: owners set it from a parameter thread while
    // the audio thread runs the line.
    float getMix() const { return mix.load(std::memory_order_relaxed); }
    float getDelayMs() const { return delayMs; }

private:
    // Sets the delay (clamped to the buffer) and records it in milliseconds;
    // a delay of 0 samples is recorded as one sample.
    void applyDelay(std::int32_t n)
    {
        this->setDelay(n, delayUnitSamples);
        const std::int32_t effective = this->delay;
        delayMs = samplesToMs(effective > 0 ? effective : 1);
    }

    float samplesToMs(std::int32_t n) const
    {
        if (!(this->sampleRate > 0.0f))
            return 0.0f;
        const double ms = static_cast<double>(n) * 1000.0 / static_cast<double>(this->sampleRate);
        return static_cast<float>(ms > 0.0 ? ms : 0.0);
    }

    std::atomic<float> mix{1.0f};
    float delayMs = 0.0f;
    SampleFunction sampleFunction = &DelayMixer::processIntegerDelay;
};

} // namespace Pyrix
