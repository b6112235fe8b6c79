#pragma once

#include "circuit/devices/PentodePair.h"
#include "circuit/stages/BasePentodeCoupledStages.h"
#include "circuit/stages/PushPullPentodeStage.h"

namespace PyrixLib
{

// The two tubes of a push-pull output stage with their common output coupling
// filter; the output is the difference of the two plate voltages.
class PushPullPentodeCoupledStages final : public BasePentodeCoupledStages
{
public:
    PushPullPentodeCoupledStages(const PentodePair* pair, const PentodeStageComponents& components, double sampleRate,
                                 bool buildCurves);

    void setSampleRate(double rate) override;

    // The pair filter's present and reset state become (d, 0) with
    // d = tube A's output curve at inputA - tube B's at inputB; returns d.
    // Both output curves must exist (otherwise nothing changes and 0 is
    // returned).
    double primeOutputFilter(double inputA, double inputB);

    // One output sample from the two tube inputs.
    double processSample(double inputA, double inputB)
    {
        const double yB = tubeB.getOutputCurve()->evaluate(inputB);
        const double yA = tubeA.getOutputCurve()->evaluate(inputA);
        return outputFilter.processSample(yA - yB);
    }

    // processSample over x[0..n) in place, with inputs(x[i]) giving the pair
    // {inputA, inputB} of each sample. The curves and the filter run from
    // locals, so the filter's recursion stays in registers for the block.
    // Both output curves must exist.
    template <typename Inputs>
    void processBlock(double* x, int n, Inputs inputs)
    {
        const TransferCurve::Lookup curveA = tubeA.getOutputCurve()->getLookup();
        const TransferCurve::Lookup curveB = tubeB.getOutputCurve()->getLookup();
        OnePoleHighPassFilter filter = outputFilter;
        for (int i = 0; i < n; ++i)
        {
            const auto [inputA, inputB] = inputs(x[i]);
            const double yB = curveB.evaluate(inputB);
            const double yA = curveA.evaluate(inputA);
            x[i] = filter.processSample(yA - yB);
        }
        outputFilter = filter;
    }

    // Runs a tube-output difference through the pair's coupling filter.
    double filterDifference(double difference) { return outputFilter.processSample(difference); }

    PushPullPentodeStage& getTubeA() { return tubeA; }
    PushPullPentodeStage& getTubeB() { return tubeB; }
    const PushPullPentodeStage& getTubeA() const { return tubeA; }
    const PushPullPentodeStage& getTubeB() const { return tubeB; }
    bool hasOutputCurves() const { return tubeA.getOutputCurve() != nullptr && tubeB.getOutputCurve() != nullptr; }

protected:
    void onReset() override;

private:
    PushPullPentodeStage tubeA;
    PushPullPentodeStage tubeB;
};

} // namespace PyrixLib
