#pragma once

#include "circuit/devices/TriodeGridCurrentModel.h"

namespace PyrixLib
{

// Zoelzer's grid current law: a softplus of the grid-cathode voltage raised to
// the power xi. The plate voltage does not enter.
class ZoelzerTriodeGridCurrentModel final : public TriodeGridCurrentModel
{
public:
    struct Parameters
    {
        double xi;
        double Gg;
        double Cg;
        double Ig0;
    };

    constexpr explicit ZoelzerTriodeGridCurrentModel(const Parameters& p) : xi(p.xi), Gg(p.Gg), Cg(p.Cg), Ig0(p.Ig0) {}

    const double* getParameters() const override { return &xi; }
    double current(double vg, double vk, double vp) const override;
    double derivativeByVp(double vg, double vk, double vp) const override;
    double derivativeByVg(double vg, double vk, double vp) const override;
    double derivativeByVk(double vg, double vk, double vp) const override;
    void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                  double* dVp) const override;
    double solveGridNode(double* v, double vk, double r, double inverseR) const override;
    bool solvesGridNodeByFixedLaw() const override { return true; }

private:
    double xi;
    double Gg;
    double Cg;
    double Ig0;
};

} // namespace PyrixLib
