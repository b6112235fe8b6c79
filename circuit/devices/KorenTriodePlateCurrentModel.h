/*
 * Declares a triode plate law whose coefficients are stored together with three reciprocals
 * derived from them. evaluate() multiplies by the reciprocals, while the single operations go
 * through terms() and use the plain values, so both sets must describe the same tube.
 */
#pragma once

#include "circuit/devices/KorenTriodeLawTerms.h"
#include "circuit/devices/TriodePlateCurrentModel.h"

namespace PyrixLib
{

// Koren's triode plate law: a softplus of the effective grid voltage raised to
// the power ex.
class KorenTriodePlateCurrentModel final : public TriodePlateCurrentModel
{
public:
    struct Parameters
    {
        double mu;
        double ex;
        double kg1;
        double kp;
        double kvb;
        double gridOffset;
    };

    // The reciprocals are taken here, so mu, kg1 and kp must not be zero.
    constexpr explicit KorenTriodePlateCurrentModel(const Parameters& p)
        : mu(p.mu), ex(p.ex), kg1(p.kg1), kp(p.kp), kvb(p.kvb), gridOffset(p.gridOffset), inverseMu(1.0 / p.mu),
          inverseKg1(1.0 / p.kg1), inverseKp(1.0 / p.kp)
    {}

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
    // Nothing refreshes the three reciprocals after construction, so code that changes mu, kg1 or
    // kp in place would have to recompute them as well.
    double inverseMu;
    double inverseKg1;
    double inverseKp;
};

} // namespace PyrixLib
