#pragma once

#include "circuit/devices/TriodeGridCurrentModel.h"

namespace PyrixLib
{

// Cohen's grid current law: a softplus of the grid-cathode voltage, raised to
// xi and scaled by a factor that falls with the plate voltage.
class CohenTriodeGridCurrentModel final : public TriodeGridCurrentModel
{
public:
    struct Parameters
    {
        double kg;
        double kvp;
        double rg;
        double xi;
        double vgOffset;
    };

    constexpr explicit CohenTriodeGridCurrentModel(const Parameters& p)
        : kg(p.kg), kvp(p.kvp), rg(p.rg), xi(p.xi), vgOffset(p.vgOffset)
    {}

    const double* getParameters() const override { return &kg; }
    double current(double vg, double vk, double vp) const override;
    double derivativeByVp(double vg, double vk, double vp) const override;
    double derivativeByVg(double vg, double vk, double vp) const override;
    double derivativeByVk(double vg, double vk, double vp) const override;
    void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                  double* dVp) const override;
    double solveGridNode(double* v, double vk, double r, double inverseR) const override;
    bool solvesGridNodeByFixedLaw() const override { return true; }

private:
    double kg;
    double kvp;
    double rg;
    double xi;
    double vgOffset;
};

} // namespace PyrixLib
