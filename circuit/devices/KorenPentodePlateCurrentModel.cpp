#include "circuit/devices/KorenPentodePlateCurrentModel.h"

#include "circuit/devices/PentodeTypeParameters.h"

#include <cmath>

namespace PyrixLib
{

namespace
{
// The terms every operation of the law shares: the softplus
// e = exp(kp * (1 / mu + vgk / vsk)), l = ln(1 + e) and the base
// e1 = vsk / kp * l (vgk includes the grid offset).
struct KorenPentodeLawTerms
{
    double vsk;
    double vgk;
    double vpk;
    double e;
    double l;
    double e1;

    KorenPentodeLawTerms(const KorenPentodePlateCurrentModel::Parameters& p, double vg, double vk, double vs, double vp)
        : vsk(vs - vk), vgk(vg - vk + p.gridOffset), vpk(vp - vk), e(std::exp(p.kp * (1.0 / p.mu + vgk / vsk))),
          l(std::log(1.0 + e)), e1((vsk / p.kp) * l)
    {}

    // The tube conducts only where e1 is positive (a NaN counts as not).
    bool conducts() const { return e1 > 0.0; }

    // The factor the grid and screen partials share: 2 atan(vpk / kvb) ex e1^(ex - 1) / kg1.
    double slopeFactor(const KorenPentodePlateCurrentModel::Parameters& p) const
    {
        return 2.0 * std::atan(vpk / p.kvb) / p.kg1 * p.ex * std::pow(e1, p.ex - 1.0);
    }
};
} // namespace

double KorenPentodePlateCurrentModel::current(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const KorenPentodeLawTerms t(p, vg, vk, vs, vp);
    if (!t.conducts())
        return 0.0;
    return 2.0 * std::pow(t.e1, p.ex) / p.kg1 * std::atan(t.vpk / p.kvb);
}

double KorenPentodePlateCurrentModel::derivativeByVp(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const KorenPentodeLawTerms t(p, vg, vk, vs, vp);
    if (!t.conducts())
        return 0.0;
    const double ratio = t.vpk / p.kvb;
    return 2.0 * std::pow(t.e1, p.ex) / (p.kg1 * p.kvb * (1.0 + ratio * ratio));
}

double KorenPentodePlateCurrentModel::derivativeByVg(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const KorenPentodeLawTerms t(p, vg, vk, vs, vp);
    if (!t.conducts())
        return 0.0;
    return t.slopeFactor(p) * t.e / (1.0 + t.e);
}

double KorenPentodePlateCurrentModel::derivativeByVs(double vg, double vk, double vs, double vp) const
{
    const Parameters& p = parameters;
    const KorenPentodeLawTerms t(p, vg, vk, vs, vp);
    if (!t.conducts())
        return 0.0;
    return t.slopeFactor(p) * (t.l / p.kp - t.e / (1.0 + t.e) * t.vgk / t.vsk);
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
    const KorenPentodeLawTerms t(p, vg, vk, vs, vp);
    if (!t.conducts())
    {
        *current = *dVg = *dVk = *dVp = *dVs = 0.0;
        return;
    }
    const double powered = std::pow(t.e1, p.ex);
    const double knee = std::atan(t.vpk / p.kvb);
    const double ratio = t.vpk / p.kvb;
    const double slope = 2.0 * knee / p.kg1 * p.ex * std::pow(t.e1, p.ex - 1.0);
    const double byVp = 2.0 * powered / (p.kg1 * p.kvb * (1.0 + ratio * ratio));
    const double byVg = slope * t.e / (1.0 + t.e);
    const double byVs = slope * (t.l / p.kp - t.e / (1.0 + t.e) * t.vgk / t.vsk);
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
