/*
 * Builds two diode laws from one set of constants and forwards each evaluation to the one the
 * caller names. Both laws are held by value and get the same three numbers, so they describe the
 * same diode in two arrangements.
 */
#pragma once

#include "circuit/devices/AntiparallelDiodesCurrentModel.h"
#include "circuit/devices/ShockleyAsymmetricAntiparallelDiodesCurrentModel.h"
#include "circuit/devices/ShockleySymmetricAntiparallelDiodesCurrentModel.h"

namespace PyrixLib
{

// The symmetric and the asymmetric Shockley pair from one parameter set.
class ShockleyAntiparallelDiodesCurrentModel final : public AntiparallelDiodesCurrentModel
{
public:
    struct Parameters
    {
        double saturationCurrent;     // Is, A
        // The pair kShockleyAntiparallelDiodes has k of about 17.69, which makes n Vt about 56.5
        // mV.
        double inverseThermalVoltage; // k = 1 / (n Vt), 1/V
        double parallelConductance;   // G, S
    };

    constexpr explicit ShockleyAntiparallelDiodesCurrentModel(const Parameters& p)
        : symmetric(p.saturationCurrent, p.inverseThermalVoltage, p.parallelConductance),
          asymmetric(p.saturationCurrent, p.inverseThermalVoltage, p.parallelConductance)
    {}

    // The symmetric law can answer for both, since the two are built from the same three values.
    const double* getParameters() const override { return symmetric.getParameters(); }

    void evaluateSymmetric(double va, double vb, double* current, double* dVa, double* dVb) const override
    {
        symmetric.evaluate(va, vb, current, dVa, dVb);
    }

    void evaluateAsymmetric(double va, double vb, double* current, double* dVa, double* dVb) const override
    {
        asymmetric.evaluate(va, vb, current, dVa, dVb);
    }

    // Both getters return references into this object, so they must not outlive it; they give the
    // concrete final types, whose calls need no virtual dispatch.
    const ShockleySymmetricAntiparallelDiodesCurrentModel& getSymmetric() const { return symmetric; }
    const ShockleyAsymmetricAntiparallelDiodesCurrentModel& getAsymmetric() const { return asymmetric; }

private:
    ShockleySymmetricAntiparallelDiodesCurrentModel symmetric;
    ShockleyAsymmetricAntiparallelDiodesCurrentModel asymmetric;
};

// The diode pair of the overdrive pedal's clipper.
extern const ShockleyAntiparallelDiodesCurrentModel kShockleyAntiparallelDiodes;

} // namespace PyrixLib
