#pragma once

#include "circuit/devices/PentodeGridCurrentModel.h"
#include "circuit/devices/PentodePlateCurrentModel.h"
#include "circuit/devices/PentodeScreenCurrentModel.h"

namespace PyrixLib
{

// One power pentode: its three current laws (not owned) and its small-signal
// constants.
struct PentodeDefinition
{
    const PentodeGridCurrentModel* gridModel;
    const PentodeScreenCurrentModel* screenModel;
    const PentodePlateCurrentModel* plateModel;
    double plateResistance;
    double gridCathodeCapacitance;
    double gridPlateCapacitance;
    double plateCathodeCapacitance;
};

} // namespace PyrixLib
