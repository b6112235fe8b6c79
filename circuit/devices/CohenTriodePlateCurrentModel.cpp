#include "circuit/devices/CohenTriodePlateCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double CohenTriodePlateCurrentModel::current(double vg, double vk, double vp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + kvb2 * vpk + vpk * vpk);
    const double x = std::exp(kp * ((vgk + gridOffset) / s + 1.0 / mu));
    const double e1 = (vpk / kp) * std::log(1.0 + x);
    if (!(e1 > 0.0))
        return 0.0;
    return 2.0 * std::pow(e1, ex) / kg1;
}

double CohenTriodePlateCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + kvb2 * vpk + vpk * vpk);
    const double x = std::exp(kp * ((vgk + gridOffset) / s + 1.0 / mu));
    const double l = std::log(1.0 + x);
    const double e1 = (vpk / kp) * l;
    if (!(e1 > 0.0))
        return 0.0;
    const double a = std::pow(vpk / kp, ex - 1.0) * std::pow(l, ex - 1.0) * 2.0 * ex / kg1;
    const double q = x / (1.0 + x);
    return a * vpk * q / s;
}

double CohenTriodePlateCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + kvb2 * vpk + vpk * vpk);
    const double x = std::exp(kp * ((vgk + gridOffset) / s + 1.0 / mu));
    const double l = std::log(1.0 + x);
    const double e1 = (vpk / kp) * l;
    if (!(e1 > 0.0))
        return 0.0;
    const double a = std::pow(vpk / kp, ex - 1.0) * std::pow(l, ex - 1.0) * 2.0 * ex / kg1;
    const double q = x / (1.0 + x);
    return a * (l / kp - vpk * (vgk + gridOffset) * q * (2.0 * vpk + kvb2) / (2.0 * s * s * s));
}

double CohenTriodePlateCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    return -(derivativeByVg(vg, vk, vp) + derivativeByVp(vg, vk, vp));
}

void CohenTriodePlateCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg,
                                            double* dVk, double* dVp) const
{
    *current = this->current(vg, vk, vp);
    *dVg = derivativeByVg(vg, vk, vp);
    *dVk = derivativeByVk(vg, vk, vp);
    *dVp = derivativeByVp(vg, vk, vp);
}

} // namespace PyrixLib
