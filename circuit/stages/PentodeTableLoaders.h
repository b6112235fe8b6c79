#pragma once

#include "circuit/stages/BaseUnbypassedCathodePentodeStage.h"

namespace PyrixLib
{

// Install a precomputed table (n points of x, ascending on a uniform grid, and
// y) into a pentode stage built without curves. Each loader copies both arrays
// into a new curve that the stage owns from then on, replacing any curve of
// that kind. A null stage or array, or n <= 0 points, is refused: nothing
// changes and false is returned.

// The grid-current table, as the stage's grid-current curve.
bool loadPentodeTable(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n);
// The screen-current table, as the stage's screen-current curve.
bool loadPentodeCurrentCurve(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n);
// The transfer table (plate voltage over input), as the stage's output curve.
bool loadPentodeTransferCurve(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n);

} // namespace PyrixLib
