/*
 * Computes a triode's plate current and its partials along two paths. The single operations build
 * KorenTriodeLawTerms through terms(), while evaluate() writes the same law out in one pass with
 * the stored reciprocals and a bounded exponential. A change to the law has to be made in both, or
 * the two paths will disagree.
 */
#include "circuit/devices/KorenTriodePlateCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

KorenTriodeLawTerms KorenTriodePlateCurrentModel::terms(double vg, double vk, double vp) const
{
    const double vpk = vp - vk;
    return KorenTriodeLawTerms(vg - vk, vpk, std::sqrt(kvb + vpk * vpk), mu, kp, gridOffset);
}

double KorenTriodePlateCurrentModel::current(double vg, double vk, double vp) const
{
    const KorenTriodeLawTerms t = terms(vg, vk, vp);
    return t.conducts() ? t.current(ex, kg1) : 0.0;
}

double KorenTriodePlateCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    return terms(vg, vk, vp).derivativeByVg(ex, kp, kg1);
}

double KorenTriodePlateCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    const KorenTriodeLawTerms t = terms(vg, vk, vp);
    // vpk can be negative here, and slopeFactor() would raise it to a fractional power, which
    // gives NaN.
    if (!t.conducts())
        return 0.0;
    // ds/dvp = vpk / s.
    const double q = t.softplusSlope();
    return t.slopeFactor(ex, kp, kg1) * (t.l / kp - t.vpk * t.vpk * (t.vgk + gridOffset) * q / (t.s * t.s * t.s));
}

double KorenTriodePlateCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    return -derivativeByVg(vg, vk, vp) - derivativeByVp(vg, vk, vp);
}

void KorenTriodePlateCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                                            double* dVp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double s = std::sqrt(kvb + vpk * vpk);
    const double inverseS = 1.0 / s;
    const double h = kp * ((vgk + gridOffset) * inverseS + inverseMu);

    // The exponential is continued beyond +-400 so that a Newton iterate far
    // outside the physical range still sees a finite current with a slope.
    double x;
    // exp() overflows a double above about 709. Past 400, x grows linearly instead and joins the
    // exponential without a jump: h = 400 would give exp(400) * 1 here, and h = 401 gives twice
    // that.
    if (h > 400.0)
        x = std::exp(400.0) * (h - 399.0);
    else if (h < -400.0)
        x = std::exp(-400.0) / (-399.0 - h);
    else
        x = std::exp(h);

    const double l = std::log(1.0 + x);
    const double e1 = vpk * inverseKp * l;
    // With a positive kp, a zero or negative vpk ends here, as does a NaN, before e1 is raised to
    // a power below.
    if (!(e1 > 0.0))
    {
        *current = 0.0;
        *dVg = 0.0;
        *dVk = 0.0;
        *dVp = 0.0;
        return;
    }
    const double powered = std::pow(e1, ex - 1.0);
    // This is the slope of the current by e1; byVg and byVp multiply it by the slope of e1 along
    // their own voltage.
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
