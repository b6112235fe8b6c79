#pragma once

namespace PyrixLib
{

// Current through a diode network between the nodes a and b as a function of
// the two node voltages (through v = vb - va only); positive when it flows from
// b to a. All operations are const and safe to share between threads.
class DiodeCurrentModel
{
public:
    virtual ~DiodeCurrentModel() = default;

    virtual const double* getParameters() const = 0;
    virtual double current(double va, double vb) const = 0;
    virtual double derivativeByVa(double va, double vb) const = 0;
    virtual double derivativeByVb(double va, double vb) const = 0;

    // Current and its partials by va and vb, in one pass.
    virtual void evaluate(double va, double vb, double* current, double* dVa, double* dVb) const = 0;

protected:
    constexpr DiodeCurrentModel() = default;
};

} // namespace PyrixLib
