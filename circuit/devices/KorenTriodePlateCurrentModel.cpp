#include "circuit/devices/KorenTriodePlateCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double KorenTriodePlateCurrentModel::current(double vg, double vk, double vp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + vpk * vpk);
    const double x = std::exp(kp * ((vgk + gridOffset) / s + 1.0 / mu));
    const double e1 = (vpk / kp) * std::log(1.0 + x);
    if (!(e1 > 0.0))
        return 0.0;
    return 2.0 * std::pow(e1, ex) / kg1;
}

double KorenTriodePlateCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + vpk * vpk);
    const double x = std::exp(kp * ((vgk + gridOffset) / s + 1.0 / mu));
    const double l = std::log(1.0 + x);
    const double e1 = (vpk / kp) * l;
    if (!(e1 > 0.0))
        return 0.0;
    const double a = std::pow(vpk / kp, ex - 1.0) * std::pow(l, ex - 1.0) * 2.0 * ex / kg1;
    const double q = x / (1.0 + x);
    return a * vpk * q / s;
}

double KorenTriodePlateCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + vpk * vpk);
    const double x = std::exp(kp * ((vgk + gridOffset) / s + 1.0 / mu));
    const double l = std::log(1.0 + x);
    const double e1 = (vpk / kp) * l;
    if (!(e1 > 0.0))
        return 0.0;
    const double a = std::pow(vpk / kp, ex - 1.0) * std::pow(l, ex - 1.0) * 2.0 * ex / kg1;
    const double q = x / (1.0 + x);
    return a * (l / kp - vpk * vpk * (vgk + gridOffset) * q / (s * s * s));
}

double KorenTriodePlateCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    return -derivativeByVg(vg, vk, vp) - derivativeByVp(vg, vk, vp);
}

void KorenTriodePlateCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg,
                                            double* dVk, double* dVp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + vpk * vpk);
    const double inverseS = 1.0 / s;
    const double h = kp * ((vgk + gridOffset) * inverseS + inverseMu);

    // The exponential is continued beyond +-400 so that a Newton iterate far
    // outside the physical range still sees a finite current with a slope.
    double x;
    if (h > 400.0)
        x = std::exp(400.0) * (h - 399.0);
    else if (h < -400.0)
        x = std::exp(-400.0) / (-399.0 - h);
    else
        x = std::exp(h);

    const double l = std::log(1.0 + x);
    const double e1 = vpk * inverseKp * l;
    if (!(e1 > 0.0))
    {
        *current = 0.0;
        *dVg = 0.0;
        *dVk = 0.0;
        *dVp = 0.0;
        return;
    }
    const double powered = std::pow(e1, ex - 1.0);
    const double a = powered * 2.0 * ex * inverseKg1;
    const double q = x / (1.0 + x);
    const double byVg = a * vpk * q * inverseS;
    const double byVp = a * (l * inverseKp - vpk * vpk * (vgk + gridOffset) * q * inverseS * inverseS * inverseS);
    *current = 2.0 * std::pow(e1, ex) * inverseKg1;
    *dVg = byVg;
    *dVk = -byVg - byVp;
    *dVp = byVp;
}

} // namespace PyrixLib
