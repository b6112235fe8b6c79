#pragma once

namespace PyrixLib
{

// When the per-sample Newton stages stop iterating: once every node voltage's
// last step is at most stepTolerance() volts. Newton converges quadratically
// there, so the step after the last one taken is of the order of its square:
// the stopped solution lies well within the tolerance of the converged one.
//
// For measuring that error, useReferenceSolves(true) switches the stages
// built afterwards to iterate to the rounding floor of the node voltages
// (kReferenceStepTolerance); stages built before keep the rule they read.
// Not meant to change while stages are being built on another thread.
class NewtonStopRule
{
public:
    static constexpr double kStepTolerance = 5e-5;
    static constexpr double kReferenceStepTolerance = 1e-11;

    // The tolerance a stage built now uses.
    static double stepTolerance() noexcept;
    static void useReferenceSolves(bool on) noexcept;
    static bool referenceSolves() noexcept;
};

} // namespace PyrixLib
