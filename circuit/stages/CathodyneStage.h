#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/curves/TransferCurveCache.h"
#include "circuit/stages/BaseCathodyneStage.h"
#include "circuit/stages/CurveThroughFilterRunner.h"

namespace PyrixLib
{

// Table-driven cathodyne phase inverter: the selected output voltage (plate,
// cathode or junction) over the input voltage is tabulated at construction.
class CathodyneStage final : public BaseCathodyneStage
{
public:
    // output: 0 plate, 1 cathode, 2 junction.
    CathodyneStage(const TriodeDefinition* definition, const CathodyneComponents& components, int output,
                   double sampleRate);
    ~CathodyneStage() override;

    // x is the signal at the far end of the grid resistance; returns the
    // selected output's swing times the load compensation.
    double processSample(double x) { return outputFilter.processSample(curve->evaluate(x)) * loadCompensation; }

    // processSample over a block (runStage takes this path).
    CurveThroughFilterRunner blockRunner() { return {curve, outputFilter, loadCompensation}; }

    const TransferCurve* getCurve() const { return curve; }

protected:
    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedances() override;

private:
    // Shared with every stage of the same tube, parts, output and rate
    // (TransferCurveCache).
    std::shared_ptr<const TransferCurve> curveOwner;
    const TransferCurve* curve = nullptr;
};

} // namespace PyrixLib
