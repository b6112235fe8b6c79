/*
 * Checks polynomial products, the shared unit polynomial, the transfer function of a half-band
 * stage, and a recursive filter that gets its coefficients with each call. Coefficient arrays run
 * in ascending powers, so {1, 2} stands for 1 + 2x.
 */
#include "dsp/filters/Polynomial.h"
#include "dsp/filters/TDFII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <thread>
#include <vector>

using Pyrix::Polynomial;
using Pyrix::TDFII;

TEST(PolynomialTest, ProductMultipliesOut)
{
    const Polynomial<double> p({1.0, 2.0});
    const Polynomial<double> q({3.0, 1.0});
    const Polynomial<double> r = Polynomial<double>::multiply(p, q);
    EXPECT_EQ(r.getDegree(), 2);
    EXPECT_EQ(r, Polynomial<double>({3.0, 7.0, 2.0}));
    // the operands are unchanged
    EXPECT_EQ(p, Polynomial<double>({1.0, 2.0}));

    // The square term shows the summing: 3 * 0.5 + 7 * 0 + 2 * -1 = -0.5.
    const Polynomial<double> cubic = Polynomial<double>::multiply(r, Polynomial<double>({-1.0, 0.0, 0.5}));
    EXPECT_EQ(cubic, Polynomial<double>({-3.0, -7.0, -0.5, 3.5, 1.0}));
}

TEST(PolynomialTest, UnitIsOneSharedInstance)
{
    const Polynomial<double>* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes just its own slot of seen, and the joins come before the slots are read,
    // so the array needs no lock.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&seen, t] { seen[t] = &Polynomial<double>::unit(); });
    for (auto& t : threads)
        t.join();
    for (const auto* s : seen)
        EXPECT_EQ(s, &Polynomial<double>::unit());

    const Polynomial<double>& one = Polynomial<double>::unit();
    EXPECT_EQ(one.getDegree(), 0);
    EXPECT_EQ(one[0], 1.0);
    const Polynomial<double> p({0.5, -2.0, 4.0});
    EXPECT_EQ(Polynomial<double>::multiply(one, p), p);
    EXPECT_EQ(Polynomial<double>::multiply(p, one), p);
}

TEST(PolynomialTest, HalfBandStageIsAllPassSumWithTheRightSizes)
{
    const double p[] = {0.1};
    const double q[] = {0.6};
    double num[6] = {}, den[4] = {};
    Pyrix::halfBandStageTransferFunction(p, q, 1, num, den);

    // (0.1 + z^-2)(1 + 0.6 z^-2) + z^-1 (0.6 + z^-2)(1 + 0.1 z^-2)
    const double expectedNum[6] = {0.1, 0.6, 1.06, 1.06, 0.6, 0.1};
    // den leaves out the leading 1, so den[k] belongs to z^-(k+1): (1 + 0.6 z^-2)(1 + 0.1 z^-2) =
    // 1 + 0.7 z^-2 + 0.06 z^-4.
    const double expectedDen[4] = {0.0, 0.7, 0.0, 0.06};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(num[k], expectedNum[k], 1e-15) << k;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(den[k], expectedDen[k], 1e-15) << k;

    // Both paths are all-passes: |H| is 2 at DC and 0 at Nyquist (half band).
    auto magnitude = [&](double w) {
        std::complex<double> n = 0.0, d = 1.0;
        const std::complex<double> z1 = std::polar(1.0, -w);
        std::complex<double> zk = 1.0;
        for (int k = 0; k < 6; ++k, zk *= z1)
            n += num[k] * zk;
        // The denominator's powers start at z^-1; its constant 1 is already in d.
        zk = z1;
        for (int k = 0; k < 4; ++k, zk *= z1)
            d += den[k] * zk;
        return std::abs(n / d);
    };
    // At DC the numerator sums to 3.52 and the denominator to 1.76, which gives 2.
    EXPECT_NEAR(magnitude(0.0), 2.0, 1e-12);
    EXPECT_NEAR(magnitude(3.141592653589793), 0.0, 1e-12);
}

TEST(TDFIITest, PassThroughAndResetRestoresTheInitialState)
{
    TDFII<double> identity(2);
    const double b[] = {1.0, 0.0, 0.0};
    const double a[] = {1.0, 0.0, 0.0};
    for (double x : {0.5, -1.0, 3.0})
        EXPECT_EQ(identity.process(x, b, a), x);

    // A one-pole low-pass y = x + 0.5 y[n-1] in second-order form.
    TDFII<double> filter(2);
    const double b2[] = {1.0, 0.0, 0.0};
    const double a2[] = {1.0, -0.5, 0.0};
    const double initial[] = {0.25, 0.0};
    filter.setInitialState(initial);
    filter.reset();
    // The initial state 0.25 adds to the first input, 1 + 0.25; the next output is half of that,
    // 0.625. reset() must bring back this state and not zero.
    EXPECT_EQ(filter.process(1.0, b2, a2), 1.25);
    EXPECT_EQ(filter.process(0.0, b2, a2), 0.625);
    filter.reset();
    EXPECT_EQ(filter.getState()[0], 0.25);
    EXPECT_EQ(filter.getState()[1], 0.0);
    EXPECT_EQ(filter.process(1.0, b2, a2), 1.25);
}
