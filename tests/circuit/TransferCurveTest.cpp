/*
 * Tests a curve that runs as a natural cubic spline through its knots and continues as straight
 * lines beyond them. makeCurve tabulates a function and hands the arrays to a new TransferCurve,
 * which each test then evaluates at the knots, between them or far outside. The spline's
 * coefficients are also read directly to check its end conditions, and tables with one knot or
 * none are covered last.
 */
#include "circuit/curves/TransferCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace PyrixLib;

namespace
{
// The caller owns the returned curve. The constructor nulls the caller's two pointers, so the
// arrays must not be freed here.
TransferCurve* makeCurve(double x0, double step, int n, const std::function<double(double)>& f)
{
    double* x = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
    double* y = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
    double v = x0;
    for (int i = 0; i < n; ++i)
    {
        x[i] = v;
        y[i] = f(v);
        // Adding up the step lets rounding build up in the knots, so tests with a step like 0.1
        // read positions back through getX.
        v += step;
    }
    auto* curve = new TransferCurve(x, y, n);
    EXPECT_EQ(x, nullptr); // taken over
    EXPECT_EQ(y, nullptr);
    return curve;
}
} // namespace

TEST(TransferCurve, PassesThroughEveryKnotAndJoinsTheEndLines)
{
    std::unique_ptr<TransferCurve> c(makeCurve(-3.0, 0.1, 51, [](double x) { return std::tanh(x) * 100.0; }));
    ASSERT_EQ(c->getCount(), 51);
    for (int i = 0; i < c->getCount(); ++i)
        EXPECT_NEAR(c->evaluate(c->getX()[i]), c->getY()[i], 1e-11) << i;
    // Line and spline agree at the first and last knot.
    const double first = c->getX()[0];
    const double last = c->getX()[50];
    EXPECT_NEAR(c->evaluate(first + 1e-12), c->evaluate(first), 1e-9);
    EXPECT_NEAR(c->evaluate(last - 1e-12), c->evaluate(last), 1e-9);
}

TEST(TransferCurve, OutsideTheKnotsIsTheLineThroughTheOutermostTwo)
{
    std::unique_ptr<TransferCurve> c(makeCurve(0.0, 0.5, 9, [](double x) { return x * x; }));
    const double slopeBelow = (0.25 - 0.0) / 0.5;
    // The slope is that of the chord, 7.5, not the tangent of x * x at 4, which is 8: at x = 5 the
    // curve gives 23.5, not 25.
    const double slopeAbove = (16.0 - 12.25) / 0.5;
    for (double far : {-1.0, -100.0, -1e6})
        EXPECT_NEAR(c->evaluate(far), slopeBelow * far, 1e-9 * std::fabs(far));
    for (double far : {5.0, 100.0, 1e6})
        EXPECT_NEAR(c->evaluate(far), 16.0 + slopeAbove * (far - 4.0), 1e-9 * std::fabs(far));
}

TEST(TransferCurve, StraightLinesAreReproducedEverywhere)
{
    std::unique_ptr<TransferCurve> c(makeCurve(-2.0, 0.25, 17, [](double x) { return 3.5 * x - 1.25; }));
    for (double x = -10.0; x <= 10.0; x += 0.37)
        EXPECT_NEAR(c->evaluate(x), 3.5 * x - 1.25, 1e-12);

    // Two knots, at 1 and 3, leave a single interval; the points lie below, on, inside and above
    // it.
    std::unique_ptr<TransferCurve> two(makeCurve(1.0, 2.0, 2, [](double x) { return -x; }));
    for (double x : {-5.0, 1.0, 1.7, 2.9, 3.0, 8.0})
        EXPECT_NEAR(two->evaluate(x), -x, 1e-12);
}

TEST(TransferCurve, NaturalSplineHasNoCurvatureAtTheEnds)
{
    std::unique_ptr<TransferCurve> c(makeCurve(0.0, 0.1, 30, [](double x) { return std::sin(3.0 * x); }));
    const double* coefficients = c->getSpline().getCoefficients();
    // c2 of the first interval is H M[0] / 2; the last interval's curvature at
    // t = 1 is 2 c2 + 6 c3.
    EXPECT_NEAR(coefficients[2], 0.0, 1e-15);
    // 30 knots make 29 intervals of four coefficients each, so the last interval starts at 4 * 28.
    // The sine itself is clearly curved at x = 2.9, so the zero here comes from the end condition,
    // not the data.
    const double* last = coefficients + 4 * 28;
    EXPECT_NEAR(2.0 * last[2] + 6.0 * last[3], 0.0, 1e-12);
}

TEST(TransferCurve, NaNGivesNaNAndDegenerateTablesStaySafe)
{
    std::unique_ptr<TransferCurve> c(makeCurve(0.0, 0.1, 10, [](double x) { return x; }));
    EXPECT_TRUE(std::isnan(c->evaluate(std::nan(""))));

    // A single knot has no interval: the curve holds that value.
    std::unique_ptr<TransferCurve> one(makeCurve(2.0, 0.1, 1, [](double) { return 7.0; }));
    EXPECT_EQ(one->evaluate(-3.0), 7.0);
    EXPECT_EQ(one->evaluate(2.0), 7.0);
    // Named variables are needed even for an empty table, since the constructor takes the pointers
    // by reference.
    double* x = nullptr;
    double* y = nullptr;
    TransferCurve none(x, y, 0);
    EXPECT_EQ(none.evaluate(1.0), 0.0);
}
