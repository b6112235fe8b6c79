#pragma once

#include "circuit/curves/CubicInterpolator.h"

namespace PyrixLib
{

// Static curve y = f(x) of a table-driven stage: a natural cubic spline through
// equidistant knots, continued below the first and above the last knot by the
// straight line through the two outermost knots on that side.
class TransferCurve
{
public:
    // Takes over both arrays (allocated with malloc; the caller's pointers
    // become null). Needs increasing, equidistant x. With a single knot the
    // curve is that constant value; without knots it is 0.
    TransferCurve(double*& x, double*& y, int count);

    TransferCurve(const TransferCurve&) = delete;
    TransferCurve& operator=(const TransferCurve&) = delete;

    double evaluate(double x) const
    {
        const int n = spline.getCount();
        if (n < 2)
            return spline.interpolate(x);
        const double* xs = spline.getX();
        if (x <= xs[spline.getFirstKnot()])
            return slopeBelow * x + interceptBelow;
        if (x >= xs[spline.getLastKnot()])
            return slopeAbove * x + interceptAbove;
        return spline.interpolate(x);
    }

    int getCount() const { return spline.getCount(); }
    const double* getX() const { return spline.getX(); }
    const double* getY() const { return spline.getY(); }
    const CubicInterpolator<double, 2>& getSpline() const { return spline; }

private:
    double slopeBelow = 0.0;
    double interceptBelow = 0.0;
    double slopeAbove = 0.0;
    double interceptAbove = 0.0;
    CubicInterpolator<double, 2> spline;
};

} // namespace PyrixLib
