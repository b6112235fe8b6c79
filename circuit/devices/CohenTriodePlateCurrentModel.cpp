/*
 * Evaluates a triode plate law by building KorenTriodeLawTerms with this law's own square root and
 * letting those terms give the current and the grid partial. The plate partial is worked out here
 * because it needs the slope of that root. evaluate() chains the single operations, so it builds
 * the terms five times per call.
 */
#include "circuit/devices/CohenTriodePlateCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

KorenTriodeLawTerms CohenTriodePlateCurrentModel::terms(double vg, double vk, double vp) const
{
    const double vpk = vp - vk;
    // A negative radicand makes the root NaN; conducts() then answers false and the operations
    // return 0.
    return KorenTriodeLawTerms(vg - vk, vpk, std::sqrt(kvb + kvb2 * vpk + vpk * vpk), mu, kp, gridOffset);
}

double CohenTriodePlateCurrentModel::current(double vg, double vk, double vp) const
{
    const KorenTriodeLawTerms t = terms(vg, vk, vp);
    return t.conducts() ? t.current(ex, kg1) : 0.0;
}

double CohenTriodePlateCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    return terms(vg, vk, vp).derivativeByVg(ex, kp, kg1);
}

double CohenTriodePlateCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    const KorenTriodeLawTerms t = terms(vg, vk, vp);
    if (!t.conducts())
        return 0.0;
    // ds/dvp = (2 vpk + kvb2) / (2 s).
    const double q = t.softplusSlope();
    return t.slopeFactor(ex, kp, kg1) *
           (t.l / kp - t.vpk * (t.vgk + gridOffset) * q * (2.0 * t.vpk + kvb2) / (2.0 * t.s * t.s * t.s));
}

double CohenTriodePlateCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    // vg and vp enter only as differences to vk, so the three partials sum to zero.
    return -(derivativeByVg(vg, vk, vp) + derivativeByVp(vg, vk, vp));
}

void CohenTriodePlateCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                                            double* dVp) const
{
    *current = this->current(vg, vk, vp);
    *dVg = derivativeByVg(vg, vk, vp);
    *dVk = derivativeByVk(vg, vk, vp);
    *dVp = derivativeByVp(vg, vk, vp);
}

} // namespace PyrixLib
