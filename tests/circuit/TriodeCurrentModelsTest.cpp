/*
 * Checks the plate and grid current laws of the triode models as plain functions of the grid,
 * cathode and plate voltages. The first test wraps both kinds of law in one common shape and
 * compares their analytic partials with numerical ones. The others pin signs, worked values,
 * behaviour at region boundaries, and the closed-form solution of a grid node fed through a series
 * resistor. The tests keep no state between them.
 */
#include "circuit/devices/TriodeDefinition.h"
#include "support/CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace PyrixLib;

namespace
{

// Erases the model type, so that plate and grid laws fit in one vector and run through the same
// loop. The outputs of evaluate come in the order current, then the partials by vg, vk and vp.
struct Law
{
    std::string name;
    std::function<void(double, double, double, double*, double*, double*, double*)> evaluate;
    std::function<double(double, double, double)> current;
    std::function<double(double, double, double)> byVg;
    std::function<double(double, double, double)> byVk;
    std::function<double(double, double, double)> byVp;
};

// The lambdas hold a reference to m, not a copy, so the model has to outlive the returned Law; a
// temporary passed here would leave them dangling.
template <typename Model>
Law makeLaw(const std::string& name, const Model& m)
{
    return {name,
            [&m](double g, double k, double p, double* i, double* a, double* b, double* c) {
                m.evaluate(g, k, p, i, a, b, c);
            },
            [&m](double g, double k, double p) { return m.current(g, k, p); },
            [&m](double g, double k, double p) { return m.derivativeByVg(g, k, p); },
            [&m](double g, double k, double p) { return m.derivativeByVk(g, k, p); },
            [&m](double g, double k, double p) { return m.derivativeByVp(g, k, p); }};
}

std::vector<Law> allLaws()
{
    return {makeLaw("KorenPlate", kKorenTriodePlate),   makeLaw("CohenPlate", kCohenTriodePlate),
            makeLaw("PyrixPlate", kPyrixTriodePlate),   makeLaw("CohenGrid", kCohenTriodeGrid),
            makeLaw("ZoelzerGrid", kZoelzerTriodeGrid), makeLaw("QuadraticGrid", kQuadraticToLinearTriodeGrid)};
}

} // namespace

// Every analytic partial equals a central difference over a grid of operating
// voltages, evaluate() agrees with the single operations, and the cathode
// partial is minus the sum of the others (the laws depend on vgk and vpk only).
TEST(TriodeCurrentModels, AnalyticPartialsMatchCentralDifferences)
{
    // The step balances the two errors of a central difference: truncation shrinks with h squared,
    // while rounding grows as 1/h.
    const double h = 1e-5;
    for (const Law& law : allLaws())
    {
        // None of these values is 0 or 5, where the quadratic-to-linear grid law changes region,
        // so no difference quotient straddles a boundary of that law.
        for (double vgk : {-6.0, -3.3, -1.7, -0.6, 0.3, 1.2, 2.9, 7.4})
        {
            for (double vpk : {12.0, 55.0, 140.0, 230.0, 310.0})
            {
                // With the cathode off 0 V, absolute and relative voltages differ: vgk = -6 and
                // vpk = 12 become vg = -4.5 and vp = 13.5.
                const double vk = 1.5;
                const double vg = vk + vgk;
                const double vp = vk + vpk;
                const double i = law.current(vg, vk, vp);
                // Skips a point only when current and grid slope are both exactly 0; the
                // comparison with evaluate() further down is then skipped too.
                if (i == 0.0 && law.byVg(vg, vk, vp) == 0.0)
                    continue; // guarded region, checked separately
                const double ng =
                    CircuitTest::centralDifference([&](double v) { return law.current(v, vk, vp); }, vg, h);
                const double nk =
                    CircuitTest::centralDifference([&](double v) { return law.current(vg, v, vp); }, vk, h);
                const double np =
                    CircuitTest::centralDifference([&](double v) { return law.current(vg, vk, v); }, vp, h);
                const std::string where = law.name + " vgk=" + std::to_string(vgk) + " vpk=" + std::to_string(vpk);
                EXPECT_TRUE(CircuitTest::derivativeMatches(law.byVg(vg, vk, vp), ng, 1e-5, 1e-15)) << where;
                EXPECT_TRUE(CircuitTest::derivativeMatches(law.byVk(vg, vk, vp), nk, 1e-5, 1e-15)) << where;
                EXPECT_TRUE(CircuitTest::derivativeMatches(law.byVp(vg, vk, vp), np, 1e-5, 1e-15)) << where;
                // The bound scales with the grid partial, and the added 1e-20 keeps it above 0
                // where that partial vanishes.
                EXPECT_NEAR(law.byVk(vg, vk, vp), -(law.byVg(vg, vk, vp) + law.byVp(vg, vk, vp)),
                            1e-12 * std::fabs(law.byVg(vg, vk, vp)) + 1e-20)
                    << where;

                double ei, eg, ek, ep;
                law.evaluate(vg, vk, vp, &ei, &eg, &ek, &ep);
                EXPECT_NEAR(ei, i, 1e-12 * std::fabs(i) + 1e-24) << where;
                EXPECT_NEAR(eg, law.byVg(vg, vk, vp), 1e-12 * std::fabs(eg) + 1e-24) << where;
                EXPECT_NEAR(ek, law.byVk(vg, vk, vp), 1e-12 * std::fabs(ek) + 1e-24) << where;
                EXPECT_NEAR(ep, law.byVp(vg, vk, vp), 1e-12 * std::fabs(ep) + 1e-24) << where;
            }
        }
    }
}

// Plate currents are never negative, grow with the grid and the plate voltage;
// grid currents grow with the grid-cathode voltage.
TEST(TriodeCurrentModels, CurrentsHaveTheirPhysicalSigns)
{
    const TriodePlateCurrentModel* plates[] = {&kKorenTriodePlate, &kCohenTriodePlate, &kPyrixTriodePlate};
    for (const TriodePlateCurrentModel* m : plates)
    {
        for (double vpk : {60.0, 150.0, 250.0})
        {
            // A start below 0 lets the first point pass the monotonic check; after that each
            // current is compared with the one 0.25 V lower. The step is exact in binary, so the
            // loop does reach vgk = 0.
            double last = -1.0;
            for (double vgk = -4.0; vgk <= 0.0; vgk += 0.25)
            {
                const double i = m->current(vgk, 0.0, vpk);
                EXPECT_GE(i, 0.0);
                EXPECT_GE(i, last);
                EXPECT_GE(m->derivativeByVg(vgk, 0.0, vpk), 0.0);
                EXPECT_GE(m->derivativeByVp(vgk, 0.0, vpk), 0.0);
                last = i;
            }
        }
        EXPECT_GT(m->current(-1.0, 0.0, 250.0), m->current(-1.0, 0.0, 150.0));
    }
    const TriodeGridCurrentModel* grids[] = {&kCohenTriodeGrid, &kZoelzerTriodeGrid, &kQuadraticToLinearTriodeGrid};
    for (const TriodeGridCurrentModel* m : grids)
    {
        // Equality is allowed because a grid law may return exactly 0 below the cathode voltage;
        // the next check demands a strict rise between 0.5 V and 2 V.
        EXPECT_GE(m->current(-2.0, 0.0, 200.0), 0.0);
        EXPECT_GT(m->current(2.0, 0.0, 200.0), m->current(0.5, 0.0, 200.0));
        EXPECT_GE(m->derivativeByVg(1.0, 0.0, 200.0), 0.0);
    }
}

TEST(TriodeCurrentModels, KorenWorkedValueAndEvaluateAgree)
{
    // At vgk = 0 and vpk = 250 the exponent is about 7.76, which makes e1 about 3.08 and the
    // expected current about 5.46e-3.
    const double e1 =
        (250.0 / 630.0) * std::log(1.0 + std::exp(630.0 * (0.424 / std::sqrt(216.0 + 62500.0) + 1.0 / 94.08)));
    const double expected = 2.0 * std::pow(e1, 1.4) / 1770.0;
    EXPECT_NEAR(kKorenTriodePlate.current(0.0, 0.0, 250.0), expected, 1e-15 * expected);
    double i, g, k, p;
    kKorenTriodePlate.evaluate(0.0, 0.0, 250.0, &i, &g, &k, &p);
    EXPECT_NEAR(i, expected, 1e-14 * expected);
    // Ties the model's first parameter to the 94.08 written into the expected value above.
    EXPECT_EQ(kKorenTriodePlate.getParameters()[0], 94.08);
}

// The exponential is continued beyond |h| = 400: the current stays finite and
// continuous there; without plate voltage every output is 0.
TEST(TriodeCurrentModels, KorenEvaluateIsContinuousAtTheExponentClamp)
{
    const double vpk = 100.0;
    const double s = std::sqrt(216.0 + vpk * vpk);
    for (double h0 : {400.0, -400.0})
    {
        // h = kp ((vgk + offset) / s + 1/mu)  =>  vgk for a given h.
        const double vgk = (h0 / 630.0 - 1.0 / 94.08) * s - 0.424;
        // This offset moves h by 630 * 1e-9 = 6.3e-7, so the two evaluations land just either side
        // of the clamp. For h = 400, s is about 101.07 and vgk about 62.68; for h = -400, vgk is
        // about -65.67.
        const double dv = 1e-9 * s;
        double below, above, g, k, p;
        kKorenTriodePlate.evaluate(vgk - dv, 0.0, vpk, &below, &g, &k, &p);
        EXPECT_TRUE(std::isfinite(below) && std::isfinite(g));
        kKorenTriodePlate.evaluate(vgk + dv, 0.0, vpk, &above, &g, &k, &p);
        EXPECT_TRUE(std::isfinite(above) && std::isfinite(g));
        EXPECT_NEAR(above, below, 1e-6 * std::fabs(above) + 1e-300);
    }
    // The outputs start at 1, so a 0 after the call shows that evaluate() wrote it.
    double i = 1, g = 1, k = 1, p = 1;
    kKorenTriodePlate.evaluate(0.0, 5.0, 5.0, &i, &g, &k, &p);
    EXPECT_EQ(i, 0.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(k, 0.0);
    EXPECT_EQ(p, 0.0);
    // Here vpk is 2 - 5 = -3, which extends the check from no plate voltage to a negative one.
    kKorenTriodePlate.evaluate(0.0, 5.0, 2.0, &i, &g, &k, &p);
    EXPECT_EQ(i, 0.0);
    EXPECT_EQ(p, 0.0);
}

// The expected value is exactly 0, not merely tiny, and evaluate() and current() have to agree on
// it.
TEST(TriodeCurrentModels, PyrixLawIsZeroInDeepCutOff)
{
    double i = 1, g = 1, k = 1, p = 1;
    kPyrixTriodePlate.evaluate(-5.0, 0.0, 100.0, &i, &g, &k, &p);
    EXPECT_EQ(i, 0.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(k, 0.0);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(kPyrixTriodePlate.current(-5.0, 0.0, 100.0), 0.0);
}

TEST(TriodeCurrentModels, QuadraticToLinearGridIsContinuousAtTheKnee)
{
    const auto& m = kQuadraticToLinearTriodeGrid;
    // With the law a * x^2 up to the knee at x = 5, the current there is 25a, about 5.38e-3, and
    // the slope is 2 * a * 5 = 10a, about 2.15e-3.
    const double a = 2.152147111422227e-4;
    const double eps = 1e-9;
    // The two points lie 2e-9 V apart, which at slope 10a changes the current by about 4.3e-12,
    // inside the bound of 1e-11.
    EXPECT_NEAR(m.current(5.0 - eps, 0.0, 0.0), m.current(5.0 + eps, 0.0, 0.0), 1e-11);
    EXPECT_NEAR(m.current(5.0, 0.0, 0.0), 25.0 * a, 1e-18);
    EXPECT_NEAR(m.derivativeByVg(5.0 - eps, 0.0, 0.0), m.derivativeByVg(5.0 + eps, 0.0, 0.0), 1e-11);
    EXPECT_NEAR(m.derivativeByVg(5.0 + eps, 0.0, 0.0), 10.0 * a, 1e-18);
    EXPECT_EQ(m.current(-0.5, 0.0, 0.0), 0.0);
    EXPECT_EQ(m.current(0.0, 0.0, 0.0), 0.0);
    EXPECT_EQ(m.derivativeByVg(-0.5, 0.0, 0.0), 0.0);
}

// The closed-form grid node: the solved voltage satisfies vg = vs - R Ig(vg).
TEST(TriodeCurrentModels, SolveGridNodeSatisfiesTheSeriesResistor)
{
    // Zoelzer (and Cohen) use the fixed law 7.693e-6 x^2 + 3.88e-4 x.
    const TriodeGridCurrentModel* fixed[] = {&kZoelzerTriodeGrid, &kCohenTriodeGrid};
    for (const TriodeGridCurrentModel* m : fixed)
    {
        // v goes in as the source voltage and comes out as the grid node voltage; the last two
        // arguments are the series resistance and its reciprocal. With 0.5 V against a cathode at
        // 1 V no grid current flows, so v keeps its value.
        double v = 0.5;
        EXPECT_EQ(m->solveGridNode(&v, 1.0, 1e6, 1e-6), 0.0);
        EXPECT_EQ(v, 0.5);

        // With x = v - 1 the node equation becomes 7.693 x^2 + 389 x = 1, so x is about 0.00257
        // and ig about 9.97e-7: nearly the whole volt drops across the resistor.
        v = 2.0;
        const double ig = m->solveGridNode(&v, 1.0, 1e6, 1e-6);
        const double x = v - 1.0;
        EXPECT_NEAR(ig, 7.693e-6 * x * x + 3.88e-4 * x, 1e-12);
        EXPECT_NEAR(v + 1e6 * ig, 2.0, 1e-9);
        EXPECT_GT(ig, 0.0);
    }

    // The quadratic-to-linear law solves its own law in all three regions, also
    // when the loaded solution lies in a lower region than the source voltage.
    const auto& q = kQuadraticToLinearTriodeGrid;
    struct Case
    {
        // The first source draws no current, the next two settle on the quadratic part, and 40 V
        // settles on the linear part with v - vk near 27.3. The 300 V source lies far above the
        // knee, yet 1e5 ohms pull v - vk down to about 3.70, back onto the quadratic part.
        double vs, vk, r;
    } cases[] = {{-3.0, 0.0, 68000.0}, {1.0, 0.2, 68000.0}, {4.0, 0.0, 1000.0}, {40.0, 1.0, 220.0}, {300.0, 2.0, 1e5}};
    for (const Case& c : cases)
    {
        double v = c.vs;
        const double ig = q.solveGridNode(&v, c.vk, c.r, 1.0 / c.r);
        // The bound is relative to the source voltage but counts at least 1 V, so small sources
        // are not held to less than 1e-9.
        EXPECT_NEAR(v + c.r * q.current(v, c.vk, 0.0), c.vs, 1e-9 * std::fmax(1.0, std::fabs(c.vs))) << c.vs;
        EXPECT_NEAR(ig, (c.vs - v) / c.r, 1e-15);
    }
}

// Addresses are compared, so a definition must point at the shared model object itself; an equal
// copy would fail.
TEST(TriodeCurrentModels, DefinitionsReferToTheirLaws)
{
    EXPECT_EQ(kTriodeKoren.gridModel, &kZoelzerTriodeGrid);
    EXPECT_EQ(kTriodeKoren.plateModel, &kKorenTriodePlate);
    EXPECT_EQ(kTriodePyrix.gridModel, &kQuadraticToLinearTriodeGrid);
    EXPECT_EQ(kTriodePyrix.plateModel, &kPyrixTriodePlate);
    EXPECT_EQ(kTriodePyrixNoCapacitance.plateModel, &kPyrixTriodePlate);
    EXPECT_EQ(kTriodePyrix.plateResistance, 62500.0);
    EXPECT_EQ(kTriodePyrix.gridPlateCapacitance, 2.4e-12);
    EXPECT_EQ(kTriodePyrixNoCapacitance.gridPlateCapacitance, 1e-15);
}
