#pragma once

#include "circuit/devices/CohenTriodeGridCurrentModel.h"
#include "circuit/devices/CohenTriodePlateCurrentModel.h"
#include "circuit/devices/KorenTriodePlateCurrentModel.h"
#include "circuit/devices/PyrixTriodePlateCurrentModel.h"
#include "circuit/devices/QuadraticToLinearTriodeGridCurrentModel.h"
#include "circuit/devices/ZoelzerTriodeGridCurrentModel.h"

namespace PyrixLib
{

// One triode type: its grid and plate current laws (not owned) and its
// small-signal constants.
struct TriodeDefinition
{
    const TriodeGridCurrentModel* gridModel;
    const TriodePlateCurrentModel* plateModel;
    double plateResistance;
    double gridCathodeCapacitance;
    double gridPlateCapacitance;
    double plateCathodeCapacitance;
};

// Program-wide device laws, shared read-only by every stage of every model.
extern const KorenTriodePlateCurrentModel kKorenTriodePlate;
extern const CohenTriodePlateCurrentModel kCohenTriodePlate;
extern const PyrixTriodePlateCurrentModel kPyrixTriodePlate;
extern const CohenTriodeGridCurrentModel kCohenTriodeGrid;
extern const ZoelzerTriodeGridCurrentModel kZoelzerTriodeGrid;
extern const QuadraticToLinearTriodeGridCurrentModel kQuadraticToLinearTriodeGrid;

// Koren plate law with the Zoelzer grid law: every table-driven triode stage.
extern const TriodeDefinition kTriodeKoren;
// The library's own plate law with the quadratic-to-linear grid law: the
// per-sample Newton stages.
extern const TriodeDefinition kTriodePyrix;
// As kTriodePyrix with negligible inter-electrode capacitances.
extern const TriodeDefinition kTriodePyrixNoCapacitance;

} // namespace PyrixLib
