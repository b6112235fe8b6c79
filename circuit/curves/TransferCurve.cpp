/*
 * Hands the knots to the spline, then gathers its ranges, end lines and array pointers into one
 * flat lookup that borrows the spline's memory.
 */
#include "circuit/curves/TransferCurve.h"

namespace PyrixLib
{

TransferCurve::TransferCurve(double*& x, double*& y, int count) : spline(x, y, count)
{
    Lookup& l = lookup;
    l.knotCount = spline.getCount();
    if (l.knotCount < 2)
    {
        // The argument is ignored here; returning now avoids reading a second knot.
        l.constantValue = spline.interpolate(0.0);
        return;
    }
    const double* xs = spline.getX();
    const double* ys = spline.getY();
    const int k0 = spline.getFirstKnot();
    const int kN = spline.getLastKnot();
    l.knots = xs;
    l.firstX = xs[k0];
    l.lastX = xs[kN];
    l.inverseStep = spline.getInverseStep();
    l.lastInterval = l.knotCount - 2;
    l.lastIntervalStart = static_cast<double>(l.lastInterval);
    l.coefficients = spline.getCoefficients();
    l.slopeBelow = (ys[k0] - ys[k0 + 1]) / (xs[k0] - xs[k0 + 1]);
    // Knots (1, 3) and (2, 5) give slope 2 and intercept -(2*3 - 1*5) / (1 - 2) = 1.
    l.interceptBelow = -(xs[k0 + 1] * ys[k0] - xs[k0] * ys[k0 + 1]) / (xs[k0] - xs[k0 + 1]);
    l.slopeAbove = (ys[kN - 1] - ys[kN]) / (xs[kN - 1] - xs[kN]);
    l.interceptAbove = -(xs[kN] * ys[kN - 1] - xs[kN - 1] * ys[kN]) / (xs[kN - 1] - xs[kN]);
}

} // namespace PyrixLib
