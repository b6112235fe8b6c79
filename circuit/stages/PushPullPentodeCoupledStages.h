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

    // processSample over a block: process(inputA, inputB) is
    // processSample(inputA, inputB), with the two curves and the filter held
    // here, in registers, instead of being stored and reloaded around every
    // sample. A missing curve reads as 0. finish() hands the filter state
    // back to the pair.
    class BlockRunner
    {
    public:
        explicit BlockRunner(PushPullPentodeCoupledStages& owner)
            : pair(owner), filter(owner.outputFilter), curveA(TransferCurve::lookupOf(owner.tubeA.getOutputCurve())),
              curveB(TransferCurve::lookupOf(owner.tubeB.getOutputCurve()))
        {}

        [[gnu::always_inline]] double process(double inputA, double inputB)
        {
            const double yB = curveB.evaluate(inputB);
            const double yA = curveA.evaluate(inputA);
            return filter.processSample(yA - yB);
        }

        void finish() { pair.outputFilter = filter; }

    private:
        PushPullPentodeCoupledStages& pair;
        OnePoleHighPassFilter filter;
        const TransferCurve::Lookup curveA;
        const TransferCurve::Lookup curveB;
    };

    BlockRunner blockRunner() { return BlockRunner(*this); }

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
