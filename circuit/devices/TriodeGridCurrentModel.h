#pragma once

#include <cmath>

namespace PyrixLib
{

// Grid current law of a triode, with its partial derivatives and a closed-form
// solution for a grid node driven through a series resistor.
class TriodeGridCurrentModel
{
public:
    virtual ~TriodeGridCurrentModel() = default;

    virtual const double* getParameters() const = 0;

    virtual double current(double vg, double vk, double vp) const = 0;
    virtual double derivativeByVp(double vg, double vk, double vp) const = 0;
    virtual double derivativeByVg(double vg, double vk, double vp) const = 0;
    virtual double derivativeByVk(double vg, double vk, double vp) const = 0;

    // Current and its partials by vg, vk and vp, in one pass.
    virtual void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                          double* dVp) const = 0;

    // On entry *v is the open-circuit source voltage that drives the grid through
    // the series resistance r (inverseR = 1/r). On return *v is the grid voltage
    // that satisfies vg = vs - r * Ig(vg - vk); the result is the grid current.
    virtual double solveGridNode(double* v, double vk, double r, double inverseR) const = 0;

    // True when solveGridNode is solveFixedLawGridNode: a stage's block loop
    // then calls that inline instead of the virtual function.
    virtual bool solvesGridNodeByFixedLaw() const { return false; }

    // Exact grid-node solution for the fixed law Ig = 7.693e-6 x^2 + 3.88e-4 x
    // (x = vg - vk >= 0), shared by the laws that have no closed form of their
    // own. A source below the cathode draws no grid current: *v stays as it is.
    static double solveFixedLawGridNode(double* v, double vk, double r, double inverseR);

protected:
    constexpr TriodeGridCurrentModel() = default;
};

inline double TriodeGridCurrentModel::solveFixedLawGridNode(double* v, double vk, double r, double inverseR)
{
    const double vs = *v;
    if (vk > vs)
        return 0.0;
    const double d = 1923250.0 * r * vs - 1923250.0 * r * vk + 9409.0 * r * r + 4.85e7 * r + 6.25e10;
    const double vg = (2000.0 * std::sqrt(d) + 7693.0 * r * vk - 194000.0 * r - 5e8) / (7693.0 * r);
    *v = vg;
    return (vs - vg) * inverseR;
}

} // namespace PyrixLib
