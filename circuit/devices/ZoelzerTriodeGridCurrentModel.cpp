/*
 * Computes the triode grid current and its partials from vg - vk through a softplus raised to a
 * power. Solving a grid node behind a resistor takes another path, the fixed quadratic law of the
 * base class.
 */
#include "circuit/devices/ZoelzerTriodeGridCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double ZoelzerTriodeGridCurrentModel::current(double vg, double vk, double) const
{
    const double x = std::exp(Cg * (vg - vk));
    const double l = std::log(1.0 + x);
    return Gg * std::pow(l / Cg, xi) + Ig0;
}

double ZoelzerTriodeGridCurrentModel::derivativeByVg(double vg, double vk, double) const
{
    const double x = std::exp(Cg * (vg - vk));
    const double l = std::log(1.0 + x);
    // The factor x / (1 + x) is the softplus slope: 0.5 at vg = vk, near 0 well below it and near
    // 1 well above.
    return xi * Gg * std::pow(l / Cg, xi - 1.0) * x / (1.0 + x);
}

double ZoelzerTriodeGridCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    return -derivativeByVg(vg, vk, vp);
}

double ZoelzerTriodeGridCurrentModel::derivativeByVp(double, double, double) const
{
    return 0.0;
}

void ZoelzerTriodeGridCurrentModel::evaluate(double vg, double vk, double, double* current, double* dVg, double* dVk,
                                             double* dVp) const
{
    const double x = std::exp(Cg * (vg - vk));
    const double l = std::log(1.0 + x);
    const double ratio = l / Cg;
    const double powered = std::pow(ratio, xi - 1.0);
    const double slope = xi * Gg * powered * x / (1.0 + x);
    *current = Gg * std::pow(ratio, xi) + Ig0;
    *dVg = slope;
    *dVk = -slope;
    *dVp = 0.0;
}

double ZoelzerTriodeGridCurrentModel::solveGridNode(double* v, double vk, double r, double inverseR) const
{
    // None of xi, Gg, Cg and Ig0 enters here, so the result need not equal current() at the solved
    // voltage. If this stops forwarding, solvesGridNodeByFixedLaw() must no longer return true.
    return solveFixedLawGridNode(v, vk, r, inverseR);
}

} // namespace PyrixLib
