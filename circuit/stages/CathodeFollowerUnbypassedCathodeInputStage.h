#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/curves/TransferCurveCache.h"
#include "circuit/stages/BaseCathodeFollowerCoupledStage.h"
#include "circuit/stages/CurveThroughFilterRunner.h"

namespace PyrixLib
{

// Gain triode without a cathode capacitor driving a cathode follower; the
// follower's cathode voltage over the input voltage is tabulated at
// construction.
class CathodeFollowerUnbypassedCathodeInputStage final : public BaseCathodeFollowerCoupledStage
{
public:
    CathodeFollowerUnbypassedCathodeInputStage(const TriodeDefinition* definition,
                                               const CoupledTriodeComponents& components, double sampleRate,
                                               bool buildCurves);
    ~CathodeFollowerUnbypassedCathodeInputStage() override;

    // x is the signal at the far end of the gain triode's grid resistance;
    // returns the follower's cathode swing times the load compensation. A stage
    // built without curves outputs 0.
    double processSample(double x)
    {
        if (curve == nullptr)
            return 0.0;
        return outputFilter.processSample(curve->evaluate(x)) * loadCompensation;
    }

    // processSample over a block (runStage takes this path).
    CurveThroughFilterRunner blockRunner() { return {curve, outputFilter, loadCompensation}; }

    // As solveOperatingPoint, with the follower's cathode driving its output
    // load through the charged coupling capacitor; at most 10000 iterations.
    void solveLoaded(double x, CoupledOperatingPoint& record) const;

    const TransferCurve* getCurve() const { return curve; }

protected:
    void computeGains() override;
    void computeInputCapacitance() override;
    void computeOutputImpedances() override;

private:
    static constexpr int kLoadedIterations = 10000;

    // Shared with every stage of the same tube, parts and rate
    // (TransferCurveCache).
    std::shared_ptr<const TransferCurve> curveOwner;
    const TransferCurve* curve = nullptr;
};

} // namespace PyrixLib
