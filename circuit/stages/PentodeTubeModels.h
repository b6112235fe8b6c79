#pragma once

#include "circuit/devices/KorenPentodePlateCurrentModel.h"
#include "circuit/devices/KorenPentodeScreenCurrentModel.h"
#include "circuit/devices/PentodeDefinition.h"
#include "circuit/devices/ZoelzerPentodeGridCurrentModel.h"

namespace PyrixLib
{

// The three current laws and the definition of one tube of a pentode type,
// every value of the type scaled by (1 + tolerance). The definition points at
// the laws held here, so the object is neither copied nor moved.
class PentodeTubeModels
{
public:
    PentodeTubeModels(int type, double tolerance);

    PentodeTubeModels(const PentodeTubeModels&) = delete;
    PentodeTubeModels& operator=(const PentodeTubeModels&) = delete;

    const PentodeDefinition& getDefinition() const { return definition; }
    const KorenPentodePlateCurrentModel& getPlateModel() const { return plate; }
    const KorenPentodeScreenCurrentModel& getScreenModel() const { return screen; }
    const ZoelzerPentodeGridCurrentModel& getGridModel() const { return grid; }

private:
    KorenPentodePlateCurrentModel plate;
    KorenPentodeScreenCurrentModel screen;
    ZoelzerPentodeGridCurrentModel grid;
    PentodeDefinition definition;
};

} // namespace PyrixLib
