#pragma once

#include "circuit/devices/PentodePair.h"
#include "circuit/devices/PentodeTypeParameters.h"
#include "circuit/stages/PentodeTubeModels.h"
#include "circuit/stages/PushPullPentodeCoupledStages.h"

#include <memory>

namespace PyrixLib
{

// The push-pull power stage of every amp model: a complete pair for each of the
// seven pentode types, of which one plays, with the main, push and pull bias
// and the phase inverter's gain. Per sample: two curve lookups, a difference
// and the pair's 10 Hz output coupling filter.
class ParametricPushPullPentodeCoupledStages
{
public:
    ParametricPushPullPentodeCoupledStages(const PentodeStageComponents& components, int initialType, double biasMain,
                                           double inverterGain, double sampleRate, bool buildCurves);
    virtual ~ParametricPushPullPentodeCoupledStages();

    ParametricPushPullPentodeCoupledStages(const ParametricPushPullPentodeCoupledStages&) = delete;
    ParametricPushPullPentodeCoupledStages& operator=(const ParametricPushPullPentodeCoupledStages&) = delete;

    // The pair of a type (0 to 6; other values are clamped).
    PushPullPentodeCoupledStages* getStages(int type);
    const PushPullPentodeCoupledStages* getStages(int type) const;

    // 0 main bias 30x - 60 V, 1 push bias 20x - 10 V, 2 pull bias 20x - 10 V,
    // 3 pentode type trunc(7x) with 7 folded onto 6; other indices do nothing.
    // A bias value that is not a finite number is ignored.
    void setParameter(int which, float x);
    // Selects the type index (7 selects 6).
    void setPentodeType(int index);

    // One output sample for the grid drive x from the phase inverter. The
    // selected type's output curves must be installed; without them the
    // output is 0.
    double processSample(double x)
    {
        PushPullPentodeCoupledStages& pair = *types[pentodeType]->stages;
        if (!pair.hasOutputCurves())
            return 0.0;
        const double u = typeBiasOffset[pentodeType];
        const double inB = x * inverterGain + biasMain + biasPull + u;
        const double yB = pair.getTubeB().getOutputCurve()->evaluate(inB);
        const double inA = biasMain + x + biasPush + u;
        const double yA = pair.getTubeA().getOutputCurve()->evaluate(inA);
        return pair.filterDifference(yA - yB);
    }

    // processSample over a block (runStage takes this path): the selected
    // pair's runner, with the biases and the inverter gain held here. Without
    // the pair's curves the output is 0. finish() hands the pair's filter
    // state back.
    class BlockRunner
    {
    public:
        explicit BlockRunner(ParametricPushPullPentodeCoupledStages& owner)
            : pair(owner.types[owner.pentodeType]->stages->blockRunner()),
              silent(!owner.types[owner.pentodeType]->stages->hasOutputCurves()), inverterGain(owner.inverterGain),
              biasMain(owner.biasMain), biasPush(owner.biasPush), biasPull(owner.biasPull),
              offset(typeBiasOffset[owner.pentodeType])
        {}

        [[gnu::always_inline]] double process(double x)
        {
            if (silent)
                return 0.0;
            const double inB = x * inverterGain + biasMain + biasPull + offset;
            const double inA = biasMain + x + biasPush + offset;
            return pair.process(inA, inB);
        }

        void finish() { pair.finish(); }

    private:
        PushPullPentodeCoupledStages::BlockRunner pair;
        const bool silent;
        const double inverterGain;
        const double biasMain;
        const double biasPush;
        const double biasPull;
        const double offset;
    };

    BlockRunner blockRunner() { return BlockRunner(*this); }

    void reset();
    double primeOutputFilter(int type, double inputA, double inputB);
    // Primes the output filter of every type whose curves are installed at
    // the present bias with no drive, so that a silent input gives exactly 0
    // from the first sample (and after a reset of the stage).
    void primeOutputFiltersAtRest() { primeAllOutputFilters(); }
    void setSampleRate(double rate);

    int getPentodeType() const { return pentodeType; }
    double getBiasMain() const { return biasMain; }
    double getBiasPush() const { return biasPush; }
    double getBiasPull() const { return biasPull; }
    double getInverterGain() const { return inverterGain; }
    static double getTypeBiasOffset(int type);

private:
    struct TypeSet
    {
        TypeSet(int type, const PentodeStageComponents& components, double sampleRate, bool buildCurves);

        PentodeTubeModels tubeA;
        PentodeTubeModels tubeB;
        PentodePair pair;
        std::unique_ptr<PushPullPentodeCoupledStages> stages;
    };

    void primeAllOutputFilters();
    static int clampType(int type);

    double sampleRate;
    double biasMain;
    double biasPush = 0.0;
    double biasPull = 0.0;
    double inverterGain;
    int pentodeType;
    std::unique_ptr<TypeSet> types[kPentodeTypeCount];
    static constexpr double typeBiasOffset[kPentodeTypeCount] = {0.0, 0.0, -12.0, 8.0, 0.0, 0.0, 0.0};
};

} // namespace PyrixLib
