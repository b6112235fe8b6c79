#pragma once

#include <cmath>

namespace PyrixLib
{

// The terms Koren's triode plate law and Cohen's refinement of it share once
// the plate-voltage term s under the square root is known:
//   x = exp(kp * ((vgk + gridOffset) / s + 1 / mu)), l = ln(1 + x),
//   e1 = vpk / kp * l, current = 2 e1^ex / kg1.
// The laws differ only in s and so in the s-derivative part of d/dvp; both
// build their single operations from these terms.
struct KorenTriodeLawTerms
{
    double vgk;
    double vpk;
    double s;
    double x;
    double l;
    double e1;

    KorenTriodeLawTerms(double gridCathode, double plateCathode, double root, double mu, double kp, double gridOffset)
        : vgk(gridCathode), vpk(plateCathode), s(root),
          x(std::exp(kp * ((gridCathode + gridOffset) / root + 1.0 / mu))), l(std::log(1.0 + x)),
          e1((plateCathode / kp) * l)
    {}

    // The tube conducts only where e1 is positive (a NaN counts as not).
    bool conducts() const { return e1 > 0.0; }

    double current(double ex, double kg1) const { return 2.0 * std::pow(e1, ex) / kg1; }

    // The factor both partials share: 2 ex e1^(ex - 1) / kg1, with the power
    // split over its two factors.
    double slopeFactor(double ex, double kp, double kg1) const
    {
        return std::pow(vpk / kp, ex - 1.0) * std::pow(l, ex - 1.0) * 2.0 * ex / kg1;
    }

    // Slope of the softplus: x / (1 + x).
    double softplusSlope() const { return x / (1.0 + x); }

    // The partial by the grid voltage (zero when not conducting).
    double derivativeByVg(double ex, double kp, double kg1) const
    {
        if (!conducts())
            return 0.0;
        return slopeFactor(ex, kp, kg1) * vpk * softplusSlope() / s;
    }
};

} // namespace PyrixLib
