#pragma once

namespace PyrixLib
{

// Selector of a symmetric and an asymmetric antiparallel diode pair built from
// one parameter set, so that a circuit can switch between them at run time.
class AntiparallelDiodesCurrentModel
{
public:
    virtual ~AntiparallelDiodesCurrentModel() = default;

    virtual const double* getParameters() const = 0;
    virtual void evaluateSymmetric(double va, double vb, double* current, double* dVa, double* dVb) const = 0;
    virtual void evaluateAsymmetric(double va, double vb, double* current, double* dVa, double* dVb) const = 0;

protected:
    constexpr AntiparallelDiodesCurrentModel() = default;
};

} // namespace PyrixLib
