/*
 * Manages the coefficient and the two state pairs of a first-order high-pass: the running pair and
 * the one reset() restores. Changing the cutoff or the rate recomputes the coefficient and leaves
 * both pairs alone.
 */
#include "circuit/stages/OnePoleHighPassFilter.h"

namespace PyrixLib
{

OnePoleHighPassFilter::OnePoleHighPassFilter(double cutoffHz, double rate) : cutoffFrequency(cutoffHz), sampleRate(rate)
{
    updateCoefficient();
}

void OnePoleHighPassFilter::setState(double input, double output, bool alsoInitial)
{
    lastInput = input;
    lastOutput = output;
    if (alsoInitial)
    {
        initialInput = input;
        initialOutput = output;
    }
}

void OnePoleHighPassFilter::reset()
{
    lastInput = initialInput;
    lastOutput = initialOutput;
}

void OnePoleHighPassFilter::latchState()
{
    initialInput = lastInput;
    initialOutput = lastOutput;
}

void OnePoleHighPassFilter::setCutoffFrequency(double hz)
{
    cutoffFrequency = hz;
    updateCoefficient();
}

void OnePoleHighPassFilter::setSampleRate(double rate)
{
    sampleRate = rate;
    updateCoefficient();
}

// At 10 Hz and 44100 Hz, a is about 701.9 and the coefficient about 0.9986. The cutoff must not be
// 0, since it divides.
void OnePoleHighPassFilter::updateCoefficient()
{
    // RC = 1 / (2 pi fc); a = RC * fs.
    const double a = (1.0 / (cutoffFrequency * 6.283185307179586)) * sampleRate;
    coefficient = a / (a + 1.0);
}

} // namespace PyrixLib
