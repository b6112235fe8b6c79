#pragma once

#include <cmath>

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

// Defined here so that the per-sample Newton stages, which call it through
// the final type, get it inlined into their iteration.
inline void QuadraticToLinearTriodeGridCurrentModel::evaluate(double vg, double vk, double vp, double* current,
                                                              double* dVg, double* dVk, double* dVp) const
{
    // current() and derivativeByVg() in one pass (the same arithmetic, one
    // region test; this runs in every Newton iteration of the per-sample
    // stages).
    (void)vp;
    const double x = vg - vk;
    double i;
    double slope;
    if (x <= 0.0)
    {
        i = offsetCurrent;
        slope = 0.0;
    }
    else if (x >= kneeVoltage)
    {
        i = (x - kneeVoltage) * kneeSlope + kneeCurrent;
        slope = kneeSlope;
    }
    else
    {
        i = quadraticCoefficient * x * x + linearCoefficient * x + offsetCurrent;
        slope = 2.0 * quadraticCoefficient * x + linearCoefficient;
    }
    *current = i;
    *dVg = slope;
    *dVk = -slope;
    *dVp = 0.0;
}

} // namespace PyrixLib
