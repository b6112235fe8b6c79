/*
 * Checks the two current models held by kShockleyAntiparallelDiodes, one symmetric and one
 * asymmetric. The first test compares each model's analytic partials with a numerical slope, and
 * its combined evaluate with the separate calls. The second pins the values to closed formulas
 * built from the constants below, and the last checks that the selector's own evaluate calls give
 * the same current and vb partial as the models it returns.
 */
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "support/CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PyrixLib;

namespace
{
constexpr double kIs = 2.228224e-8;
constexpr double kK = 17.691988579516337;
constexpr double kG = 1.92e-7;
} // namespace

TEST(DiodeCurrentModels, PartialsMatchCentralDifferences)
{
    const DiodeCurrentModel* models[] = {&kShockleyAntiparallelDiodes.getSymmetric(),
                                         &kShockleyAntiparallelDiodes.getAsymmetric()};
    for (const DiodeCurrentModel* m : models)
    {
        for (double v = -1.2; v <= 1.2; v += 0.05)
        {
            // A nonzero va shows that only the difference vb - va matters.
            const double va = 0.3;
            const double vb = va + v;
            const double n = CircuitTest::centralDifference([&](double x) { return m->current(va, x); }, vb, 1e-7);
            EXPECT_TRUE(CircuitTest::derivativeMatches(m->derivativeByVb(va, vb), n, 1e-6, 1e-12)) << v;
            EXPECT_EQ(m->derivativeByVa(va, vb), -m->derivativeByVb(va, vb));
            double i, a, b;
            m->evaluate(va, vb, &i, &a, &b);
            // The absolute term keeps the tolerance usable near v = 0, where the relative one
            // vanishes with the current.
            EXPECT_NEAR(i, m->current(va, vb), 1e-12 * std::fabs(i) + 1e-20);
            EXPECT_NEAR(b, m->derivativeByVb(va, vb), 1e-12 * std::fabs(b));
            EXPECT_EQ(a, -b);
        }
    }
}

TEST(DiodeCurrentModels, ZeroVoltageSlopesAndSymmetry)
{
    const auto& s = kShockleyAntiparallelDiodes.getSymmetric();
    const auto& a = kShockleyAntiparallelDiodes.getAsymmetric();
    EXPECT_EQ(s.current(0.4, 0.4), 0.0);
    EXPECT_EQ(a.current(0.4, 0.4), 0.0);
    EXPECT_NEAR(s.derivativeByVb(0.0, 0.0), 2.0 * (kIs * kK + kG), 1e-18);
    // The reverse exponential has half the exponent, so the slopes at zero add to kK + kK / 2:
    // about 8.79e-7 here, against 1.17e-6 for the symmetric model.
    EXPECT_NEAR(a.derivativeByVb(0.0, 0.0), 1.5 * kIs * kK + 1.5 * kG, 1e-18);

    for (double v : {0.1, 0.3, 0.5})
    {
        EXPECT_NEAR(s.current(0.0, -v), -s.current(0.0, v), 1e-15 * std::fabs(s.current(0.0, v)));
        EXPECT_LT(std::fabs(a.current(0.0, -v)), std::fabs(a.current(0.0, v)));
        EXPECT_NEAR(a.current(0.0, v), kIs * (std::exp(kK * v) - std::exp(-kK * v / 2.0)) + 1.5 * kG * v,
                    1e-12 * a.current(0.0, v));
        EXPECT_GT(s.current(0.0, v), 0.0); // flows from b to a when vb > va
    }
}

TEST(DiodeCurrentModels, SelectorForwardsToBothShapes)
{
    const double* p = kShockleyAntiparallelDiodes.getParameters();
    EXPECT_EQ(p[0], kIs);
    EXPECT_EQ(p[1], kK);
    EXPECT_EQ(p[2], kG);
    double i1, a1, b1, i2, a2, b2;
    kShockleyAntiparallelDiodes.evaluateSymmetric(0.1, 0.5, &i1, &a1, &b1);
    kShockleyAntiparallelDiodes.getSymmetric().evaluate(0.1, 0.5, &i2, &a2, &b2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(b1, b2);
    kShockleyAntiparallelDiodes.evaluateAsymmetric(0.1, 0.5, &i1, &a1, &b1);
    kShockleyAntiparallelDiodes.getAsymmetric().evaluate(0.1, 0.5, &i2, &a2, &b2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(b1, b2);
}
