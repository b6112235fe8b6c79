#pragma once

#include <cstdint>

#include "circuit/stages/BaseCoupledStages.h"

namespace PyrixLib
{

// A gain triode whose plate drives the grid of a cathode follower directly;
// the follower's plate sits at its supply and its cathode drives the next
// network through a coupling capacitor.
class BaseCathodeFollowerCoupledStage : public BaseCoupledStages
{
public:
    // Vg1, Vk1, Vp1 and Vk2 for the source voltage x at the far end of the gain
    // triode's grid resistance, in place, at most 100 iterations.
    void solveOperatingPoint(double x, CoupledOperatingPoint& record) const;
    // Solves since the last reset() (or the construction) that met a step or
    // voltage that is not finite: each left the record at the voltages it came
    // with instead of returning the non-finite ones.
    int64_t getNewtonFailures() const { return newtonFailures; }
    // BaseCoupledStages::reset(), the failure count cleared.
    void reset() override;

protected:
    BaseCathodeFollowerCoupledStage(const TriodeDefinition* definition, const CoupledTriodeComponents& components,
                                    double sampleRate);

    // Shared Newton iteration. Mode: the first residual is the grid node, or
    // Vg1 - Vk1 - x when holdGridCathode; loaded adds the follower's output
    // load. Returns true when the steps fell below 1e-6 V within the cap.
    bool iterate(double x, CoupledOperatingPoint& record, int maxIterations, bool holdGridCathode, bool loaded) const;

    void computeInputCapacitance() override;

    static constexpr int kSolveIterations = 100;

private:
    mutable int64_t newtonFailures = 0;
};

} // namespace PyrixLib
