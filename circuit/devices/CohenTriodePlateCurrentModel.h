/*
 * Declares a triode plate law held as seven coefficients that are set at construction and not
 * changed by the operations. The single operations go through terms(), which turns the three node
 * voltages into the shared law terms, and evaluate() delivers the current with its partials in one
 * call.
 */
#pragma once

#include "circuit/devices/KorenTriodeLawTerms.h"
#include "circuit/devices/TriodePlateCurrentModel.h"

namespace PyrixLib
{

// Cohen's refinement of the Koren plate law: the plate-voltage term under the
// square root gains a linear part kvb2 * vpk.
class CohenTriodePlateCurrentModel final : public TriodePlateCurrentModel
{
public:
    // The fields are all doubles, so an initialiser list in the wrong order still compiles; kvb2
    // comes last, after gridOffset.
    struct Parameters
    {
        double mu;
        double ex;
        double kg1;
        double kp;
        double kvb;
        double gridOffset;
        double kvb2;
    };

    constexpr explicit CohenTriodePlateCurrentModel(const Parameters& p)
        : mu(p.mu), ex(p.ex), kg1(p.kg1), kp(p.kp), kvb(p.kvb), gridOffset(p.gridOffset), kvb2(p.kvb2)
    {}

    // Points at the member itself, so the pointer is valid only while the model lives.
    const double* getParameters() const override { return &mu; }
    double current(double vg, double vk, double vp) const override;
    double derivativeByVp(double vg, double vk, double vp) const override;
    double derivativeByVg(double vg, double vk, double vp) const override;
    double derivativeByVk(double vg, double vk, double vp) const override;
    void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                  double* dVp) const override;

private:
    KorenTriodeLawTerms terms(double vg, double vk, double vp) const;

    double mu;
    double ex;
    double kg1;
    double kp;
    double kvb;
    double gridOffset;
    double kvb2;
};

} // namespace PyrixLib
