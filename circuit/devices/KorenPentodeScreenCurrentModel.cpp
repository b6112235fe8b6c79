/*
 * Computes a pentode's screen current and its partials from one drive b, which adds the
 * grid-cathode voltage to the screen-cathode voltage over mu. The screen and cathode partials are
 * the grid partial times a constant slope of b, and evaluate() applies the same formulas with b
 * computed once.
 */
#include "circuit/devices/KorenPentodeScreenCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double KorenPentodeScreenCurrentModel::current(double vg, double vk, double vs, double) const
{
    const double b = (vs - vk) / mu + (vg - vk);
    // With mu = 10 and vs - vk = 250, vg - vk = -20 gives b = 5, while -25 gives 0 and no current.
    // The negated test also turns a NaN into zero.
    if (!(b > 0.0))
        return 0.0;
    return std::exp(ex * std::log(b)) / kg2;
}

double KorenPentodeScreenCurrentModel::derivativeByVg(double vg, double vk, double vs, double) const
{
    const double b = (vs - vk) / mu + (vg - vk);
    if (!(b > 0.0))
        return 0.0;
    return ex * std::pow(b, ex - 1.0) / kg2;
}

double KorenPentodeScreenCurrentModel::derivativeByVs(double vg, double vk, double vs, double vp) const
{
    return derivativeByVg(vg, vk, vs, vp) / mu;
}

double KorenPentodeScreenCurrentModel::derivativeByVk(double vg, double vk, double vs, double vp) const
{
    // b falls by 1 + 1 / mu per volt of vk, which is 1.1 for mu = 10.
    return -(1.0 + 1.0 / mu) * derivativeByVg(vg, vk, vs, vp);
}

double KorenPentodeScreenCurrentModel::derivativeByVp(double, double, double, double) const
{
    return 0.0;
}

void KorenPentodeScreenCurrentModel::evaluate(double vg, double vk, double vs, double, double* current, double* dVg,
                                              double* dVk, double* dVs, double* dVp) const
{
    const double b = (vs - vk) / mu + (vg - vk);
    if (!(b > 0.0))
    {
        *current = *dVg = *dVk = *dVs = *dVp = 0.0;
        return;
    }
    const double byVg = ex * std::pow(b, ex - 1.0) / kg2;
    *current = std::exp(ex * std::log(b)) / kg2;
    *dVg = byVg;
    *dVk = -(1.0 + 1.0 / mu) * byVg;
    *dVs = byVg / mu;
    *dVp = 0.0;
}

} // namespace PyrixLib
