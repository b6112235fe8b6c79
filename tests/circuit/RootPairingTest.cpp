/*
 * Checks how zeros are matched to poles and how the matched roots become first- and second-order
 * sections. A pairing function, by kind or in order, fills an array with the pole index for each
 * zero, and buildSectionPolynomials turns that array and the same root lists into numerators and
 * denominators. The table test compares pairing and degrees, then the product of the sections with
 * the product of the raw roots at a few points. The last test carries its pairing arrays from call
 * to call, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "circuit/filters/RootPairing.h"

using namespace PyrixLib;
using C = std::complex<double>;

namespace
{
// The comparisons with zero are exact, so an absent power must hold exactly 0.0. The polynomial s,
// {0, 1, 0}, has degree 1 although its constant term is zero.
int degreeOf(const SectionPolynomial& p)
{
    return p[2] != 0.0 ? 2 : (p[1] != 0.0 ? 1 : 0);
}

// Evaluates prod over sections of num/den at s, against the whole product
// of (s - zero) / (s - pole).
C sectionProduct(const SectionPolynomial* num, const SectionPolynomial* den, int count, C s)
{
    C result(1, 0);
    // Coefficients run from the constant term upwards and are evaluated by Horner's rule: {25, 6,
    // 1} is 25 + s * (6 + s), the polynomial with the roots -3 + 4i and -3 - 4i.
    for (int i = 0; i < count; ++i)
        result *= (num[i][0] + s * (num[i][1] + s * num[i][2])) / (den[i][0] + s * (den[i][1] + s * den[i][2]));
    return result;
}

// The gain is 1 and an empty list leaves the result untouched, so a case with only poles is
// compared with 1 / prod(s - pole).
C rootProduct(const std::vector<C>& zeros, const std::vector<C>& poles, C s)
{
    C result(1, 0);
    for (const C& z : zeros)
        result *= s - z;
    for (const C& p : poles)
        result /= s - p;
    return result;
}
} // namespace

TEST(RootPairing, PairingAndSectionTable)
{
    struct Case
    {
        const char* label;
        // 0 selects pairZerosByKind, any other value pairZerosInOrder.
        int mode;
        std::vector<C> zeros;
        std::vector<C> poles;
        // Entry k is the index in poles of the pole given to zero k; slots past the last zero hold
        // -1.
        std::vector<int> pairing;       // N = 4 entries
        std::vector<int> sectionOrders; // denominator degrees
        std::vector<int> numeratorDegrees;
    };
    const C pair(-3, 4);
    const C pairB(-50, 80);
    // With the zeros -3 +/- 4i, pairing in order takes the real poles 0 and 3 although a complex
    // pair lies between them: they form one second-order section and the complex pair another with
    // a constant numerator, so the degrees are {2, 2} under {2, 0}. By kind, the same layout of
    // poles gives the zeros the complex pair 1 and 2, and the real poles keep sections of their
    // own: {1, 2, 1}.
    const Case cases[] = {
        {"only poles", 1, {}, {{-1, 0}, pair, std::conj(pair), {-9, 0}}, {-1, -1, -1, -1}, {1, 2, 1}, {0, 0, 0}},
        {"complex zeros over real poles, then a real zero",
         1,
         {pair, std::conj(pair), {-7, 0}},
         {{-1, 0}, {-2, 0}, {-10, 0}},
         {0, 1, 2, -1},
         {2, 1},
         {2, 1}},
        {"real zero facing a complex pair waits for the last step",
         1,
         {{-7, 0}},
         {pair, std::conj(pair)},
         {0, -1, -1, -1},
         {2},
         {1}},
        {"zero at s = 0", 1, {{0, 0}}, {{-5, 0}}, {0, -1, -1, -1}, {1}, {1}},
        {"in order: complex zeros take the next real pole pair",
         1,
         {pair, std::conj(pair)},
         {{-1, 0}, pairB, std::conj(pairB), {-200, 0}},
         {0, 3, -1, -1},
         {2, 2},
         {2, 0}},
        {"in order: complex zeros with one real pole take a complex pair",
         1,
         {pair, std::conj(pair)},
         {{-1, 0}, pairB, std::conj(pairB)},
         {1, 2, -1, -1},
         {1, 2},
         {0, 2}},
        {"by kind: real zero with real pole",
         0,
         {{-2, 0}},
         {pair, std::conj(pair), {-8, 0}},
         {2, -1, -1, -1},
         {2, 1},
         {0, 1}},
        {"by kind: two real zeros share a complex pair",
         0,
         {{-2, 0}, {-20, 0}},
         {pair, std::conj(pair)},
         {0, 1, -1, -1},
         {2},
         {2}},
        {"by kind: complex zeros over two real poles",
         0,
         {pair, std::conj(pair)},
         {{-1, 0}, {-4, 0}},
         {0, 1, -1, -1},
         {2},
         {2}},
        {"by kind: complex zeros over a complex pair",
         0,
         {pair, std::conj(pair)},
         {{-1, 0}, pairB, std::conj(pairB), {-900, 0}},
         {1, 2, -1, -1},
         {1, 2, 1},
         {0, 2, 0}},
    };

    for (const Case& c : cases)
    {
        const int nz = static_cast<int>(c.zeros.size());
        const int np = static_cast<int>(c.poles.size());
        int pairing[4] = {-1, -1, -1, -1};
        int previous[4] = {-1, -1, -1, -1};
        if (c.mode == 0)
            pairZerosByKind(c.zeros.data(), nz, c.poles.data(), np, pairing, previous, 4);
        else
            pairZerosInOrder(c.zeros.data(), nz, c.poles.data(), np, pairing, previous, 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(pairing[k], c.pairing[k]) << c.label << " zero " << k;

        SectionPolynomial num[4], den[4];
        const int count = buildSectionPolynomials(num, den, c.zeros.data(), c.poles.data(), nz, np, pairing);
        // This has to stop the test, because the loop below indexes the expected degrees by
        // section and a larger count would read past their end.
        ASSERT_EQ(count, static_cast<int>(c.sectionOrders.size())) << c.label;
        for (int s = 0; s < count; ++s)
        {
            EXPECT_EQ(degreeOf(den[s]), c.sectionOrders[s]) << c.label << " section " << s;
            EXPECT_EQ(degreeOf(num[s]), c.numeratorDegrees[s]) << c.label << " section " << s;
            EXPECT_EQ(den[s][degreeOf(den[s])], 1.0) << c.label; // monic
        }
        // Every root ends up in exactly one section.
        for (C s : {C(0, 1), C(0, 30), C(-0.5, 7)})
        {
            // No test point is a root of any case, so nothing divides by zero and the relative
            // tolerance does not shrink to nothing.
            const C expected = rootProduct(c.zeros, c.poles, s);
            EXPECT_NEAR(std::abs(sectionProduct(num, den, count, s) - expected), 0.0, 1e-12 * std::abs(expected))
                << c.label;
        }
    }
}

TEST(RootPairing, ZeroAtOriginGivesNumeratorS)
{
    const C zero(0, 0), pole(-5, 0);
    int pairing[1] = {-1}, previous[1] = {-1};
    pairZerosInOrder(&zero, 1, &pole, 1, pairing, previous, 1);
    SectionPolynomial num[1], den[1];
    ASSERT_EQ(buildSectionPolynomials(num, den, &zero, &pole, 1, 1, pairing), 1);
    EXPECT_EQ(num[0][0], 0.0);
    EXPECT_EQ(num[0][1], 1.0);
    EXPECT_EQ(num[0][2], 0.0);
    EXPECT_EQ(den[0][0], 5.0);
}

TEST(RootPairing, PreviousPairingHoldsThePairingBefore)
{
    const std::vector<C> zeros = {{-2, 0}};
    const std::vector<C> polesA = {{-1, 0}, {-8, 0}};
    const std::vector<C> polesB = {C(-3, 4), C(-3, -4)};
    int pairing[2] = {-1, -1}, previous[2] = {-1, -1};

    pairZerosByKind(zeros.data(), 1, polesA.data(), 2, pairing, previous, 2);
    EXPECT_EQ(pairing[0], 0);
    EXPECT_EQ(previous[0], -1);

    pairZerosByKind(zeros.data(), 1, polesA.data(), 2, pairing, previous, 2);
    EXPECT_EQ(pairing[0], 0);
    EXPECT_EQ(previous[0], 0); // same pairing twice: no change to report

    // Against a complex pair the zero ends on pole 0 again (through the last
    // step): the pairing before, still 0, is kept.
    pairZerosInOrder(zeros.data(), 1, polesB.data(), 2, pairing, previous, 2);
    EXPECT_EQ(pairing[0], 0);
    EXPECT_EQ(pairing[1], -1);
    EXPECT_EQ(previous[0], 0);

    // Two zeros against the complex pair: zero 0 now takes pole 0 and zero 1
    // pole 1, the old pairing moves to previous.
    const std::vector<C> twoZeros = {{-2, 0}, {-6, 0}};
    pairZerosInOrder(twoZeros.data(), 2, polesB.data(), 2, pairing, previous, 2);
    EXPECT_EQ(pairing[0], 0);
    EXPECT_EQ(pairing[1], 1);
    EXPECT_EQ(previous[0], 0);
    EXPECT_EQ(previous[1], -1);
    // Back to one zero: slot 1 is reset to -1 rather than left stale, and its old pole index 1
    // shows up in previous.
    pairZerosInOrder(zeros.data(), 1, polesA.data(), 2, pairing, previous, 2);
    EXPECT_EQ(previous[0], 0);
    EXPECT_EQ(previous[1], 1);
    EXPECT_EQ(pairing[1], -1);
}
