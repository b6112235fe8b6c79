#include "circuit/stages/DiodeClipperStage.h"

#include <cmath>

namespace PyrixLib
{

DiodeClipperStage::DiodeClipperStage(const AntiparallelDiodesCurrentModel* pair, double r1, double r2, double c1,
                                     double c2, double rate)
    : diodes(pair), solver(&solveSymmetric), feedbackResistance(r1), inverseFeedbackResistance(1.0 / r1),
      groundLegResistance(r2), inverseGroundLegResistance(1.0 / r2), groundLegCapacitance(c1),
      feedbackCapacitance(c2), sampleRate(rate)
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
    double out = *v;
    const double lastFeedbackVoltage = s.outputVoltage - s.previousInput;
    const double groundLegCurrent = (x - groundLegNode) * s.inverseGroundLegResistance;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        double id = 0.0, byVa = 0.0, byVb = 0.0;
        if constexpr (Asymmetric)
            s.diodes->evaluateAsymmetric(x, out, &id, &byVa, &byVb);
        else
            s.diodes->evaluateSymmetric(x, out, &id, &byVa, &byVb);
        const double f = s.feedbackConductance * ((out - x) - lastFeedbackVoltage) + id - s.feedbackCapacitorCurrent +
                         (out - x) * s.inverseFeedbackResistance - groundLegCurrent;
        const double j = s.feedbackConductance + byVb + s.inverseFeedbackResistance;
        const double delta = f / j;
        out -= delta;
        // A step that is not a number ends the solve; processSample rejects it.
        if (!std::isfinite(out) || std::fabs(delta) <= 1e-6)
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
        reset();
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
