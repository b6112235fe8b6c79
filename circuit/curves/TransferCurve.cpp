#include "circuit/curves/TransferCurve.h"

namespace PyrixLib
{

TransferCurve::TransferCurve(double*& x, double*& y, int count) : spline(x, y, count)
{
    knotCount = spline.getCount();
    if (knotCount < 2)
        return;
    const double* xs = spline.getX();
    const double* ys = spline.getY();
    const int k0 = spline.getFirstKnot();
    const int kN = spline.getLastKnot();
    knots = xs;
    firstX = xs[k0];
    lastX = xs[kN];
    inverseStep = spline.getInverseStep();
    lastInterval = knotCount - 2;
    lastIntervalStart = static_cast<double>(lastInterval);
    coefficients = spline.getCoefficients();
    slopeBelow = (ys[k0] - ys[k0 + 1]) / (xs[k0] - xs[k0 + 1]);
    interceptBelow = -(xs[k0 + 1] * ys[k0] - xs[k0] * ys[k0 + 1]) / (xs[k0] - xs[k0 + 1]);
    slopeAbove = (ys[kN - 1] - ys[kN]) / (xs[kN - 1] - xs[kN]);
    interceptAbove = -(xs[kN] * ys[kN - 1] - xs[kN - 1] * ys[kN]) / (xs[kN - 1] - xs[kN]);
}

} // namespace PyrixLib
