#pragma once

namespace PyrixLib
{

// Screen-grid current law of a pentode over the absolute grid, cathode, screen
// and plate voltages, with its analytic partials. Const and shareable.
class PentodeScreenCurrentModel
{
public:
    virtual ~PentodeScreenCurrentModel() = default;

    virtual const double* getParameters() const = 0;

    virtual double current(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVp(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVs(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVk(double vg, double vk, double vs, double vp) const = 0;
    virtual double derivativeByVg(double vg, double vk, double vs, double vp) const = 0;

    // Takes (vg, vk, vs, vp) and writes the current and its partials by vg, vk,
    // vs and vp.
    virtual void evaluate(double vg, double vk, double vs, double vp, double* current, double* dVg, double* dVk,
                          double* dVs, double* dVp) const = 0;

protected:
    constexpr PentodeScreenCurrentModel() = default;
};

} // namespace PyrixLib
