#pragma once

#include "circuit/devices/TriodeGridCurrentModel.h"

namespace PyrixLib
{

// A grid current that is a constant below 0 V grid-cathode voltage, a parabola
// up to the knee and its tangent line beyond it.
class QuadraticToLinearTriodeGridCurrentModel final : public TriodeGridCurrentModel
{
public:
    struct Parameters
    {
        double quadraticCoefficient;
        double linearCoefficient;
        double offsetCurrent;
        double kneeVoltage;
    };

    constexpr explicit QuadraticToLinearTriodeGridCurrentModel(const Parameters& p)
        : quadraticCoefficient(p.quadraticCoefficient), linearCoefficient(p.linearCoefficient),
          offsetCurrent(p.offsetCurrent), kneeVoltage(p.kneeVoltage),
          kneeSlope(2.0 * p.quadraticCoefficient * p.kneeVoltage + p.linearCoefficient),
          kneeCurrent(p.quadraticCoefficient * p.kneeVoltage * p.kneeVoltage + p.linearCoefficient * p.kneeVoltage +
                      p.offsetCurrent)
    {}

    const double* getParameters() const override { return &quadraticCoefficient; }
    double current(double vg, double vk, double vp) const override;
    double derivativeByVp(double vg, double vk, double vp) const override;
    double derivativeByVg(double vg, double vk, double vp) const override;
    double derivativeByVk(double vg, double vk, double vp) const override;
    void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                  double* dVp) const override;
    double solveGridNode(double* v, double vk, double r, double inverseR) const override;

private:
    double quadraticCoefficient;
    double linearCoefficient;
    double offsetCurrent;
    double kneeVoltage;
    double kneeSlope;
    double kneeCurrent;
};

} // namespace PyrixLib
