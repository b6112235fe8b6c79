#pragma once

#include <cmath>

#include "circuit/devices/TriodePlateCurrentModel.h"

namespace PyrixLib
{

// A Child-Langmuir 3/2 law with a grid-dependent perveance, a quadratic grid
// term and the knee factor vpk / (vpk + kneeVoltage).
class PyrixTriodePlateCurrentModel final : public TriodePlateCurrentModel
{
public:
    struct Parameters
    {
        double mu;
        double perveanceSlope;
        double kneeVoltage;
        double perveance;
        double voltageOffset;
        double gridQuadratic;
    };

    constexpr explicit PyrixTriodePlateCurrentModel(const Parameters& p)
        : mu(p.mu), perveanceSlope(p.perveanceSlope), kneeVoltage(p.kneeVoltage), perveance(p.perveance),
          voltageOffset(p.voltageOffset), gridQuadratic(p.gridQuadratic)
    {}

    const double* getParameters() const override { return &mu; }
    double current(double vg, double vk, double vp) const override;
    double derivativeByVp(double vg, double vk, double vp) const override;
    double derivativeByVg(double vg, double vk, double vp) const override;
    double derivativeByVk(double vg, double vk, double vp) const override;
    void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                  double* dVp) const override;

private:
    double mu;
    double perveanceSlope;
    double kneeVoltage;
    double perveance;
    double voltageOffset;
    double gridQuadratic;
};

// Defined here so that the per-sample Newton stages, which call it through
// the final type, get it inlined into their iteration.
inline void PyrixTriodePlateCurrentModel::evaluate(double vg, double vk, double vp, double* current, double* dVg,
                                                   double* dVk, double* dVp) const
{
    const double vgk = vg - vk;
    const double vpk = vp - vk;
    const double d = (gridQuadratic * vgk + mu) * vgk + (voltageOffset + vpk);
    if (!(d > 0.0))
    {
        *current = *dVg = *dVk = *dVp = 0.0;
        return;
    }
    // The current d^1.5 f vpk h and both partials are the square root of d
    // times a factor without it: the factors are formed while the root is
    // computed, so that each result is one product after it (this runs in
    // every Newton iteration, on the iteration's critical path).
    const double f = perveanceSlope * vgk + perveance;
    const double h = 1.0 / (vpk + kneeVoltage);
    const double fvh = f * vpk * h;
    const double rootD = std::sqrt(d);
    const double i = (d * fvh) * rootD;
    if (i < 0.0)
    {
        *current = *dVg = *dVk = *dVp = 0.0;
        return;
    }
    const double byVg = rootD * ((1.5 * (2.0 * gridQuadratic * vgk + mu) * f + d * perveanceSlope) * (vpk * h));
    const double byVp = rootD * (d * f * (1.0 - vpk * h) * h + 1.5 * fvh);
    *current = i;
    *dVg = byVg;
    *dVk = -(byVg + byVp);
    *dVp = byVp;
}

} // namespace PyrixLib
