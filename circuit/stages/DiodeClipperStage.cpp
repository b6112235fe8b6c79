#include "circuit/stages/DiodeClipperStage.h"

#include <algorithm>
#include <cmath>

namespace PyrixLib
{

DiodeClipperStage::DiodeClipperStage(const AntiparallelDiodesCurrentModel* pair, double r1, double r2, double c1,
                                     double c2, double rate)
    : diodes(pair), solver(&solveSymmetric), feedbackResistance(r1), inverseFeedbackResistance(1.0 / r1),
      groundLegResistance(r2), inverseGroundLegResistance(1.0 / r2), groundLegCapacitance(c1), feedbackCapacitance(c2),
      sampleRate(rate)
{
    updateNetwork();
}

void DiodeClipperStage::updateNetwork()
{
    groundLegConductance = 2.0 * groundLegCapacitance * sampleRate;
    feedbackConductance = 2.0 * feedbackCapacitance * sampleRate;
    inverseGroundLegNodeConductance = 1.0 / (groundLegConductance + inverseGroundLegResistance);
}

template <bool Asymmetric>
void DiodeClipperStage::solve(const DiodeClipperStage& s, double groundLegNode, double x, double* v)
{
    const double lastFeedbackVoltage = s.outputVoltage - s.previousInput;
    const double groundLegCurrent = (x - groundLegNode) * s.inverseGroundLegResistance;
    // The node equation's residual and slope at the output voltage out.
    auto evaluate = [&](double out, double& f, double& j) {
        double id = 0.0, byVa = 0.0, byVb = 0.0;
        if constexpr (Asymmetric)
            s.diodes->evaluateAsymmetric(x, out, &id, &byVa, &byVb);
        else
            s.diodes->evaluateSymmetric(x, out, &id, &byVa, &byVb);
        f = s.feedbackConductance * ((out - x) - lastFeedbackVoltage) + id - s.feedbackCapacitorCurrent +
            (out - x) * s.inverseFeedbackResistance - groundLegCurrent;
        j = s.feedbackConductance + byVb + s.inverseFeedbackResistance;
    };

    const double guess = *v;
    double out = guess;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        double f = 0.0, j = 0.0;
        evaluate(out, f, j);
        const double delta = f / j;
        out -= delta;
        if (!std::isfinite(out))
            break;
        if (std::fabs(delta) <= 1e-6)
        {
            *v = out;
            return;
        }
    }

    // Not converged: from far below the knee a Newton step overshoots far
    // above it and then walks back down the exponential about one thermal
    // voltage a step, or a step is not a number. Solve again from the guess,
    // with the steps kept in a bracket of the root. In the diode voltage
    // d = out - x the node equation is (Gf + 1/R1) d + I(d) = c, and the diode
    // current has the sign of d, so the root lies between x and
    // x + c / (Gf + 1/R1); every iterate's residual shrinks the bracket, and a
    // step that would leave it, or is not finite, is replaced by bisection.
    const double linear =
        (s.feedbackConductance * lastFeedbackVoltage + s.feedbackCapacitorCurrent + groundLegCurrent) /
        (s.feedbackConductance + s.inverseFeedbackResistance);
    double lo = x + std::min(0.0, linear), hi = x + std::max(0.0, linear);
    out = (guess > lo && guess < hi) ? guess : 0.5 * (lo + hi);
    double step = hi - lo, olderStep = step;
    for (int iteration = 0; iteration < kMaxBracketedIterations; ++iteration)
    {
        double f = 0.0, j = 0.0;
        evaluate(out, f, j);
        if (f == 0.0)
            break;
        (f > 0.0 ? hi : lo) = out;
        double next = out - f / j;
        // Bisection also where a step would not be less than half the one
        // before the last (the slow walk down the exponential).
        olderStep = step;
        if (!(next > lo && next < hi) || !(2.0 * std::fabs(next - out) < std::fabs(olderStep)))
            next = 0.5 * (lo + hi);
        step = next - out;
        const double moved = std::fabs(step);
        out = next;
        // An iterate that is not a number (the input was not finite) ends the
        // solve; processSample rejects it.
        if (!std::isfinite(out) || moved <= 1e-9 || !(lo < hi))
            break;
    }
    *v = out;
}

void DiodeClipperStage::solveSymmetric(const DiodeClipperStage& stage, double groundLegNode, double x, double* v)
{
    solve<false>(stage, groundLegNode, x, v);
}

void DiodeClipperStage::solveAsymmetric(const DiodeClipperStage& stage, double groundLegNode, double x, double* v)
{
    solve<true>(stage, groundLegNode, x, v);
}

double DiodeClipperStage::processSample(double x)
{
    const double groundLegNode =
        (groundLegConductance * groundLegVoltage + x * inverseGroundLegResistance + groundLegCapacitorCurrent) *
        inverseGroundLegNodeConductance;
    double v = 2.0 * outputVoltage - olderOutputVoltage;
    solver(*this, groundLegNode, x, &v);
    if (!std::isfinite(v))
    {
        ++newtonFailures;
        clearState();
        return 0.0;
    }
    olderOutputVoltage = outputVoltage;
    feedbackCapacitorCurrent =
        feedbackConductance * ((v - x) - (outputVoltage - previousInput)) - feedbackCapacitorCurrent;
    outputVoltage = v;
    previousInput = x;
    groundLegCapacitorCurrent = groundLegConductance * (groundLegNode - groundLegVoltage) - groundLegCapacitorCurrent;
    groundLegVoltage = groundLegNode;
    return v;
}

void DiodeClipperStage::reset()
{
    clearState();
    newtonFailures = 0;
}

void DiodeClipperStage::clearState()
{
    groundLegVoltage = 0.0;
    previousInput = 0.0;
    outputVoltage = 0.0;
    feedbackCapacitorCurrent = 0.0;
    groundLegCapacitorCurrent = 0.0;
    olderOutputVoltage = 0.0;
}

void DiodeClipperStage::setSampleRate(double rate)
{
    sampleRate = rate;
    updateNetwork();
}

void DiodeClipperStage::setDiodeMode(int mode)
{
    if (mode == 0)
        solver = &solveSymmetric;
    else if (mode == 1)
        solver = &solveAsymmetric;
}

void DiodeClipperStage::setFeedbackResistance(double r1)
{
    feedbackResistance = r1;
    inverseFeedbackResistance = 1.0 / r1;
    updateNetwork();
}

void DiodeClipperStage::setGroundLegCapacitance(double c1)
{
    groundLegCapacitance = c1;
    updateNetwork();
}

} // namespace PyrixLib
