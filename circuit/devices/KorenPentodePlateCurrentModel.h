#pragma once

#include "circuit/devices/PentodePlateCurrentModel.h"

namespace PyrixLib
{

// Koren's pentode plate law: a softplus of the grid drive relative to the
// screen voltage, raised to ex, times the plate knee atan(Vpk / kvb).
class KorenPentodePlateCurrentModel final : public PentodePlateCurrentModel
{
public:
    struct Parameters
    {
        double mu;
        double ex;
        double kg1;
        double kg2; // carried with the set; the plate law does not read it
        double kp;
        double kvb;
        double gridOffset;
    };

    explicit KorenPentodePlateCurrentModel(const Parameters& p) : parameters(p) {}

    const Parameters& getParameters() const { return parameters; }

    double getAmplificationFactor() const override { return parameters.mu; }
    double current(double vg, double vk, double vs, double vp) const override;
    double derivativeByVp(double vg, double vk, double vs, double vp) const override;
    double derivativeByVs(double vg, double vk, double vs, double vp) const override;
    double derivativeByVg(double vg, double vk, double vs, double vp) const override;
    double derivativeByVk(double vg, double vk, double vs, double vp) const override;
    void evaluate(double vg, double vk, double vp, double vs, double* current, double* dVg, double* dVk, double* dVp,
                  double* dVs) const override;

private:
    Parameters parameters;
};

// The seven plate values of pentode type 0 to 6, each multiplied by
// (1 + tolerance).
KorenPentodePlateCurrentModel::Parameters korenPentodePlateParameters(int type, double tolerance);

} // namespace PyrixLib
