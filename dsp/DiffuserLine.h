#pragma once

// One all-pass diffuser of the plate reverb: a delay line with a feedback
// and feed-forward coefficient, and its nominal length, from which the
// "Time" control scales the delay.

#include "dsp/DelayLine.h"

namespace Pyrix
{
struct DiffuserLine
{
    DelayLine<double> line;
    double coefficient;
    float lengthMs;

    DiffuserLine(double g, float ms, float rate) : line(ms, rate), coefficient(g), lengthMs(ms) {}

    // v = the delayed sample; y = g u + v; the line takes u - g y.
    double process(double u)
    {
        const double v = line.read();
        const double y = coefficient * u + v;
        line.write(u - coefficient * y);
        line.advance();
        return y;
    }
};
}
