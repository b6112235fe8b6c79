#pragma once

#include "circuit/devices/TriodeGridCurrentModel.h"

namespace PyrixLib
{

// A grid model's solveGridNode as a block loop calls it: the fixed law
// inline when the model solves by it (the usual case: no virtual call, and
// the loop's values stay in registers across it), else the model's own
// virtual function. The same result either way.
class GridNodeSolver
{
public:
    explicit GridNodeSolver(const TriodeGridCurrentModel* gridModel)
        : model(gridModel), fixedLaw(gridModel->solvesGridNodeByFixedLaw())
    {}

    [[gnu::always_inline]] double solve(double* v, double vk, double r, double inverseR) const
    {
        return fixedLaw ? TriodeGridCurrentModel::solveFixedLawGridNode(v, vk, r, inverseR)
                        : model->solveGridNode(v, vk, r, inverseR);
    }

private:
    const TriodeGridCurrentModel* model;
    bool fixedLaw;
};

} // namespace PyrixLib
