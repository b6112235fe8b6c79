/*
 * Declares the pentode form of the softplus grid law behind the common grid-current interface. Its
 * four constants are copied at construction and no method changes them.
 */
#pragma once

#include "circuit/devices/PentodeGridCurrentModel.h"

namespace PyrixLib
{

// Zoelzer's grid law for the control grid of a pentode:
// Gg (ln(1 + exp(Cg (vg - vk))) / Cg)^xi + Ig0.
class ZoelzerPentodeGridCurrentModel final : public PentodeGridCurrentModel
{
public:
    // Braced initialisers rely on this order, which differs from that of the triode law.
    struct Parameters
    {
        double Gg;
        // A larger value sharpens the bend at vg = vk, where the softplus is ln 2 / Cg, about
        // 0.058 V for 11.99.
        double Cg;
        double xi;
        double Ig0;
    };

    explicit ZoelzerPentodeGridCurrentModel(const Parameters& p) : Gg(p.Gg), Cg(p.Cg), xi(p.xi), Ig0(p.Ig0) {}

    const double* getParameters() const override { return &Gg; }
    double current(double vg, double vk, double vs, double vp) const override;
    double derivativeByVp(double vg, double vk, double vs, double vp) const override;
    double derivativeByVs(double vg, double vk, double vs, double vp) const override;
    double derivativeByVg(double vg, double vk, double vs, double vp) const override;
    double derivativeByVk(double vg, double vk, double vs, double vp) const override;
    void evaluate(double vg, double vk, double vs, double vp, double* current, double* dVg, double* dVk, double* dVs,
                  double* dVp) const override;

private:
    // Gg stays first because getParameters() returns its address.
    double Gg;
    double Cg;
    double xi;
    double Ig0;
};

} // namespace PyrixLib
