#pragma once

namespace PyrixLib
{

// Plate current law of a pentode over the absolute grid, cathode, screen and
// plate voltages, with its analytic partials. Const and shareable.
class PentodePlateCurrentModel
{
public:
    virtual ~PentodePlateCurrentModel() = default;

    virtual double getAmplificationFactor() const = 0;

    virtual double current(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVp(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVs(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVg(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVk(double vg, double vk, double vs, double vp) const = 0;

    // Takes (vg, vk, vp, vs) and writes the current and its partials by vg, vk,
    // vp and vs.
    virtual void evaluate(double vg, double vk, double vp, double vs, double* current, double* dVg, double* dVk,
                          double* dVp, double* dVs) const = 0;

protected:
    constexpr PentodePlateCurrentModel() = default;
};

} // namespace PyrixLib
