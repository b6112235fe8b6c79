#pragma once

#include "circuit/devices/DiodeCurrentModel.h"

namespace PyrixLib
{

// One Shockley diode conducting for v > 0 against two in series conducting for
// v < 0 (each carries half the voltage): I = Is (exp(k v) - exp(-k v / 2)) + 1.5 G v.
class ShockleyAsymmetricAntiparallelDiodesCurrentModel final : public DiodeCurrentModel
{
public:
    constexpr ShockleyAsymmetricAntiparallelDiodesCurrentModel(double saturation, double inverseThermal,
                                                               double conductance)
        : saturationCurrent(saturation), inverseThermalVoltage(inverseThermal), parallelConductance(conductance),
          halfInverseThermalVoltage(inverseThermal / 2.0), seriesPairConductance(1.5 * conductance)
    {}

    const double* getParameters() const override { return &saturationCurrent; }
    double current(double va, double vb) const override;
    double derivativeByVa(double va, double vb) const override;
    double derivativeByVb(double va, double vb) const override;
    void evaluate(double va, double vb, double* current, double* dVa, double* dVb) const override;

private:
    double saturationCurrent;
    double inverseThermalVoltage;
    double parallelConductance;
    double halfInverseThermalVoltage;
    double seriesPairConductance;
};

} // namespace PyrixLib
