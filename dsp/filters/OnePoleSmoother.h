#pragma once

// One-pole low-pass record: y = a x + (1 - a) y_prev. A plain value without
// virtual operations, shared by the plate reverb (bandwidth, damping and
// early-reflection smoothing), the tuner's needle and the cabinet and
// amplifier processors.

#include <algorithm>

namespace Pyrix
{
struct OnePoleSmoother
{
    double a = 1.0;
    double oneMinusA = 0.0;
    double state = 0.0;
    float sampleRate = 44100.0f;

    OnePoleSmoother() = default;
    OnePoleSmoother(double coefficient, float rate) : sampleRate(rate) { setCoefficient(coefficient); }

    void setCoefficient(double coefficient)
    {
        a = coefficient;
        oneMinusA = 1.0 - coefficient;
    }

    // a = w / (w + 1) with w = 2 pi hz / sampleRate.
    void setFrequency(double hz)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / static_cast<double>(sampleRate);
        setCoefficient(w / (w + 1.0));
    }

    // The cutoff that the coefficient stands for at the current rate, in Hz
    // (computed in single precision; a is capped just below 1).
    float getFrequency() const
    {
        const float capped = static_cast<float>(std::min(a, 0.999999));
        return capped / (1.0f - capped) * sampleRate / (2.0f * 3.14159265f);
    }

    // A new rate keeps the equivalent cutoff frequency.
    void setSampleRate(float rate)
    {
        const float f = getFrequency();
        sampleRate = rate;
        setFrequency(static_cast<double>(f));
    }

    double process(double in)
    {
        state = a * in + oneMinusA * state;
        return state;
    }

    void reset() { state = 0.0; }
};
}
