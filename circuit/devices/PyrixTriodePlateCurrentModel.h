#pragma once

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

} // namespace PyrixLib
