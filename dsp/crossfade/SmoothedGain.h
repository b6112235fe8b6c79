#pragma once

// A gain that glides to each new value instead of jumping: two one-pole
// low-passes in series (a few milliseconds each), evaluated per sample, so a
// level knob moved by steps never puts a click into the signal (the glide
// has no corner at its start, and its spectrum falls by 12 dB per octave
// above about 50 Hz on top of a step's own fall). Once within a hair of the
// target it lands exactly on it, so a settled gain multiplies by the very
// value set, as a plain scale would.
//
// The target is handed in by the audio thread at each block (read from the
// owner's atomic); the glide belongs to that thread. Until the first block
// after construction or snap() the gain takes its target at once: a value
// set before the sound starts is not a change to glide through.

#include "dsp/filters/OnePoleSmoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Pyrix
{
class SmoothedGain
{
public:
    // The time constant of each of the two poles.
    static constexpr double timeConstantMs = 3.0;

    explicit SmoothedGain(float sampleRate = 44100.0f)
    {
        setSampleRate(sampleRate);
        land();
    }

    // Keeps the glide's duration at the new rate.
    void setSampleRate(float rate)
    {
        if (!(rate > 0.0f) || !std::isfinite(rate))
            return;
        const double hz = 1000.0 / (2.0 * 3.14159265358979323846 * timeConstantMs);
        for (OnePoleSmoother* pole : {&first, &second})
        {
            pole->sampleRate = rate;
            pole->setFrequency(hz);
        }
    }

    // The next block takes its target at once.
    void snap() { snapPending = true; }

    void setTarget(float gain)
    {
        target = std::isfinite(gain) ? gain : 0.0f;
        if (snapPending)
        {
            snapPending = false;
            land();
        }
    }

    float getTarget() const { return target; }
    double getCurrent() const { return second.state; }
    bool isSettled() const { return settled; }
    // At its target, so that every next() gives the target itself.
    bool isSteady() const { return settled && second.state == static_cast<double>(target); }

    // samples[i] *= the gain of sample i, for a gain that glides to target.
    template <typename T>
    void apply(float newTarget, T* samples, std::int32_t n)
    {
        setTarget(newTarget);
        if (isSteady())
        {
            const T g = static_cast<T>(target);
            for (std::int32_t i = 0; i < n; ++i)
                samples[i] *= g;
            return;
        }
        for (std::int32_t i = 0; i < n; ++i)
            samples[i] = static_cast<T>(static_cast<double>(samples[i]) * next());
    }

    // The gain of the next sample.
    double next()
    {
        const double t = static_cast<double>(target);
        if (settled && second.state == t)
            return t;
        settled = false;
        const double g = second.process(first.process(t));
        const double tolerance = 1.0e-7 * std::max(1.0, std::fabs(t));
        if (std::fabs(first.state - t) < tolerance && std::fabs(g - t) < tolerance)
            land();
        return g;
    }

private:
    void land()
    {
        first.state = static_cast<double>(target);
        second.state = static_cast<double>(target);
        settled = true;
    }

    OnePoleSmoother first;
    OnePoleSmoother second;
    float target = 1.0f;
    bool settled = true;
    bool snapPending = true;
};
}
