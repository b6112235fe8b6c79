#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/curves/TransferCurveCache.h"
#include "circuit/stages/BaseTriodeStage.h"
#include "circuit/stages/CurveThroughFilterRunner.h"

namespace PyrixLib
{

// Common-cathode triode without a cathode capacitor: the plate or the cathode
// voltage over the input voltage is tabulated at construction; per sample the
// stage is a curve lookup and the output coupling filter.
class BaseUnbypassedCathodeTriodeStage : public BaseTriodeStage
{
public:
    ~BaseUnbypassedCathodeTriodeStage() override;

    // Cathode output impedance for output 1, else the plate output impedance.
    double getOutputImpedance() const override;

    double getPlateOutputImpedance() const { return plateOutputImpedance; }
    double getCathodeOutputImpedance() const { return cathodeOutputImpedance; }
    int getOutputSelector() const { return outputSelector; }
    const TransferCurve* getCurve() const { return curve; }

    // x is the signal at the far end of the grid resistance; returns the output
    // swing around the quiescent level times the load compensation.
    double processSample(double x) { return outputFilter.processSample(curve->evaluate(x)) * loadCompensation; }

    // processSample over a block (runStage takes this path).
    CurveThroughFilterRunner blockRunner() { return {curve, outputFilter, loadCompensation}; }

protected:
    // output: 0 plate, 1 cathode.
    BaseUnbypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components, int output,
                                     double sampleRate);

    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedance() override;

    double selectedOutput(const TriodeOperatingPoint& record) const
    {
        return outputSelector == 0 ? record.plateVoltage : record.cathodeVoltage;
    }

    // Shared with every stage of the same tube, parts, output and rate
    // (TransferCurveCache).
    std::shared_ptr<const TransferCurve> curveOwner;
    const TransferCurve* curve = nullptr;
    int outputSelector;
    double plateOutputImpedance = 0.0;
    double cathodeOutputImpedance = 0.0;
};

} // namespace PyrixLib
