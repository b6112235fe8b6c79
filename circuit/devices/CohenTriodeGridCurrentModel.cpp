/*
 * Computes a triode's grid current and its three partials from the grid-cathode and plate-cathode
 * voltages. The current is a softplus l raised to xi, times a plate factor p. Each operation
 * rebuilds these terms from the node voltages, so evaluate() simply runs the four single
 * operations in turn and no call depends on an earlier one.
 */
#include "circuit/devices/CohenTriodeGridCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double CohenTriodeGridCurrentModel::current(double vg, double vk, double vp) const
{
    const double l = std::log(1.0 + std::exp(kg * ((vg - vk) - vgOffset)));
    const double p = 1.0 / (1.0 + kvp * (vp - vk)) + 1.0 / rg;
    const double i = std::pow(l, xi) * p;
    return i > 0.0 ? i : 0.0;
}

double CohenTriodeGridCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    const double e = std::exp(kg * ((vg - vk) - vgOffset));
    const double l = std::log(1.0 + e);
    const double p = 1.0 / (1.0 + kvp * (vp - vk)) + 1.0 / rg;
    // The partial is zero wherever current() is clamped to zero, and a NaN fails this test too.
    // For xi between 0 and 1 it also keeps pow(l, xi - 1) away from l = 0, where it is infinite.
    if (!(std::pow(l, xi) * p > 0.0))
        return 0.0;
    return xi * std::pow(l, xi - 1.0) * kg * e / (1.0 + e) * p;
}

double CohenTriodeGridCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    const double l = std::log(1.0 + std::exp(kg * ((vg - vk) - vgOffset)));
    const double vpk = vp - vk;
    const double p = 1.0 / (1.0 + kvp * vpk) + 1.0 / rg;
    const double lx = std::pow(l, xi);
    if (!(lx * p > 0.0))
        return 0.0;
    const double denominator = 1.0 + kvp * vpk;
    // Only the first term of p depends on vp; the constant 1 / rg drops out.
    return -lx * kvp / (denominator * denominator);
}

double CohenTriodeGridCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    return -derivativeByVg(vg, vk, vp) - derivativeByVp(vg, vk, vp);
}

void CohenTriodeGridCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                                           double* dVp) const
{
    *current = this->current(vg, vk, vp);
    *dVg = derivativeByVg(vg, vk, vp);
    *dVk = derivativeByVk(vg, vk, vp);
    *dVp = derivativeByVp(vg, vk, vp);
}

double CohenTriodeGridCurrentModel::solveGridNode(double* v, double vk, double r, double inverseR) const
{
    return solveFixedLawGridNode(v, vk, r, inverseR);
}

} // namespace PyrixLib
