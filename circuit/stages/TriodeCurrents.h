#pragma once

#include "circuit/devices/TriodeDefinition.h"

namespace PyrixLib
{

// Grid and plate currents of one triode with their partials by (vg, vk, vp),
// gathered for a Newton step.
struct TriodeCurrents
{
    double gridCurrent = 0.0;
    double gridByVg = 0.0, gridByVk = 0.0, gridByVp = 0.0;
    double plateCurrent = 0.0;
    double plateByVg = 0.0, plateByVk = 0.0, plateByVp = 0.0;

    TriodeCurrents(const TriodeDefinition& definition, double vg, double vk, double vp)
    {
        definition.gridModel->evaluate(vg, vk, vp, &gridCurrent, &gridByVg, &gridByVk, &gridByVp);
        definition.plateModel->evaluate(vg, vk, vp, &plateCurrent, &plateByVg, &plateByVk, &plateByVp);
    }
};

} // namespace PyrixLib
