/*
 * Sets up and primes the two tubes and their common output filter, and passes rate changes and
 * resets on to both tubes.
 */
#include "circuit/stages/PushPullPentodeCoupledStages.h"

namespace PyrixLib
{

PushPullPentodeCoupledStages::PushPullPentodeCoupledStages(const PentodePair* pair, const PentodeStageComponents& c,
                                                           double rate, bool buildCurves)
    : BasePentodeCoupledStages(c, rate), tubeA(pair->tubeA, c.tubeA, rate, buildCurves),
      tubeB(pair->tubeB, c.tubeB, rate, buildCurves)
{
    // The quiescent plate voltage becomes the filter's resting input, also after a reset.
    tubeA.getOutputFilter().setState(tubeA.getQuiescentPoint().plateVoltage, 0.0, true);
    tubeB.getOutputFilter().setState(tubeB.getQuiescentPoint().plateVoltage, 0.0, true);
}

void PushPullPentodeCoupledStages::setSampleRate(double rate)
{
    BasePentodeCoupledStages::setSampleRate(rate);
    tubeA.setSampleRate(rate);
    tubeB.setSampleRate(rate);
}

double PushPullPentodeCoupledStages::primeOutputFilter(double inputA, double inputB)
{
    if (!hasOutputCurves())
        return 0.0;
    const double yB = tubeB.getOutputCurve()->evaluate(inputB);
    const double yA = tubeA.getOutputCurve()->evaluate(inputA);
    const double d = yA - yB;
    // The next sample at the same inputs gives (d - d + 0) * coefficient = 0. With yA = 300 and yB
    // = 290, the filter holds 10 as its resting input.
    outputFilter.setState(d, 0.0, true);
    return d;
}

void PushPullPentodeCoupledStages::onReset()
{
    tubeA.reset();
    tubeB.reset();
}

} // namespace PyrixLib
