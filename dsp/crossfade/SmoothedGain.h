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
//
// A gain after a crossfade of two sources (the amplifier models a program
// changes) moves with it instead: a new target set while the crossfade has
// samples to run (followCrossfade) is reached over those samples, in dB
// along the crossfade's raised-cosine weight, so the source fading out is
// heard near the level it played at and the one fading in near its own,
// rather than the one fading out taking the new level within milliseconds.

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

    // The next setTarget comes while a crossfade has remaining samples to
    // run (from that block's start): a new target is reached along the
    // crossfade (see above). Taken by that call alone.
    void followCrossfade(std::int32_t remaining) { crossfadeRemaining = std::max<std::int32_t>(0, remaining); }

    void setTarget(float gain)
    {
        const float next = std::isfinite(gain) ? gain : 0.0f;
        const std::int32_t following = crossfadeRemaining;
        crossfadeRemaining = 0;
        if (next != target && !snapPending)
        {
            // A target set again ends a glide along a crossfade where it is.
            curveLength = 0;
            if (following > 0)
                startCurve(next, following);
        }
        target = next;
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
        if (curveLength > 0)
            return nextOnCurve();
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
    // Gains below this count as it on a curve in dB (-120 dB): a curve from
    // or to silence stays inaudible until the crossfade has nearly ended.
    static constexpr double curveFloor = 1.0e-6;

    void land()
    {
        first.state = static_cast<double>(target);
        second.state = static_cast<double>(target);
        settled = true;
        curveLength = 0;
    }

    // From where the gain is now to next over n samples.
    void startCurve(float next, std::int32_t n)
    {
        const double from = second.state;
        const double to = static_cast<double>(next);
        // In dB between gains of one sign; straight across a change of sign.
        inDecibels = from >= 0.0 && to >= 0.0;
        curveFrom = inDecibels ? std::log(std::max(from, curveFloor)) : from;
        curveTo = inDecibels ? std::log(std::max(to, curveFloor)) : to;
        curveLength = n;
        curvePosition = 0;
        first.state = from;
        settled = false;
    }

    double nextOnCurve()
    {
        if (++curvePosition >= curveLength)
        {
            land();
            return static_cast<double>(target);
        }
        const double phase = static_cast<double>(curvePosition) / static_cast<double>(curveLength);
        const double w = 0.5 - 0.5 * std::cos(3.14159265358979323846 * phase);
        const double x = curveFrom + (curveTo - curveFrom) * w;
        const double g = inDecibels ? std::exp(x) : x;
        // The poles go on from here should the target change again.
        first.state = g;
        second.state = g;
        return g;
    }

    OnePoleSmoother first;
    OnePoleSmoother second;
    float target = 1.0f;
    bool settled = true;
    bool snapPending = true;
    // The crossfade the next target follows, and the curve along one.
    std::int32_t crossfadeRemaining = 0;
    std::int32_t curveLength = 0;
    std::int32_t curvePosition = 0;
    double curveFrom = 0.0;
    double curveTo = 0.0;
    bool inDecibels = true;
};
}
