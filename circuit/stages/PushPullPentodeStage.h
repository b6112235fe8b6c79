#pragma once

#include "circuit/stages/BaseUnbypassedCathodePentodeStage.h"

namespace PyrixLib
{

// One tube of a push-pull pair: always the plate output.
class PushPullPentodeStage final : public BaseUnbypassedCathodePentodeStage
{
public:
    PushPullPentodeStage(const PentodeDefinition* definition, const PentodeTubeComponents& components,
                         double sampleRate, bool buildCurves)
        : BaseUnbypassedCathodePentodeStage(definition, components, 0, sampleRate, buildCurves)
    {}
};

} // namespace PyrixLib
