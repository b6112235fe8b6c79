#include "circuit/devices/KorenPentodePlateCurrentModel.h"

#include "circuit/devices/PentodeTypeParameters.h"

#include <cmath>

namespace PyrixLib
{

double KorenPentodePlateCurrentModel::current(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const double vsk = vs - vk;
    const double vgk = vg - vk + p.gridOffset;
    const double vpk = vp - vk;
    const double e1 = (vsk / p.kp) * std::log(1.0 + std::exp(p.kp * (1.0 / p.mu + vgk / vsk)));
    if (!(e1 > 0.0))
        return 0.0;
    return 2.0 * std::pow(e1, p.ex) / p.kg1 * std::atan(vpk / p.kvb);
}

double KorenPentodePlateCurrentModel::derivativeByVp(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const double vsk = vs - vk;
    const double vgk = vg - vk + p.gridOffset;
    const double vpk = vp - vk;
    const double e1 = (vsk / p.kp) * std::log(1.0 + std::exp(p.kp * (1.0 / p.mu + vgk / vsk)));
    if (!(e1 > 0.0))
        return 0.0;
    const double ratio = vpk / p.kvb;
    return 2.0 * std::pow(e1, p.ex) / (p.kg1 * p.kvb * (1.0 + ratio * ratio));
}

double KorenPentodePlateCurrentModel::derivativeByVg(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const double vsk = vs - vk;
    const double vgk = vg - vk + p.gridOffset;
    const double vpk = vp - vk;
    const double e = std::exp(p.kp * (1.0 / p.mu + vgk / vsk));
    const double e1 = (vsk / p.kp) * std::log(1.0 + e);
    if (!(e1 > 0.0))
        return 0.0;
    return 2.0 * std::atan(vpk / p.kvb) / p.kg1 * p.ex * std::pow(e1, p.ex - 1.0) * e / (1.0 + e);
}

double KorenPentodePlateCurrentModel::derivativeByVs(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const double vsk = vs - vk;
    const double vgk = vg - vk + p.gridOffset;
    const double vpk = vp - vk;
    const double e = std::exp(p.kp * (1.0 / p.mu + vgk / vsk));
    const double l = std::log(1.0 + e);
    const double e1 = (vsk / p.kp) * l;
    if (!(e1 > 0.0))
        return 0.0;
    return 2.0 * std::atan(vpk / p.kvb) / p.kg1 * p.ex * std::pow(e1, p.ex - 1.0) *
           (l / p.kp - e / (1.0 + e) * vgk / vsk);
}

double KorenPentodePlateCurrentModel::derivativeByVk(double vg, double vk, double vs, double vp) const
{
    return -(derivativeByVg(vg, vk, vs, vp) + derivativeByVs(vg, vk, vs, vp) + derivativeByVp(vg, vk, vs, vp));
}

void KorenPentodePlateCurrentModel::evaluate(double vg, double vk, double vp, double vs, double* current, double* dVg,
                                             double* dVk, double* dVp, double* dVs) const
{
    // The same expressions as the single operations, sharing the
    // transcendental terms, so both give identical results.
    const Parameters& p = parameters;
    const double vsk = vs - vk;
    const double vgk = vg - vk + p.gridOffset;
    const double vpk = vp - vk;
    const double e = std::exp(p.kp * (1.0 / p.mu + vgk / vsk));
    const double l = std::log(1.0 + e);
    const double e1 = (vsk / p.kp) * l;
    if (!(e1 > 0.0))
    {
        *current = *dVg = *dVk = *dVp = *dVs = 0.0;
        return;
    }
    const double powered = std::pow(e1, p.ex);
    const double knee = std::atan(vpk / p.kvb);
    const double ratio = vpk / p.kvb;
    const double slope = 2.0 * knee / p.kg1 * p.ex * std::pow(e1, p.ex - 1.0);
    const double byVp = 2.0 * powered / (p.kg1 * p.kvb * (1.0 + ratio * ratio));
    const double byVg = slope * e / (1.0 + e);
    const double byVs = slope * (l / p.kp - e / (1.0 + e) * vgk / vsk);
    *current = 2.0 * powered / p.kg1 * knee;
    *dVg = byVg;
    *dVk = -(byVg + byVs + byVp);
    *dVp = byVp;
    *dVs = byVs;
}

KorenPentodePlateCurrentModel::Parameters korenPentodePlateParameters(int type, double tolerance)
{
    const PentodeTypeParameters& t = pentodeTypeParameters(type);
    const double f = 1.0 + tolerance;
    return {t.mu * f, t.ex * f, t.kg1 * f, t.kg2 * f, t.kp * f, t.kvb * f, 0.0 * f};
}

} // namespace PyrixLib
