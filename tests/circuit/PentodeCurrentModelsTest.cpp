/*
 * Checks the plate, screen and grid current laws that a tube type and a tolerance select. The
 * first test sweeps operating points over every type and compares each law's analytic partials
 * with central differences and with the combined evaluate(). The others pin single properties by
 * number: the plate law's tail far below cut-off, the screen law's sharp edge, the grid law at
 * zero bias and the scaling by the tolerance. The laws are reached through the tube object, whose
 * definition points at its own plate model.
 */
#include "circuit/devices/KorenPentodePlateCurrentModel.h"
#include "circuit/devices/PentodeTypeParameters.h"
#include "circuit/stages/PentodeTubeModels.h"
#include "support/CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace PyrixLib;

namespace
{
// Partial of a four-voltage law by one argument, by central difference.
template <typename F>
double partial(F f, double (&v)[4], int which, double h)
{
    // Both points are copies, so the caller's voltages stay as they are for the next partial. With
    // v[0] = -7 and h = 1e-5 the law is read at -6.99999 and -7.00001 and the difference divided
    // by 2e-5.
    double up[4] = {v[0], v[1], v[2], v[3]};
    double down[4] = {v[0], v[1], v[2], v[3]};
    up[which] += h;
    down[which] -= h;
    return (f(up) - f(down)) / (2.0 * h);
}
} // namespace

// For every type and both tolerances, the partials of the three laws equal
// central differences, evaluate() returns exactly what the single operations
// return, and the cathode partial is minus the sum of the other three.
TEST(PentodeCurrentModels, PartialsMatchCentralDifferencesForEveryType)
{
    // A larger step adds truncation error, which grows with its square; a smaller one adds
    // rounding error, which grows as the currents nearly cancel.
    const double h = 1e-5;
    for (int type = 0; type < kPentodeTypeCount; ++type)
    {
        for (double tolerance : {-0.025, 0.025})
        {
            const PentodeTubeModels tube(type, tolerance);
            // The definition is a reference into the tube, so it must not be used after the tube
            // is gone.
            const PentodeDefinition& d = tube.getDefinition();
            for (double vgk : {-60.0, -35.0, -20.0, -8.0, -1.0, 0.5, 3.0})
            {
                for (double vpk : {15.0, 90.0, 250.0, 420.0})
                {
                    // The cathode sits at 1 V, so node voltages differ from cathode-relative ones:
                    // vgk = -8 and vpk = 250 give {-7, 1, 411, 251}.
                    double v[4] = {1.0 + vgk, 1.0, 1.0 + 410.0, 1.0 + vpk}; // vg, vk, vs, vp
                    const std::string where =
                        "type " + std::to_string(type) + " vgk " + std::to_string(vgk) + " vpk " + std::to_string(vpk);

                    auto plate = [&](const double(&a)[4]) { return d.plateModel->current(a[0], a[1], a[2], a[3]); };
                    auto screen = [&](const double(&a)[4]) { return d.screenModel->current(a[0], a[1], a[2], a[3]); };
                    auto grid = [&](const double(&a)[4]) { return d.gridModel->current(a[0], a[1], a[2], a[3]); };

                    const double* p = v;
                    const double pg = d.plateModel->derivativeByVg(p[0], p[1], p[2], p[3]);
                    const double pk = d.plateModel->derivativeByVk(p[0], p[1], p[2], p[3]);
                    const double ps = d.plateModel->derivativeByVs(p[0], p[1], p[2], p[3]);
                    const double pp = d.plateModel->derivativeByVp(p[0], p[1], p[2], p[3]);
                    const double tol = 2e-5;
                    EXPECT_TRUE(CircuitTest::derivativeMatches(pg, partial(plate, v, 0, h), tol, 1e-14)) << where;
                    EXPECT_TRUE(CircuitTest::derivativeMatches(pk, partial(plate, v, 1, h), tol, 1e-14)) << where;
                    EXPECT_TRUE(CircuitTest::derivativeMatches(ps, partial(plate, v, 2, h), tol, 1e-14)) << where;
                    EXPECT_TRUE(CircuitTest::derivativeMatches(pp, partial(plate, v, 3, h), tol, 1e-14)) << where;
                    // The law depends only on voltage differences: raising all four nodes together
                    // leaves the current unchanged, so the four partials sum to zero. The small
                    // constant keeps the bound above zero where pg itself vanishes.
                    EXPECT_NEAR(pk, -(pg + ps + pp), 1e-12 * std::fabs(pg) + 1e-20) << where;

                    const double sg = d.screenModel->derivativeByVg(p[0], p[1], p[2], p[3]);
                    const double sk = d.screenModel->derivativeByVk(p[0], p[1], p[2], p[3]);
                    const double ss = d.screenModel->derivativeByVs(p[0], p[1], p[2], p[3]);
                    const double sp = d.screenModel->derivativeByVp(p[0], p[1], p[2], p[3]);
                    // The screen law has a kink where vgk + vsk / mu crosses zero. For type 0 at
                    // -2.5 % mu is 10.725, so 410 / 10.725 is about 38.2: vgk = -35 conducts and
                    // vgk = -60 is cut off.
                    const double screenBoundary = (v[2] - v[1]) / d.plateModel->getAmplificationFactor() + vgk;
                    // A central difference taken across the kink would mix the slopes of both
                    // sides. The 1e-3 V margin is a hundred times the step h, so both of its
                    // points lie on one side.
                    if (std::fabs(screenBoundary) > 1e-3)
                    {
                        EXPECT_TRUE(CircuitTest::derivativeMatches(sg, partial(screen, v, 0, h), tol, 1e-14)) << where;
                        EXPECT_TRUE(CircuitTest::derivativeMatches(sk, partial(screen, v, 1, h), tol, 1e-14)) << where;
                        EXPECT_TRUE(CircuitTest::derivativeMatches(ss, partial(screen, v, 2, h), tol, 1e-14)) << where;
                    }
                    // The plate voltage has no influence on the screen current in this law, so the
                    // partial is exactly zero and needs no tolerance.
                    EXPECT_EQ(sp, 0.0);

                    const double gg = d.gridModel->derivativeByVg(p[0], p[1], p[2], p[3]);
                    EXPECT_TRUE(CircuitTest::derivativeMatches(gg, partial(grid, v, 0, h), tol, 1e-14)) << where;
                    // The grid current depends on vg - vk alone, which makes the cathode partial
                    // the exact negative of the grid partial.
                    EXPECT_EQ(d.gridModel->derivativeByVk(p[0], p[1], p[2], p[3]), -gg);
                    EXPECT_EQ(d.gridModel->derivativeByVs(p[0], p[1], p[2], p[3]), 0.0);
                    EXPECT_EQ(d.gridModel->derivativeByVp(p[0], p[1], p[2], p[3]), 0.0);

                    // evaluate: plate takes (vg, vk, vp, vs), the others (vg, vk, vs, vp).
                    double i, eg, ek, ep, es;
                    // The output pointers follow the plate's input order as well, with ep before
                    // es. All are plain doubles, so a swapped pair would still compile.
                    d.plateModel->evaluate(p[0], p[1], p[3], p[2], &i, &eg, &ek, &ep, &es);
                    EXPECT_EQ(i, d.plateModel->current(p[0], p[1], p[2], p[3]));
                    EXPECT_EQ(eg, pg);
                    EXPECT_EQ(ek, pk);
                    EXPECT_EQ(ep, pp);
                    EXPECT_EQ(es, ps);
                    d.screenModel->evaluate(p[0], p[1], p[2], p[3], &i, &eg, &ek, &es, &ep);
                    EXPECT_EQ(i, d.screenModel->current(p[0], p[1], p[2], p[3]));
                    EXPECT_EQ(eg, sg);
                    EXPECT_EQ(ek, sk);
                    EXPECT_EQ(es, ss);
                    d.gridModel->evaluate(p[0], p[1], p[2], p[3], &i, &eg, &ek, &es, &ep);
                    EXPECT_EQ(i, d.gridModel->current(p[0], p[1], p[2], p[3]));
                    EXPECT_EQ(eg, gg);
                }
            }
        }
    }
}

TEST(PentodeCurrentModels, PlateLawNeverReachesZeroBeforeUnderflow)
{
    const PentodeTubeModels tube(0, -0.025);
    // At -216 V the grid is far below the screen law's edge near -40 V, yet the plate law still
    // gives about 1.4e-15 instead of a hard zero.
    const double i = tube.getPlateModel().current(-216.0, 0.0, 430.0, 432.0);
    EXPECT_GT(i, 1.2e-15);
    EXPECT_LT(i, 1.6e-15);
    // Falls with the grid voltage and rises with the plate voltage.
    EXPECT_LT(tube.getPlateModel().current(-230.0, 0.0, 430.0, 432.0), i);
    EXPECT_GT(tube.getPlateModel().current(-30.0, 0.0, 430.0, 300.0),
              tube.getPlateModel().current(-30.0, 0.0, 430.0, 100.0));
}

TEST(PentodeCurrentModels, ScreenLawCutsOffExactly)
{
    const PentodeTubeModels tube(0, -0.025);
    const auto& screen = tube.getScreenModel();
    const double mu = 11.0 * 0.975;
    EXPECT_DOUBLE_EQ(tube.getPlateModel().getAmplificationFactor(), mu);
    // The edge is where vgk + vsk / mu is zero, here -430 / 10.725. The current is exactly zero
    // there and below, and positive 0.01 V above.
    const double edge = -430.0 / mu; // about -40.093 V
    EXPECT_NEAR(edge, -40.093, 1e-3);
    EXPECT_EQ(screen.current(edge, 0.0, 430.0, 300.0), 0.0);
    EXPECT_EQ(screen.current(edge - 1.0, 0.0, 430.0, 300.0), 0.0);
    EXPECT_EQ(screen.derivativeByVg(edge - 1.0, 0.0, 430.0, 300.0), 0.0);
    EXPECT_GT(screen.current(edge + 0.01, 0.0, 430.0, 300.0), 0.0);
}

TEST(PentodeCurrentModels, GridLawAtZeroGridCathodeVoltage)
{
    const PentodeTubeModels tube(3, 0.0);
    // With grid and cathode both at 2 V the exponential term is 1, so the logarithm becomes
    // log(2). The result is about 1.21e-5, with tolerance 0 leaving the type's constants unscaled.
    const double expected = 3.263e-4 * std::pow(std::log(2.0) / 11.99, 1.156);
    EXPECT_NEAR(tube.getGridModel().current(2.0, 2.0, 400.0, 300.0), expected, 1e-15 * expected);
    EXPECT_GT(tube.getGridModel().current(-2.0, 0.0, 400.0, 300.0), 0.0);
    EXPECT_GE(tube.getGridModel().current(-20.0, 0.0, 400.0, 300.0), 0.0);
}

TEST(PentodeCurrentModels, PlateParametersCarryTheTolerance)
{
    // Each toleranced value is multiplied by 1 + tolerance, so 8.7 becomes 8.4825, 4500 becomes
    // 4387.5 and 12 becomes 11.7.
    const auto p = korenPentodePlateParameters(1, -0.025);
    EXPECT_DOUBLE_EQ(p.mu, 8.7 * 0.975);
    EXPECT_DOUBLE_EQ(p.kg2, 4500.0 * 0.975);
    EXPECT_DOUBLE_EQ(p.kvb, 12.0 * 0.975);
    EXPECT_EQ(p.gridOffset, 0.0);

    const PentodeTubeModels a(6, 0.025);
    // The tolerance reaches the definition's own values too: 16000 becomes 16400.
    EXPECT_DOUBLE_EQ(a.getDefinition().plateResistance, 16000.0 * 1.025);
    EXPECT_DOUBLE_EQ(a.getDefinition().gridPlateCapacitance, 1e-11 * 1.025);
    EXPECT_EQ(a.getDefinition().plateModel, &a.getPlateModel());
}
