#include "circuit/devices/PyrixTriodePlateCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

void PyrixTriodePlateCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                                            double* dVp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double d = gridQuadratic * vgk * vgk + mu * vgk + voltageOffset + vpk;
    if (!(d > 0.0))
    {
        *current = *dVg = *dVk = *dVp = 0.0;
        return;
    }
    const double f = perveanceSlope * vgk + perveance;
    const double h = 1.0 / (vpk + kneeVoltage);
    const double rootD = std::sqrt(d);
    const double d15 = d * rootD;
    const double i = d15 * f * vpk * h;
    if (i < 0.0)
    {
        *current = *dVg = *dVk = *dVp = 0.0;
        return;
    }
    const double byVg = (1.5 * rootD * (2.0 * gridQuadratic * vgk + mu) * f + d15 * perveanceSlope) * vpk * h;
    const double byVp = d15 * f * (1.0 - vpk * h) * h + 1.5 * rootD * f * vpk * h;
    *current = i;
    *dVg = byVg;
    *dVk = -(byVg + byVp);
    *dVp = byVp;
}

double PyrixTriodePlateCurrentModel::current(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return i;
}

double PyrixTriodePlateCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return a;
}

double PyrixTriodePlateCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return b;
}

double PyrixTriodePlateCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return c;
}

} // namespace PyrixLib
