#pragma once

namespace PyrixLib
{

// Output coupling capacitor of a tube stage: a backward-difference first-order
// RC high-pass that removes the stage's quiescent level. Primed with the
// quiescent output it outputs exactly 0 while the input stays there.
struct OnePoleHighPassFilter
{
    double coefficient = 0.0;
    double cutoffFrequency = 1.0;
    double sampleRate = 44100.0;
    double lastInput = 0.0;
    double lastOutput = 0.0;
    double initialInput = 0.0;
    double initialOutput = 0.0;

    OnePoleHighPassFilter(double cutoffHz, double rate);

    double processSample(double x)
    {
        const double y = (x - lastInput + lastOutput) * coefficient;
        lastInput = x;
        lastOutput = y;
        return y;
    }

    // Sets the present state; with alsoInitial it also becomes the state that
    // reset() restores.
    void setState(double input, double output, bool alsoInitial);
    void reset();
    // The present state becomes the one that reset() restores.
    void latchState();
    void setCutoffFrequency(double hz);
    void setSampleRate(double rate);

private:
    void updateCoefficient();
};

} // namespace PyrixLib
