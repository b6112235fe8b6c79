/*
 * Checks a nodal circuit solver against closed-form transfer functions. The circuit tests build a
 * netlist from named nodes, with "0" as ground, and compare the solved response with the formula
 * over one shared list of frequencies, to within 1e-9 dB and 1e-7 degrees. The later tests cover
 * what the solver throws on unusable netlists, the frequency and control-grid helpers, and the
 * comparison function on which the circuit tests rely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>
#include <stdexcept>

#include "tests/amps/support/NodalNetwork.h"

using namespace PyrixTest;
using Complex = std::complex<double>;

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

Complex jw(double hz)
{
    return Complex(0.0, kTwoPi * hz);
}

const std::vector<double>& audioBand()
{
    static const std::vector<double> freqs = logFrequencies(10.0, 40000.0, 40);
    return freqs;
}
} // namespace

TEST(NodalNetwork, RcLowPassAndHighPass)
{
    const double r = 10e3, c = 22e-9;
    NodalNetwork low;
    low.source("in");
    low.resistor("in", "out", r);
    low.capacitor("out", "0", c);
    EXPECT_TRUE(responsesAgree([&](double hz) { return 1.0 / (1.0 + jw(hz) * r * c); },
                               [&](double hz) { return low.response("out", hz); }, audioBand(), 1e-9, 1e-7,
                               "low-pass"));

    NodalNetwork high;
    high.source("in");
    high.capacitor("in", "out", c);
    high.resistor("out", "0", r);
    EXPECT_TRUE(responsesAgree([&](double hz) { return jw(hz) * r * c / (1.0 + jw(hz) * r * c); },
                               [&](double hz) { return high.response("out", hz); }, audioBand(), 1e-9, 1e-7,
                               "high-pass"));
    // The corner: -3 dB and -45 degrees.
    const double corner = 1.0 / (kTwoPi * r * c);
    // At the corner, about 723 Hz, wRC is 1 and H = 1 / (1 + j): the magnitude is 1 / sqrt(2) and
    // the real and imaginary parts are equal in size.
    EXPECT_NEAR(toDb(low.response("out", corner)), -3.0103, 1e-4);
    EXPECT_NEAR(phaseDegrees(low.response("out", corner)), -45.0, 1e-9);
}

TEST(NodalNetwork, TwoStageLadderMatchesItsPolynomial)
{
    const double r1 = 10e3, c1 = 10e-9, r2 = 47e3, c2 = 1e-9;
    NodalNetwork ladder;
    ladder.source("in");
    ladder.resistor("in", "a", r1);
    ladder.capacitor("a", "0", c1);
    ladder.resistor("a", "out", r2);
    ladder.capacitor("out", "0", c2);
    // Coefficients run in ascending powers of s. The r1 * c2 term is the second stage loading the
    // first; two isolated low-passes would lack it. The s term is 1e-4 + 4.7e-5 + 1e-5 = 1.57e-4.
    const double den[] = {1.0, r1 * c1 + r2 * c2 + r1 * c2, r1 * r2 * c1 * c2};
    const double num[] = {1.0};
    EXPECT_TRUE(responsesAgree([&](double hz) { return analogResponse(den, 3, num, 1, hz); },
                               [&](double hz) { return ladder.response("out", hz); }, audioBand(), 1e-9, 1e-7));
}

TEST(NodalNetwork, BridgedTNotch)
{
    // Bridged-T: two equal capacitors in series from in to out, R1 from
    // their junction to ground, R2 bridging in and out.
    // H(s) = (1 + 2 s R1 C + s^2 R1 R2 C^2) / (1 + s (2 R1 C + R2 C) + s^2 R1 R2 C^2).
    const double r1 = 4.7e3, r2 = 470e3, c = 10e-9;
    NodalNetwork t;
    t.source("in");
    t.capacitor("in", "m", c);
    t.capacitor("m", "out", c);
    t.resistor("m", "0", r1);
    t.resistor("in", "out", r2);
    const double den[] = {1.0, 2.0 * r1 * c + r2 * c, r1 * r2 * c * c};
    const double num[] = {1.0, 2.0 * r1 * c, r1 * r2 * c * c};
    EXPECT_TRUE(responsesAgree([&](double hz) { return analogResponse(den, 3, num, 3, hz); },
                               [&](double hz) { return t.response("out", hz); }, audioBand(), 1e-9, 1e-7));
    // The notch sits at 1 / (2 pi C sqrt(R1 R2)).
    const double notch = 1.0 / (kTwoPi * c * std::sqrt(r1 * r2));
    // At the notch, about 339 Hz, the constant and s^2 terms cancel and leave 2 R1 C / (2 R1 C +
    // R2 C) = 0.0196, about -34 dB; two octaves lower the response is near -9 dB.
    EXPECT_LT(toDb(t.response("out", notch)), toDb(t.response("out", notch / 4.0)) - 10.0);
}

TEST(NodalNetwork, DegeneratedGainStageIntoCoupledLoad)
{
    // Triode as a transconductance with an unbypassed cathode resistor; the
    // plate drives a load through a coupling capacitor.
    const double gm = 1.6e-3, rk = 1.5e3, rl = 100e3, cc = 22e-9, rload = 1e6;
    NodalNetwork stage;
    stage.source("grid");
    // A current gm * (grid - k) flows from plate to k, so a rising grid pulls the plate down;
    // swapping either node pair would lose the minus sign in the formula below.
    stage.vccs("plate", "k", "grid", "k", gm);
    stage.resistor("k", "0", rk);
    stage.resistor("plate", "0", rl);
    stage.capacitor("plate", "out", cc);
    stage.resistor("out", "0", rload);
    const double g = gm / (1.0 + gm * rk);
    EXPECT_TRUE(
        responsesAgree([&](double hz) { return -g * rl * jw(hz) * cc * rload / (1.0 + jw(hz) * cc * (rl + rload)); },
                       [&](double hz) { return stage.response("out", hz); }, audioBand(), 1e-9, 1e-7));
    // Differential plate-to-cathode output, and the source node itself.
    // The plate load is RL parallel to the coupled load; the cathode carries
    // the same current.
    const Complex coupled = rload + 1.0 / (jw(1000.0) * cc);
    const Complex plateLoad = rl * coupled / (rl + coupled);
    // The plate sits at -g * plateLoad and the cathode at +g * rk, so the difference is -g times
    // their sum.
    EXPECT_NEAR(std::abs(stage.response("plate", "k", 1000.0) - (-g * (plateLoad + rk))), 0.0, 1e-9);
    EXPECT_EQ(stage.response("grid", 1000.0), Complex(1.0, 0.0));
    EXPECT_EQ(stage.response("0", 1000.0), Complex(0.0, 0.0));
}

TEST(NodalNetwork, BadNetworksAreReported)
{
    NodalNetwork noSource;
    noSource.resistor("a", "0", 1e3);
    EXPECT_THROW(noSource.response("a", 100.0), std::invalid_argument);

    NodalNetwork floating;
    floating.source("in");
    floating.resistor("in", "0", 1e3);
    // x and y are joined only to each other, so nothing fixes their potential against ground and
    // the equations have no unique solution.
    floating.capacitor("x", "y", 1e-9);
    EXPECT_THROW(floating.response("x", 100.0), std::runtime_error);
    EXPECT_THROW(floating.response("nowhere", 100.0), std::invalid_argument);
    EXPECT_THROW(floating.resistor("a", "b", 0.0), std::invalid_argument);
}

TEST(NodalNetwork, Helpers)
{
    const std::vector<double> f = logFrequencies(40.0, 5000.0, 12);
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f.front(), 40.0);
    EXPECT_EQ(f.back(), 5000.0);
    EXPECT_NEAR(f[1] / f[0], f[11] / f[10], 1e-12);

    std::set<std::vector<double>> seen;
    forEachControlSetting(2, [&](const std::vector<double>& v) { seen.insert(v); });
    // The set drops duplicates, so 25 means 25 distinct settings: five default levels for each of
    // two controls.
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_TRUE(seen.count({0.25, 1.0}));
    int calls = 0;
    // With no controls the callback still runs once, with an empty vector; a non-empty one adds
    // 100, so only a single empty call gives 1.
    forEachControlSetting(0, [&](const std::vector<double>& v) { calls += v.empty() ? 1 : 100; });
    EXPECT_EQ(calls, 1);
    seen.clear();
    forEachControlSetting(3, [&](const std::vector<double>& v) { seen.insert(v); }, {0.0, 1.0});
    EXPECT_EQ(seen.size(), 8u);
}

TEST(NodalNetwork, ResponsesAgreeComparesPhaseModulo360AndNamesTheFailure)
{
    const std::vector<double> freqs = {100.0, 1000.0};
    const auto near180 = [](double) { return std::polar(1.0, 179.0 * kTwoPi / 360.0); };
    const auto nearMinus180 = [](double) { return std::polar(1.0, -179.0 * kTwoPi / 360.0); };
    // 179 and -179 degrees are 358 apart as plain numbers but 2 apart around the circle: inside
    // 2.5, outside 1.5.
    EXPECT_TRUE(responsesAgree(near180, nearMinus180, freqs, 0.01, 2.5));
    EXPECT_FALSE(responsesAgree(near180, nearMinus180, freqs, 0.01, 1.5));

    // Twice the amplitude is 6 dB, over the 0.5 dB limit, but only above 500 Hz, so 1000 Hz is the
    // point the message has to name.
    const auto louder = [](double hz) { return Complex(hz > 500.0 ? 2.0 : 1.0, 0.0); };
    const ::testing::AssertionResult result =
        responsesAgree([](double) { return Complex(1.0, 0.0); }, louder, freqs, 0.5, 1.0, "tone stack t=0.5");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1000 Hz"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("tone stack t=0.5"), std::string::npos) << result.message();
}
