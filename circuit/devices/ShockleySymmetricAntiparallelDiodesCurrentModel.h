#pragma once

#include "circuit/devices/DiodeCurrentModel.h"

namespace PyrixLib
{

// Two equal Shockley diodes in antiparallel, each with a conductance across it:
// I = 2 (Is sinh(k v) + G v).
class ShockleySymmetricAntiparallelDiodesCurrentModel final : public DiodeCurrentModel
{
public:
    constexpr ShockleySymmetricAntiparallelDiodesCurrentModel(double saturation, double inverseThermal,
                                                              double conductance)
        : saturationCurrent(saturation), inverseThermalVoltage(inverseThermal), parallelConductance(conductance)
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
};

} // namespace PyrixLib
