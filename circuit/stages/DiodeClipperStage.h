#pragma once

#include <cstdint>

#include "circuit/devices/AntiparallelDiodesCurrentModel.h"

namespace PyrixLib
{

// Non-inverting op-amp clipper with an antiparallel diode pair in its feedback
// loop, solved per sample. The ideal op-amp's inverting input follows the input
// x; the feedback branch (R1 parallel C2 and the diodes) runs from the output to
// that input, the ground leg (R2 in series with C1) from it to ground. The
// capacitors are trapezoidal companion models; the output node is solved by
// scalar Newton-Raphson and, where that does not converge (hot input), again
// with the steps kept inside a bracket of the root (bisection where a step
// would leave it).
class DiodeClipperStage
{
public:
    DiodeClipperStage(const AntiparallelDiodesCurrentModel* diodes, double feedbackResistance,
                      double groundLegResistance, double groundLegCapacitance, double feedbackCapacitance,
                      double sampleRate);

    void updateNetwork();
    // One sample; returns the op-amp output voltage. A sample whose solution is
    // not finite clears the state (the count kept), returns 0 and is counted.
    double processSample(double x);
    // Samples since the last reset() whose Newton solve did not give a number.
    int64_t getNewtonFailures() const { return newtonFailures; }
    // The state and the failure count cleared.
    void reset();
    void setSampleRate(double rate);
    // 0 symmetric pair, 1 asymmetric pair; other values keep the selection.
    void setDiodeMode(int mode);
    void setFeedbackResistance(double r1);
    void setGroundLegCapacitance(double c1);

    bool isAsymmetric() const { return solver == &solveAsymmetric; }

    static constexpr int kMaxIterations = 100;
    // Steps of the bracketed solve that takes over where Newton's did not
    // converge (bisection halves the bracket at least every other step).
    static constexpr int kMaxBracketedIterations = 200;

private:
    using Solver = void (*)(const DiodeClipperStage& stage, double groundLegNode, double x, double* v);

    static void solveSymmetric(const DiodeClipperStage& stage, double groundLegNode, double x, double* v);
    static void solveAsymmetric(const DiodeClipperStage& stage, double groundLegNode, double x, double* v);
    template <bool Asymmetric>
    static void solve(const DiodeClipperStage& stage, double groundLegNode, double x, double* v);
    // reset() without clearing the count.
    void clearState();

    const AntiparallelDiodesCurrentModel* diodes;
    Solver solver;
    double feedbackResistance, inverseFeedbackResistance;
    double groundLegResistance, inverseGroundLegResistance;
    double groundLegCapacitance, feedbackCapacitance;
    double sampleRate;
    double groundLegVoltage = 0.0;
    double previousInput = 0.0;
    double outputVoltage = 0.0;
    double feedbackCapacitorCurrent = 0.0;
    double groundLegCapacitorCurrent = 0.0;
    double olderOutputVoltage = 0.0;
    double groundLegConductance = 0.0;
    double feedbackConductance = 0.0;
    double inverseGroundLegNodeConductance = 0.0;
    int64_t newtonFailures = 0;
};

} // namespace PyrixLib
