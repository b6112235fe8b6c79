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

    // What evaluate reads, as a value: a block loop copies it into a local,
    // so that the range, step and coefficient pointers stay in registers
    // instead of being reloaded after every store of an output sample.
    struct Lookup
    {
        double slopeBelow = 0.0;
        double interceptBelow = 0.0;
        double slopeAbove = 0.0;
        double interceptAbove = 0.0;
        int knotCount = 0;
        // The curve's value with fewer than two knots (the single knot's
        // value, or 0 without knots).
        double constantValue = 0.0;
        const double* knots = nullptr;
        double firstX = 0.0;
        double lastX = 0.0;
        double inverseStep = 0.0;
        double lastIntervalStart = 0.0;
        int lastInterval = 0;
        const double* coefficients = nullptr;

        // The spline between the first and last knots, the straight lines
        // through the two end knots beyond them (the same arithmetic as
        // CubicInterpolator::interpolate inside the range).
        [[gnu::always_inline]] double evaluate(double x) const
        {
            if (knotCount < 2)
                return constantValue;
            if (x <= firstX)
                return slopeBelow * x + interceptBelow;
            if (x >= lastX)
                return slopeAbove * x + interceptAbove;
            const double position = (x - firstX) * inverseStep;
            int k = 0;
            if (position > 0.0) // false for NaN: interval 0
                k = position >= lastIntervalStart ? lastInterval : static_cast<int>(position);
            // The offset from the interval's own knot (not position - k): a
            // rest input on a knot then gives exactly the knot's value, the
            // value the stages' output filters are started at rest for.
            const double t = (x - knots[k]) * inverseStep;
            const double* c = coefficients + 4 * k;
            return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
        }

        // The knot and coefficients of one interval, held in registers.
        struct Interval
        {
            int index = -1;
            double knot = 0.0;
            double c0 = 0.0;
            double c1 = 0.0;
            double c2 = 0.0;
            double c3 = 0.0;
        };

        // evaluate(x), the same arithmetic, for a recursion whose input moves
        // little from one sample to the next: the interval of the last call
        // is kept in last, and the spline is evaluated from it while the
        // interval of x is still being found (the processor predicts that it
        // is the same one and checks afterwards), so that the index
        // computation and the knot and coefficient loads leave the
        // recursion's path.
        [[gnu::always_inline]] double evaluateNear(double x, Interval& last) const
        {
            if (knotCount < 2)
                return constantValue;
            if (x <= firstX)
                return slopeBelow * x + interceptBelow;
            if (x >= lastX)
                return slopeAbove * x + interceptAbove;
            const double position = (x - firstX) * inverseStep;
            int k = 0;
            if (position > 0.0) // false for NaN: interval 0
                k = position >= lastIntervalStart ? lastInterval : static_cast<int>(position);
            if (__builtin_expect(k != last.index, 0))
            {
                const double* c = coefficients + 4 * k;
                last = {k, knots[k], c[0], c[1], c[2], c[3]};
            }
            const double t = (x - last.knot) * inverseStep;
            return ((last.c3 * t + last.c2) * t + last.c1) * t + last.c0;
        }
    };

    [[gnu::always_inline]] double evaluate(double x) const { return lookup.evaluate(x); }

    const Lookup& getLookup() const { return lookup; }
    // The lookup of curve, or one that reads 0 everywhere for no curve.
    static Lookup lookupOf(const TransferCurve* curve) { return curve != nullptr ? curve->lookup : Lookup{}; }

    int getCount() const { return spline.getCount(); }
    const double* getX() const { return spline.getX(); }
    const double* getY() const { return spline.getY(); }
    const CubicInterpolator<double, 2>& getSpline() const { return spline; }

private:
    CubicInterpolator<double, 2> spline;
    Lookup lookup;
};

} // namespace PyrixLib
