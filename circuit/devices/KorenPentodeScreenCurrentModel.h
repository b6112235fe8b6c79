/*
 * Declares a screen current law with three coefficients, whose const operations take absolute node
 * voltages and leave the object unchanged.
 */
#pragma once

#include "circuit/devices/PentodeScreenCurrentModel.h"

namespace PyrixLib
{

// Koren's screen law: ((vs - vk) / mu + (vg - vk))^ex / kg2, zero at and below
// the screen cut-off.
class KorenPentodeScreenCurrentModel final : public PentodeScreenCurrentModel
{
public:
    struct Parameters
    {
        // Divides the screen-cathode voltage in the drive, so it must not be zero.
        double mu;
        double ex;
        double kg2;
    };

    explicit KorenPentodeScreenCurrentModel(const Parameters& p) : mu(p.mu), ex(p.ex), kg2(p.kg2) {}

    const double* getParameters() const override { return &mu; }
    double current(double vg, double vk, double vs, double vp) const override;
    double derivativeByVp(double vg, double vk, double vs, double vp) const override;
    double derivativeByVs(double vg, double vk, double vs, double vp) const override;
    double derivativeByVk(double vg, double vk, double vs, double vp) const override;
    double derivativeByVg(double vg, double vk, double vs, double vp) const override;
    // The order here is vg, vk, vs, vp, while the plate law's evaluate() takes vp before vs. The
    // voltages are all doubles, so a swap compiles unnoticed.
    void evaluate(double vg, double vk, double vs, double vp, double* current, double* dVg, double* dVk, double* dVs,
                  double* dVp) const override;

private:
    double mu;
    double ex;
    double kg2;
};

} // namespace PyrixLib
