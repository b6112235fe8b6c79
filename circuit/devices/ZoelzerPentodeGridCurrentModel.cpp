/*
 * Computes the grid current and its partials from vg - vk alone, so the partials by vs and vp are
 * zero and the one by vk is the negative of the one by vg.
 */
#include "circuit/devices/ZoelzerPentodeGridCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double ZoelzerPentodeGridCurrentModel::current(double vg, double vk, double, double) const
{
    // The sum 1 + exp keeps the logarithm from going negative, so with a positive Cg the power
    // below has a valid base; far below vk the current tends to Ig0.
    const double l = std::log(1.0 + std::exp(Cg * (vg - vk)));
    return Gg * std::pow(l / Cg, xi) + Ig0;
}

double ZoelzerPentodeGridCurrentModel::derivativeByVg(double vg, double vk, double, double) const
{
    const double e = std::exp(Cg * (vg - vk));
    const double l = std::log(1.0 + e);
    // By the chain rule the Cg from the exponent cancels the 1 / Cg of the base, which leaves (l /
    // Cg)^(xi - 1), written here as two powers.
    return Gg * xi * std::pow(l, xi - 1.0) * std::pow(Cg, 1.0 - xi) * e / (1.0 + e);
}

double ZoelzerPentodeGridCurrentModel::derivativeByVk(double vg, double vk, double vs, double vp) const
{
    return -derivativeByVg(vg, vk, vs, vp);
}

double ZoelzerPentodeGridCurrentModel::derivativeByVs(double, double, double, double) const
{
    return 0.0;
}

double ZoelzerPentodeGridCurrentModel::derivativeByVp(double, double, double, double) const
{
    return 0.0;
}

void ZoelzerPentodeGridCurrentModel::evaluate(double vg, double vk, double, double, double* current, double* dVg,
                                              double* dVk, double* dVs, double* dVp) const
{
    const double e = std::exp(Cg * (vg - vk));
    const double l = std::log(1.0 + e);
    const double slope = Gg * xi * std::pow(l, xi - 1.0) * std::pow(Cg, 1.0 - xi) * e / (1.0 + e);
    *current = Gg * std::pow(l / Cg, xi) + Ig0;
    *dVg = slope;
    *dVk = -slope;
    *dVs = 0.0;
    *dVp = 0.0;
}

} // namespace PyrixLib
