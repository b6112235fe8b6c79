/*
 * Exercises a polynomial root finder and the helpers around it, with small checks of a random
 * source and a fixed-order polynomial at the end. Coefficients run from the constant term upwards;
 * the finder writes its roots as interleaved real and imaginary parts and overwrites the
 * coefficient array as it goes. It returns the number of roots found, or -1 when it gives up. The
 * random test closes the loop by expanding the roots again and comparing the result with the
 * coefficients they came from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "circuit/filters/FixedOrderPolynomial.h"
#include "circuit/filters/PolynomialRoots.h"
#include "circuit/filters/UniformRandomSource.h"
#include "support/FilterTestHelpers.h"

using namespace PyrixLib;
using CircuitTest::Complex;

namespace
{
struct Found
{
    int result;
    std::vector<Complex> roots;
    std::vector<double> coefficients; // after the call
};

// Works on its own copy of the coefficients, because the finder changes them in place, and hands
// that changed copy back as well. The buffer is filled with 1234.5 so that a slot the finder did
// not write can be recognised.
Found solve(std::vector<double> coefficients, int degree)
{
    std::vector<double> buffer(2 * degree + 2, 1234.5);
    Found f;
    f.result = findPolynomialRoots(coefficients.data(), buffer.data(), degree);
    for (int i = 0; i < degree; ++i)
        f.roots.emplace_back(buffer[2 * i], buffer[2 * i + 1]);
    f.coefficients = coefficients;
    return f;
}

void expectRoot(const Complex& actual, const Complex& expected, double tolerance, const char* label)
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance) << label;
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance) << label;
}
} // namespace

TEST(PolynomialRoots, SeededRandomPolynomialsOfDegree2To7RebuildTheirCoefficients)
{
    std::mt19937 rng(424242);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int degree = 2; degree <= 7; ++degree)
    {
        for (int trial = 0; trial < 200; ++trial)
        {
            std::vector<double> c(degree + 1);
            for (double& v : c)
                v = value(rng);
            // A top coefficient near 0 would send a root far out and spoil the accuracy asked for
            // below, so it is replaced.
            if (std::fabs(c[degree]) < 0.05)
                c[degree] = 0.5;

            std::vector<double> work = c;
            std::vector<double> buffer(2 * degree);
            ASSERT_EQ(findPolynomialRoots(work.data(), buffer.data(), degree), degree) << degree << "/" << trial;

            std::vector<Complex> roots;
            for (int i = 0; i < degree; ++i)
                roots.emplace_back(buffer[2 * i], buffer[2 * i + 1]);
            // Complex roots come as exact conjugate pairs.
            for (int i = 0; i < degree; ++i)
            {
                // The lookup compares exactly, so a pair that differs in the last bit gives -1 and
                // fails here.
                if (roots[i].imag() != 0.0)
                {
                    EXPECT_GE(findConjugateRoot(roots[i], roots.data(), degree), 0);
                }
            }

            // Degree 7, the highest tried, needs eight coefficients.
            double re[8], im[8];
            polynomialFromRoots(re, im, roots.data(), degree);
            double scale = 0.0;
            for (double v : c)
                scale = std::max(scale, std::fabs(v));
            for (int k = 0; k <= degree; ++k)
            {
                // The rebuilt polynomial has a leading 1, so it is scaled by the original top
                // coefficient before the comparison.
                EXPECT_NEAR(c[degree] * re[k], c[k], 1e-9 * scale)
                    << "degree " << degree << " trial " << trial << " k " << k;
                EXPECT_NEAR(im[k], 0.0, 1e-12);
            }
        }
    }
}

TEST(PolynomialRoots, RootTable)
{
    struct Case
    {
        const char* label;
        std::vector<double> coefficients;
        int degree;
        int result;
        std::vector<Complex> roots; // in the order written
    };
    // A zero top coefficient lowers the count: 2x^2 - 3x^3 + x^4 passed as degree 5 has only the
    // four roots 0, 0, 2 and 1, so the result is 4 and the fifth slot keeps its filler.
    const Case cases[] = {
        {"(x-1)(x-2)(x-3)(x-4)", {24, -50, 35, -10, 1}, 4, 4, {{1, 0}, {2, 0}, {4, 0}, {3, 0}}},
        {"(x^2+1)(x-2)(x+3)",
         CircuitTest::expandRoots({{0, 1}, {0, -1}, {2, 0}, {-3, 0}}, 1.0),
         4,
         4,
         {{0, -1}, {0, 1}, {2, 0}, {-3, 0}}},
        {"two zero roots, top zero", {0, 0, 2, -3, 1, 0}, 5, 4, {{0, 0}, {0, 0}, {2, 0}, {1, 0}}},
        {"five real roots",
         CircuitTest::expandRoots({{-3, 0}, {-100, 0}, {-1000, 0}, {-20000, 0}, {-50000, 0}}, 1.0),
         5,
         5,
         {{-3, 0}, {-100, 0}, {-1000, 0}, {-20000, 0}, {-50000, 0}}},
        {"linear", {6, -3}, 1, 1, {{2, 0}}},
        {"quadratic, complex", {5, 2, 1}, 2, 2, {{-1, -2}, {-1, 2}}},
        {"all zero", {0, 0, 0}, 2, 0, {}},
    };
    for (const Case& c : cases)
    {
        const Found f = solve(c.coefficients, c.degree);
        ASSERT_EQ(f.result, c.result) << c.label;
        for (std::size_t i = 0; i < c.roots.size(); ++i)
        {
            // The tolerance grows with the root: 5e-5 for the one at -50000, but 1e-9 for roots of
            // magnitude 1 or less.
            const double tol = 1e-9 * std::max(1.0, std::abs(c.roots[i]));
            expectRoot(f.roots[i], c.roots[i], tol, c.label);
            if (c.roots[i].imag() == 0.0)
            {
                EXPECT_EQ(f.roots[i].imag(), 0.0) << c.label << " root " << i;
            }
        }
        // Root slots past the result are not written.
        for (int i = c.result; i < c.degree; ++i)
            EXPECT_EQ(f.roots[i], Complex(1234.5, 1234.5)) << c.label;
    }
}

TEST(PolynomialRoots, DeflationLeavesTheRemainingQuadraticInPlace)
{
    const Found f = solve({24, -50, 35, -10, 1}, 4);
    // Roots 1 and 2 are divided out first, which leaves (x - 3)(x - 4) = 12 - 7x + x^2 in the top
    // three slots.
    EXPECT_NEAR(f.coefficients[2], 12.0, 1e-9);
    EXPECT_NEAR(f.coefficients[3], -7.0, 1e-9);
    EXPECT_EQ(f.coefficients[4], 1.0);
}

TEST(PolynomialRoots, XToTheFourthPlusOneRestartsAndFindsTwoConjugatePairs)
{
    const Found f = solve({1, 0, 0, 0, 1}, 4);
    ASSERT_EQ(f.result, 4);
    for (const Complex& r : f.roots)
    {
        // The four roots are (+-1 +- i) / sqrt(2), so each has magnitude 1 and a real part of
        // +-0.7071.
        EXPECT_NEAR(std::abs(r), 1.0, 1e-12);
        EXPECT_NEAR(std::fabs(r.real()), std::sqrt(0.5), 1e-12);
    }
    EXPECT_EQ(f.roots[1], std::conj(f.roots[0]));
    EXPECT_EQ(f.roots[3], std::conj(f.roots[2]));
}

TEST(PolynomialRoots, NanCoefficientOfADegreeThreePolynomialExhaustsTheBudget)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Found f = solve({1, nan, 2, 1}, 3);
    // -1 sets a failed search apart from 0, the result for an all-zero polynomial.
    EXPECT_EQ(f.result, -1);
}

TEST(PolynomialRoots, ComputeRootsKeepsTheCoefficientsAndPadsWithZero)
{
    const double c[4] = {6, -5, 1, 0}; // (x-2)(x-3), top zero
    auto roots = computeRoots(c, 3);
    ASSERT_NE(roots, nullptr);
    EXPECT_NEAR(roots[0].real(), 3.0, 1e-12);
    EXPECT_NEAR(roots[1].real(), 2.0, 1e-12);
    // Only two roots exist here. findPolynomialRoots leaves such a slot alone, whereas
    // computeRoots writes 0, so the padding looks just like a root at the origin.
    EXPECT_EQ(roots[2], Complex(0, 0));
    EXPECT_EQ(c[0], 6.0);
    EXPECT_EQ(c[1], -5.0);
    EXPECT_EQ(computeRoots(c, 0), nullptr);
}

TEST(PolynomialRoots, SortKeepsEqualMagnitudesInOrder)
{
    std::vector<Complex> roots = {{0, 3}, {0, -3}, {1, 0}, {-3, 0}, {2, 0}};
    sortRootsByMagnitude(roots.data(), 5, true);
    const std::vector<Complex> ascending = {{1, 0}, {2, 0}, {0, 3}, {0, -3}, {-3, 0}};
    EXPECT_EQ(roots, ascending);
    // Three roots share magnitude 3 and keep their order in this direction too, so a descending
    // sort cannot simply be the ascending result reversed.
    sortRootsByMagnitude(roots.data(), 5, false);
    const std::vector<Complex> descending = {{0, 3}, {0, -3}, {-3, 0}, {2, 0}, {1, 0}};
    EXPECT_EQ(roots, descending);

    double magnitudes[5];
    computeRootMagnitudes(roots.data(), magnitudes, 5);
    EXPECT_EQ(magnitudes[0], 3.0);
    EXPECT_EQ(magnitudes[4], 1.0);
}

TEST(PolynomialRoots, ConjugateLookupIsExactAndTakesTheLastMatch)
{
    const std::vector<Complex> roots = {{-1, 2}, {-1, -2}, {5, 0}, {-1, -2}};
    // Slots 1 and 3 both hold the conjugate -1 - 2i, and the later one wins.
    EXPECT_EQ(findConjugateRoot(roots[0], roots.data(), 4), 3);
    EXPECT_EQ(findConjugateRoot(roots[1], roots.data(), 4), 0);
    EXPECT_EQ(findConjugateRoot(roots[2], roots.data(), 4), -1); // real root
    EXPECT_EQ(findConjugateRoot(Complex(-1.0000000001, 2), roots.data(), 4), -1);
}

TEST(PolynomialRoots, PolynomialFromRootsGivesTheSectionForms)
{
    double re[3], im[3];
    const Complex real[1] = {{-4, 0}};
    polynomialFromRoots(re, im, real, 1);
    EXPECT_EQ(re[0], 4.0);
    EXPECT_EQ(re[1], 1.0);

    const Complex pair[2] = {{-3, 4}, {-3, -4}};
    polynomialFromRoots(re, im, pair, 2);
    // (x + 3)^2 + 4^2 = x^2 + 6x + 25, stored from the constant term up.
    EXPECT_EQ(re[0], 25.0);
    EXPECT_EQ(re[1], 6.0);
    EXPECT_EQ(re[2], 1.0);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_EQ(im[1], 0.0);
}

TEST(UniformRandomSource, StaysWithinMinusOneAndOneAndIsReproducible)
{
    UniformRandomSource a(7), b(7);
    double sum = 0.0, lowest = 1.0, highest = -1.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double v = a.next();
        ASSERT_EQ(v, b.next());
        ASSERT_GE(v, -1.0);
        ASSERT_LE(v, 1.0);
        sum += v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The mean of 100000 uniform draws from this range spreads by about 0.0018, so 0.01 leaves
    // ample room. About 50 draws should fall beyond each of the two 0.999 limits.
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
    EXPECT_LT(lowest, -0.999);
    EXPECT_GT(highest, 0.999);
}

TEST(FixedOrderPolynomial, StartsAtZero)
{
    // Order 7 means eight coefficients, hence the inclusive loop bound.
    FixedOrderPolynomial<double, 7> p;
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(p[i], 0.0);
}
