/*
 * Builds a complete tube pair for every pentode type up front, so that choosing another type only
 * changes an index. Controls set the biases and that index, which the next sample or block runner
 * reads. Resets and sample rate changes go to all the pairs, so an idle one is ready when
 * selected. Priming sets each output filter to the pair's level without drive; moving a bias or
 * selecting a type does not prime again.
 */
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

#include <cmath>

namespace PyrixLib
{

// Tube A gets every value 2.5 % high and tube B 2.5 % low. The members depend on their declaration
// order: pair points at the definitions inside the two tubes and stages is built from pair, so
// both tubes must exist first.
ParametricPushPullPentodeCoupledStages::TypeSet::TypeSet(int type, const PentodeStageComponents& components,
                                                         double rate, bool buildCurves)
    : tubeA(type, 0.025), tubeB(type, -0.025), pair{&tubeA.getDefinition(), &tubeB.getDefinition()},
      stages(std::make_unique<PushPullPentodeCoupledStages>(&pair, components, rate, buildCurves))
{}

ParametricPushPullPentodeCoupledStages::ParametricPushPullPentodeCoupledStages(const PentodeStageComponents& components,
                                                                               int initialType, double main,
                                                                               double gain, double rate,
                                                                               bool buildCurves)
    : sampleRate(rate), biasMain(main), inverterGain(gain), pentodeType(clampType(initialType))
{
    for (int type = 0; type < kPentodeTypeCount; ++type)
        types[type] = std::make_unique<TypeSet>(type, components, rate, buildCurves);
    // Does nothing for a type without curves. When buildCurves is false, priming has to be
    // repeated once the curves are installed.
    primeAllOutputFilters();
}

ParametricPushPullPentodeCoupledStages::~ParametricPushPullPentodeCoupledStages() = default;

int ParametricPushPullPentodeCoupledStages::clampType(int type)
{
    if (type < 0)
        return 0;
    if (type >= kPentodeTypeCount)
        return kPentodeTypeCount - 1;
    return type;
}

double ParametricPushPullPentodeCoupledStages::getTypeBiasOffset(int type)
{
    return typeBiasOffset[clampType(type)];
}

PushPullPentodeCoupledStages* ParametricPushPullPentodeCoupledStages::getStages(int type)
{
    return types[clampType(type)]->stages.get();
}

const PushPullPentodeCoupledStages* ParametricPushPullPentodeCoupledStages::getStages(int type) const
{
    return types[clampType(type)]->stages.get();
}

void ParametricPushPullPentodeCoupledStages::setParameter(int which, float x)
{
    const double value = static_cast<double>(x);
    // A bias control that is not a finite number (NaN or an infinity) would
    // reach the tube laws as an infinite or NaN grid voltage: it is ignored
    // and the bias stays where it was, the one rule for every model.
    if (which >= 0 && which <= 2 && !std::isfinite(value))
        return;
    switch (which)
    {
        case 0:
            // Mid-travel, x = 0.5, gives -45 V here and 0 V for the push and pull biases below.
            biasMain = 30.0 * value - 60.0;
            break;
        case 1:
            biasPush = 20.0 * value - 10.0;
            break;
        case 2:
            biasPull = 20.0 * value - 10.0;
            break;
        case 3:
        {
            // For example, x = 0.5 gives 3.5 and selects type 3; x = 1 gives 7, which has no type
            // of its own and becomes 6.
            int type = static_cast<int>(std::trunc(7.0f * x));
            if (type == 7)
                type = 6;
            // Values outside 0..1 would select no type: keep them in range.
            pentodeType = clampType(type);
            break;
        }
        default:
            break;
    }
}

void ParametricPushPullPentodeCoupledStages::setPentodeType(int index)
{
    // Maps the index to the middle of its seventh of the 0..1 control range and scales back: index
    // 2 gives about 2.5, truncated to 2. Aiming at the middle keeps float rounding from landing in
    // the neighbouring type.
    const float scaled = (static_cast<float>(index) * 0.14285715f + 0.071428575f) * 7.0f;
    int type = static_cast<int>(std::trunc(scaled));
    if (type == 7)
        type = 6;
    pentodeType = clampType(type);
}

void ParametricPushPullPentodeCoupledStages::reset()
{
    for (const auto& set : types)
        set->stages->reset();
}

double ParametricPushPullPentodeCoupledStages::primeOutputFilter(int type, double inputA, double inputB)
{
    return types[clampType(type)]->stages->primeOutputFilter(inputA, inputB);
}

void ParametricPushPullPentodeCoupledStages::setSampleRate(double rate)
{
    sampleRate = rate;
    for (const auto& set : types)
        set->stages->setSampleRate(rate);
}

void ParametricPushPullPentodeCoupledStages::primeAllOutputFilters()
{
    for (int type = 0; type < kPentodeTypeCount; ++type)
    {
        PushPullPentodeCoupledStages& pair = *types[type]->stages;
        const PushPullPentodeStage& a = pair.getTubeA();
        const PushPullPentodeStage& b = pair.getTubeB();
        // The screen current curves are required as well, although priming itself evaluates only
        // the output curves.
        if (a.getOutputCurve() == nullptr || a.getScreenCurrentCurve() == nullptr || b.getOutputCurve() == nullptr ||
            b.getScreenCurrentCurve() == nullptr)
            continue;
        const double u = typeBiasOffset[type];
        // These are the inputs processSample() forms for x = 0, so the first silent sample repeats
        // the stored level exactly. With main at -45 V, push and pull at 0 and type 2 (offset -12
        // V), both are -57 V.
        pair.primeOutputFilter(biasMain + biasPush + u, biasMain + biasPull + u);
    }
}

} // namespace PyrixLib
