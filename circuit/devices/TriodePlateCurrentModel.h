#pragma once

namespace PyrixLib
{

// Plate (anode) current law of a triode as a function of the grid, cathode and
// plate voltages, with the analytic partial derivatives a Newton solver needs.
// Every operation is const, allocation-free and safe to share between threads.
class TriodePlateCurrentModel
{
public:
    virtual ~TriodePlateCurrentModel() = default;

    // The law's parameters in declaration order; the first one is the
    // amplification factor mu.
    virtual const double* getParameters() const = 0;

    virtual double current(double vg, double vk, double vp) const = 0;
    virtual double derivativeByVp(double vg, double vk, double vp) const = 0;
    virtual double derivativeByVg(double vg, double vk, double vp) const = 0;
    virtual double derivativeByVk(double vg, double vk, double vp) const = 0;

    // Current and its partials by vg, vk and vp, in one pass.
    virtual void evaluate(double vg, double vk, double vp, double* current, double* dVg, double* dVk,
                          double* dVp) const = 0;

protected:
    constexpr TriodePlateCurrentModel() = default;
};

} // namespace PyrixLib
