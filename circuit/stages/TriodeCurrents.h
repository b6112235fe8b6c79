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
        : TriodeCurrents(*definition.gridModel, *definition.plateModel, vg, vk, vp)
    {}

    // Through the laws' final types the calls are direct and, for the laws
    // defined in their headers, inlined into the caller's iteration; through
    // the base types they are virtual.
    template <class GridModel, class PlateModel>
    TriodeCurrents(const GridModel& grid, const PlateModel& plate, double vg, double vk, double vp)
    {
        grid.evaluate(vg, vk, vp, &gridCurrent, &gridByVg, &gridByVk, &gridByVp);
        plate.evaluate(vg, vk, vp, &plateCurrent, &plateByVg, &plateByVk, &plateByVp);
    }
};

// Whether the triode uses the program-wide Pyrix plate law and
// quadratic-to-linear grid law (every model that builds the per-sample Newton
// stages does): the stages then iterate with those laws inlined.
inline bool usesPyrixNewtonLaws(const TriodeDefinition& definition)
{
    return definition.gridModel == &kQuadraticToLinearTriodeGrid && definition.plateModel == &kPyrixTriodePlate;
}

} // namespace PyrixLib
