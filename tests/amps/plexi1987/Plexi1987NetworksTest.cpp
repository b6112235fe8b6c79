// The Plexi's circuit-stage filters: the tone stack and both interstage
// networks against complex nodal analysis of their circuits, and every network
// against its reference responses and edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "amps/plexi1987/Plexi1987Interstage12Bright.h"
#include "amps/plexi1987/Plexi1987Interstage12Normal.h"
#include "amps/plexi1987/Plexi1987LinearizedPowerAmp.h"
#include "amps/plexi1987/Plexi1987Tonestack.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "tests/amps/support/NodalNetwork.h"

namespace
{
using PyrixLib::Plexi1987Interstage12Bright;
using PyrixLib::Plexi1987Interstage12Normal;
using PyrixLib::Plexi1987LinearizedPowerAmp;
using PyrixLib::Plexi1987Tonestack;
using PyrixTest::NodalNetwork;
using Complex = std::complex<double>;

constexpr float kRate = 48000.0f;
// The agreement required of magnitude, in dB, and of phase, in degrees, wherever a filter is
// compared with its nodal circuit.
constexpr double kDbTolerance = 0.001;
constexpr double kDegreeTolerance = 0.01;
// The first stage's plate load in parallel with the triode's plate resistance.
const double kInterstageSource = 100000.0 * 62500.0 / (100000.0 + 62500.0);
// The cathode follower's output impedance in the model.
constexpr double kFollowerImpedance = 1680.4;

std::vector<double> audioBand()
{
    return PyrixTest::logFrequencies(20.0, 20000.0, 31);
}

// Uses the library's own taper in single precision, so circuit and filter see the same rounded pot
// position. The nodal comparisons therefore test the network equations and not the taper curve.
// The result stays within 0.005 and 0.995, which keeps both parts of a pot above zero.
double taper(double x)
{
    return static_cast<double>(PyrixLib::potTaper(static_cast<float>(x), 5.5f, 0.005f, 0.995f));
}
// For the pots without a taper: 0.5 stays 0.5, while 0 becomes 0.005 and 1 becomes 0.995.
double linear(double x)
{
    return static_cast<double>(PyrixLib::clampToRange(static_cast<float>(x), 0.005f, 0.995f));
}

template <class F>
Complex filterResponse(const F& f, double hz)
{
    // An order of n needs n + 1 coefficients. Index 0 holds the constant term and higher indices
    // the higher powers of s.
    return PyrixTest::analogResponse(f.analogDenominator, F::kOrder + 1, f.analogNumerator, F::kOrder + 1, hz);
}

template <class F>
double filterDb(const F& f, double hz)
{
    return PyrixTest::toDb(filterResponse(f, hz));
}

// Goes into the failure messages, so that a failing point of the control grid can be identified.
std::string settingText(const std::vector<double>& c)
{
    std::ostringstream s;
    s << "controls";
    for (double v : c)
        s << ' ' << v;
    return s.str();
}

// ---- tone stack ------------------------------------------------------------

NodalNetwork tonestackCircuit(double bass, double mids, double treble, double volume, double rs)
{
    // Bass and volume follow the taper, mids and treble are linear. The filter must make the same
    // choice for each pot or the responses part.
    const double xB = taper(bass), xM = linear(mids), xT = linear(treble), xV = taper(volume);
    NodalNetwork n;
    n.source("src");
    n.resistor("src", "in", rs);
    n.capacitor("in", "T", 500e-12);
    n.resistor("in", "X", 33000.0);
    n.capacitor("X", "B", 22e-9);
    n.capacitor("X", "W", 22e-9);
    // The treble pot's wiper is node O. Its two parts always add up to 250 kOhm, so the control
    // moves the tap without changing the total.
    n.resistor("T", "O", 250000.0 * (1.0 - xT));
    n.resistor("O", "B", 250000.0 * xT);
    // The bass pot, used as a variable resistor, and the upper part of the mids pot are in series
    // with nothing connected between them, so one resistor stands for both. With mids at 0.5, 12.5
    // kOhm of the mids pot is counted here and 12.5 kOhm lies below W.
    n.resistor("B", "W", 1000000.0 * xB + 25000.0 * (1.0 - xM));
    n.resistor("W", "0", 25000.0 * xM);
    n.capacitor("O", "V", 22e-9);
    // The volume pot puts 1 MOhm on node V at every setting. The load on the network is therefore
    // constant, and volume only scales the output.
    n.resistor("V", "out", 1000000.0 * (1.0 - xV));
    n.resistor("out", "0", 1000000.0 * xV);
    return n;
}

Plexi1987Tonestack makeTonestack(const std::vector<double>& c, double rs)
{
    Plexi1987Tonestack f(kRate, rs);
    // The order is bass, mids, treble, volume, the same as the arguments of tonestackCircuit. No
    // samples are processed before the coefficients are read, so the setting has to take effect
    // within the call.
    for (int i = 0; i < 4; ++i)
        f.setParameter(i, static_cast<float>(c[i]), true);
    return f;
}

TEST(Plexi1987Networks, TonestackAgreesWithNodalAnalysisOverTheControlGrid)
{
    const auto freqs = audioBand();
    // The follower's own impedance, a nearly ideal source, and one high enough to load the network
    // heavily. The last two show that the source resistance is a real term in the equations and
    // not fitted to one value.
    for (double rs : {kFollowerImpedance, 1.0, 47000.0})
    {
        PyrixTest::forEachControlSetting(4, [&](const std::vector<double>& c) {
            const auto f = makeTonestack(c, rs);
            // Circuit and filter are built from the same settings and source resistance, so a
            // difference comes from the equations alone.
            const NodalNetwork n = tonestackCircuit(c[0], c[1], c[2], c[3], rs);
            EXPECT_TRUE(PyrixTest::responsesAgree([&](double hz) { return n.response("out", hz); },
                                                  [&](double hz) { return filterResponse(f, hz); }, freqs, kDbTolerance,
                                                  kDegreeTolerance, settingText(c) + " Rs " + std::to_string(rs)));
        });
    }
}

TEST(Plexi1987Networks, TonestackReferenceCoefficients)
{
    struct Case
    {
        double rs;
        double a[5];
        double b[5];
    };
    // The numerators of the two cases are identical: a resistance in series with the source
    // changes only the denominator.
    const Case cases[] = {
        {1700.0,
         {1.0, 0.0346363041, 1.588237837e-4, 1.15989456e-7, 1.157575426e-11},
         {0.0, 0.0, 1.476213116e-5, 6.011283991e-9, 1.044017967e-12}},
        {0.0,
         {1.0, 0.0345606541, 1.565032281e-4, 1.121934433e-7, 1.111461827e-11},
         {0.0, 0.0, 1.476213116e-5, 6.011283991e-9, 1.044017967e-12}},
    };
    for (const Case& c : cases)
    {
        const auto f = makeTonestack({0.5, 0.5, 0.5, 0.5}, c.rs);
        for (int k = 0; k <= 4; ++k)
        {
            // The tolerance is relative because the coefficients span eleven orders of magnitude.
            // Where the expected value is 0 the tolerance is 0 too, so the first two numerator
            // terms must be exactly zero.
            EXPECT_NEAR(f.analogDenominator[k], c.a[k], std::fabs(c.a[k]) * 1e-9) << "a" << k << " Rs " << c.rs;
            EXPECT_NEAR(f.analogNumerator[k], c.b[k], std::fabs(c.b[k]) * 1e-9) << "b" << k << " Rs " << c.rs;
        }
    }
}

TEST(Plexi1987Networks, TonestackVolumeScalesTheNumeratorOnly)
{
    const auto mid = makeTonestack({0.3, 0.6, 0.8, 0.5}, kFollowerImpedance);
    const auto low = makeTonestack({0.3, 0.6, 0.8, 0.1}, kFollowerImpedance);
    // The output is a plain divider on the volume pot, so each numerator term scales with the
    // tapered position.
    const double ratio = taper(0.1) / taper(0.5);
    for (int k = 0; k <= 4; ++k)
    {
        EXPECT_EQ(low.analogDenominator[k], mid.analogDenominator[k]) << k;
        EXPECT_NEAR(low.analogNumerator[k], mid.analogNumerator[k] * ratio, std::fabs(mid.analogNumerator[k]) * 1e-12)
            << k;
    }
    EXPECT_EQ(mid.analogDenominator[0], 1.0);
    // Every way from the input to node O crosses a capacitor, and the 22 nF after O adds another.
    // The numerator therefore starts at the square of s and has no constant or linear term.
    EXPECT_EQ(mid.analogNumerator[0], 0.0);
    EXPECT_EQ(mid.analogNumerator[1], 0.0);
}

TEST(Plexi1987Networks, TonestackEndsAndNaNReadAsTheClampedPositions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The settings in "given" must produce exactly the coefficients of those in "same". Zero and
    // 0.001 meet at the lower limit, values beyond the range read as the nearest end, and NaN
    // reads as the top of each pot.
    const struct
    {
        std::vector<double> given, same;
    } cases[] = {
        {{0, 0, 0, 0}, {0.001, 0.005, 0.005, 0.001}},
        {{0.5, 1, 1, 0.5}, {0.5, 0.995, 0.995, 0.5}},
        {{nan, nan, nan, nan}, {1.0, 1.0, 1.0, 1.0}},
        {{-3, 7, -1, -2}, {0.0, 1.0, 0.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        const auto a = makeTonestack(c.given, kFollowerImpedance);
        const auto b = makeTonestack(c.same, kFollowerImpedance);
        for (int k = 0; k <= 4; ++k)
        {
            EXPECT_EQ(a.analogDenominator[k], b.analogDenominator[k]) << settingText(c.given) << " a" << k;
            EXPECT_EQ(a.analogNumerator[k], b.analogNumerator[k]) << settingText(c.given) << " b" << k;
        }
    }
    // Volume at 0 still passes 0.5 % of the network's signal.
    const auto quiet = makeTonestack({0.5, 0.5, 0.5, 0.0}, kFollowerImpedance);
    // At volume 1 the pot passes 0.995 and not the full signal, so the expected distance is 20
    // log10(0.005 / 0.995), about -46 dB. The casts keep the single-precision limits that the
    // filter works with.
    const auto full = makeTonestack({0.5, 0.5, 0.5, 1.0}, kFollowerImpedance);
    EXPECT_NEAR(filterDb(quiet, 1000.0) - filterDb(full, 1000.0),
                20.0 * std::log10(static_cast<double>(0.005f) / static_cast<double>(0.995f)), 1e-9);
}

// ---- normal interstage -----------------------------------------------------

// First stage's plate (behind its output resistance) through the 22 nF
// coupling capacitor into the 1 MOhm pot; the wiper feeds the 470 kOhm mixing
// resistor to the second triode's grid. The bright channel hangs on the grid
// too: its 470 kOhm mixing resistor, bypassed by 500 pF, and 1 MOhm of its pot
// to ground. The second triode is its small-signal model with the 820 Ohm
// cathode resistor bypassed by 0.68 uF and the plate load 100 kOhm || 10 MOhm.
NodalNetwork normalInterstageCircuit(double gain, double rs)
{
    const double t = taper(gain);
    NodalNetwork n;
    n.source("src");
    n.resistor("src", "P", rs);
    n.capacitor("P", "top", 22e-9);
    // The pot's two parts add up to 1 MOhm at every gain, and t is the share below the wiper.
    n.resistor("top", "wiper", (1.0 - t) * 1e6);
    n.resistor("wiper", "0", t * 1e6);
    n.resistor("wiper", "grid", 470000.0);
    n.resistor("grid", "other", 470000.0);
    n.capacitor("grid", "other", 500e-12);
    n.resistor("other", "0", 1e6);
    // The grid-to-plate capacitance is driven by the triode's amplified output, which makes it
    // look much larger from the grid. That is why the second triode belongs in the circuit
    // although the response is read at its grid.
    n.capacitor("grid", "plate", 2.4e-12);
    // The transconductance is the amplification factor over the plate resistance: 100 / 62500 =
    // 1.6 mA/V. The current is controlled by the voltage from grid to cathode, so the cathode
    // network feeds back into the result.
    n.vccs("plate", "cathode", "grid", "cathode", 100.0 / 62500.0);
    n.resistor("plate", "cathode", 62500.0);
    n.resistor("plate", "0", PyrixLib::parallelResistance(100000.0, 10000000.0));
    n.resistor("cathode", "0", 820.0);
    n.capacitor("cathode", "0", 6.8e-7);
    return n;
}

TEST(Plexi1987Networks, NormalInterstageAgreesWithNodalAnalysisOverTheGainRange)
{
    const auto freqs = audioBand();
    // The stage's real output resistance of about 38.5 kOhm, with one value well below and one
    // well above it.
    for (double rs : {kInterstageSource, 10000.0, 100000.0})
    {
        PyrixTest::forEachControlSetting(1, [&](const std::vector<double>& c) {
            Plexi1987Interstage12Normal f(kRate, rs);
            f.setParameter(0, static_cast<float>(c[0]), true);
            const NodalNetwork n = normalInterstageCircuit(c[0], rs);
            // The response is taken at the second triode's grid, before that stage's own gain.
            EXPECT_TRUE(PyrixTest::responsesAgree([&](double hz) { return n.response("grid", hz); },
                                                  [&](double hz) { return filterResponse(f, hz); }, freqs, kDbTolerance,
                                                  kDegreeTolerance, settingText(c) + " Rs " + std::to_string(rs)));
        });
    }
}

// ---- bright interstage -----------------------------------------------------

// First stage's plate (behind its output resistance) through a 2.2 nF
// coupling capacitor into the 1 MOhm pot, whose upper part is bridged by a
// 5 nF bright capacitor. The second triode's grid sits on the wiper, loaded by
// the mixing network: 470 kOhm bypassed by 500 pF, then the other channel's
// 470 kOhm and 1 MOhm (1.47 MOhm) to ground. The triode is the same
// small-signal model as behind the normal network.
NodalNetwork brightInterstageCircuit(double gain, double rs)
{
    const double t = taper(gain);
    NodalNetwork n;
    n.source("src");
    n.resistor("src", "P", rs);
    n.capacitor("P", "top", 2.2e-9);
    n.resistor("top", "grid", (1.0 - t) * 1e6);
    // This capacitor bypasses the upper part of the pot, so high frequencies reach the grid even
    // at low gain. In the reference table below, gain 0 gives -58.4 dB at 20 Hz but -19.1 dB at 10
    // kHz.
    n.capacitor("top", "grid", 5e-9);
    n.resistor("grid", "0", t * 1e6);
    n.resistor("grid", "mix", 470000.0);
    n.capacitor("grid", "mix", 500e-12);
    // The other channel's 470 kOhm and 1 MOhm are in series with nothing between them and are
    // entered as one value.
    n.resistor("mix", "0", 1470000.0);
    n.capacitor("grid", "plate", 2.4e-12);
    n.vccs("plate", "cathode", "grid", "cathode", 100.0 / 62500.0);
    n.resistor("plate", "cathode", 62500.0);
    n.resistor("plate", "0", PyrixLib::parallelResistance(100000.0, 10000000.0));
    n.resistor("cathode", "0", 820.0);
    n.capacitor("cathode", "0", 6.8e-7);
    return n;
}

TEST(Plexi1987Networks, BrightInterstageAgreesWithNodalAnalysisOverTheGainRange)
{
    // The same three source resistances and tolerances as for the normal network, so the two
    // comparisons are equally strict.
    const auto freqs = audioBand();
    for (double rs : {kInterstageSource, 10000.0, 100000.0})
    {
        PyrixTest::forEachControlSetting(1, [&](const std::vector<double>& c) {
            Plexi1987Interstage12Bright f(kRate, rs);
            f.setParameter(0, static_cast<float>(c[0]), true);
            const NodalNetwork n = brightInterstageCircuit(c[0], rs);
            EXPECT_TRUE(PyrixTest::responsesAgree([&](double hz) { return n.response("grid", hz); },
                                                  [&](double hz) { return filterResponse(f, hz); }, freqs, kDbTolerance,
                                                  kDegreeTolerance, settingText(c) + " Rs " + std::to_string(rs)));
        });
    }
}

// ---- reference responses of the interstages --------------------------------

TEST(Plexi1987Networks, InterstageReferenceResponses)
{
    // Each row of the table lists its levels in dB at these frequencies, in this order.
    const double freqs[5] = {20.0, 100.0, 1000.0, 5000.0, 10000.0};
    const struct
    {
        bool bright;
        double gain;
        double db[5];
    } cases[] = {
        {false, 0.0, {-49.3, -48.8, -49.5, -54.8, -59.8}}, {false, 0.5, {-20.1, -19.6, -20.5, -26.8, -32.0}},
        {false, 1.0, {-4.0, -3.0, -3.8, -9.4, -14.4}},     {true, 0.0, {-58.4, -46.2, -27.1, -19.7, -19.1}},
        {true, 0.5, {-29.1, -17.3, -3.8, -2.7, -2.9}},     {true, 1.0, {-15.0, -3.9, -1.1, -1.3, -1.6}},
    };
    for (const auto& c : cases)
    {
        Plexi1987Interstage12Normal normal(kRate, kInterstageSource);
        Plexi1987Interstage12Bright bright(kRate, kInterstageSource);
        normal.setParameter(0, static_cast<float>(c.gain), true);
        bright.setParameter(0, static_cast<float>(c.gain), true);
        for (int i = 0; i < 5; ++i)
        {
            const double db = c.bright ? filterDb(bright, freqs[i]) : filterDb(normal, freqs[i]);
            // The table has one decimal, so 0.05 dB allows for its rounding and nothing more.
            EXPECT_NEAR(db, c.db[i], 0.05)
                << (c.bright ? "bright" : "normal") << " gain " << c.gain << " at " << freqs[i] << " Hz";
        }
    }
}

TEST(Plexi1987Networks, InterstagesBlockDcAndShareTheirConstantTerm)
{
    // Includes an ideal source and a very large resistance. The expected constant term has no part
    // in rs, because no direct current passes the coupling capacitor.
    for (double rs : {0.0, kInterstageSource, 1e6})
        for (double gain : {0.0, 0.3, 0.5, 1.0})
        {
            Plexi1987Interstage12Normal normal(kRate, rs);
            Plexi1987Interstage12Bright bright(kRate, rs);
            normal.setParameter(0, static_cast<float>(gain), true);
            bright.setParameter(0, static_cast<float>(gain), true);
            const double t = taper(gain);
            EXPECT_EQ(normal.analogNumerator[0], 0.0);
            EXPECT_EQ(bright.analogNumerator[0], 0.0);
            // The constant term is linear in the tapered gain: at gain 1, t is 0.995 and the term
            // is about 7.171e11. EXPECT_DOUBLE_EQ allows a few units in the last place, while the
            // comparison of the two networks below is exact.
            EXPECT_DOUBLE_EQ(normal.analogDenominator[0], 4.740000079208e11 + 2.443299009901e11 * t);
            EXPECT_EQ(normal.analogDenominator[0], bright.analogDenominator[0]);
        }
    // The pot's ends read as 0.005 and 0.995.
    Plexi1987Interstage12Bright atZero(kRate, kInterstageSource);
    atZero.setParameter(0, 0.0f, true);
    // The first numerator term is proportional to the pot position, so it reveals the clamped end
    // directly. The limit is widened from single precision because 0.005 as a double is a slightly
    // different number.
    EXPECT_EQ(atZero.analogNumerator[1], 1.042800017426e9 * static_cast<double>(0.005f));
    Plexi1987Interstage12Bright atOne(kRate, kInterstageSource);
    atOne.setParameter(0, 1.0f, true);
    EXPECT_EQ(atOne.analogNumerator[1], 1.042800017426e9 * static_cast<double>(0.995f));
}

TEST(Plexi1987Networks, InterstagePolesAndZerosAtMidGain)
{
    // Lowest pole and the zeros that set the bands, read from the response:
    // the normal network is flat through the mids, the bright one rises.
    Plexi1987Interstage12Normal normal(kRate, kInterstageSource);
    Plexi1987Interstage12Bright bright(kRate, kInterstageSource);
    EXPECT_NEAR(filterDb(normal, 100.0), -19.6, 0.05);
    EXPECT_NEAR(filterDb(bright, 1000.0), -3.8, 0.05);
    // In the table above the levels at 5 kHz are -2.7 and -26.8 dB, a distance of about 24 dB.
    EXPECT_GT(filterDb(bright, 5000.0) - filterDb(normal, 5000.0), 20.0);
}

// ---- power amp ---------------------------------------------------------------

Plexi1987LinearizedPowerAmp makePowerAmp(double presence, double rs = 50000.0)
{
    // The default of 50 kOhm is the source resistance that the model gives this network.
    Plexi1987LinearizedPowerAmp f(kRate, rs);
    f.setParameter(0, static_cast<float>(presence), true);
    return f;
}

TEST(Plexi1987Networks, PowerAmpReferenceResponses)
{
    const double freqs[5] = {100.0, 1000.0, 3000.0, 10000.0, 20000.0};
    // The settings are the two ends of the clamped range and the middle. The rows lie close
    // together at 100 Hz and spread above it, which is the effect of the presence control.
    const struct
    {
        double presence;
        double db[5];
    } cases[] = {
        {0.005, {23.74, 23.74, 23.71, 23.44, 22.65}},
        {0.5, {23.77, 24.83, 25.30, 25.03, 24.04}},
        {0.995, {23.94, 27.06, 27.61, 27.17, 25.81}},
    };
    for (const auto& c : cases)
    {
        const auto f = makePowerAmp(c.presence);
        // The levels are given to two decimals. The tolerance covers their rounding of 0.005 dB
        // with a small margin.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(filterDb(f, freqs[i]), c.db[i], 0.006) << "presence " << c.presence << " at " << freqs[i];
    }
}

TEST(Plexi1987Networks, PowerAmpDcGainAndEdgeCases)
{
    // Presence must not alter the gain at zero frequency: -15.382 is 23.74 dB for every setting.
    // The phase is compared by its magnitude, because near inversion it can be reported as either
    // +180 or -180 degrees.
    for (double x : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
        const auto f = makePowerAmp(x);
        EXPECT_NEAR(f.analogNumerator[0] / f.analogDenominator[0], -15.382, 5e-4) << x;
        // Inverting in the pass band.
        EXPECT_NEAR(std::fabs(PyrixTest::phaseDegrees(filterResponse(f, 20.0))), 180.0, 2.0) << x;
    }
    // Values outside the range must give exactly the coefficients of the nearest limit. NaN reads
    // as the upper one, as it does in the tone stack.
    const struct
    {
        double given, same;
    } ends[] = {
        {0.0, 0.005}, {1.0, 0.995}, {-2.0, 0.005}, {3.0, 0.995}, {std::numeric_limits<double>::quiet_NaN(), 0.995}};
    for (const auto& c : ends)
    {
        const auto a = makePowerAmp(c.given);
        const auto b = makePowerAmp(c.same);
        for (int k = 0; k <= 4; ++k)
        {
            EXPECT_EQ(a.analogDenominator[k], b.analogDenominator[k]) << c.given << " a" << k;
            EXPECT_EQ(a.analogNumerator[k], b.analogNumerator[k]) << c.given << " b" << k;
        }
    }
    // With no source resistance the top coefficients agree; at the lowest
    // presence the network still has four poles and four zeros.
    const auto unloaded = makePowerAmp(0.3, 0.0);
    // The ratio of the top coefficients is the gain that the analog response approaches at very
    // high frequency, so equal terms mean a gain of 1.
    EXPECT_DOUBLE_EQ(unloaded.analogNumerator[4], unloaded.analogDenominator[4]);
    const auto lowest = makePowerAmp(0.0);
    // Were either top term zero, the network would lose an order at this setting. The clamp at
    // 0.005 is the lowest position the filter gets to see.
    EXPECT_NE(lowest.analogNumerator[4], 0.0);
    EXPECT_NE(lowest.analogDenominator[4], 0.0);
}

TEST(Plexi1987Networks, PresenceLiftsTheTopAsAShelf)
{
    const auto low = makePowerAmp(0.005);
    const auto mid = makePowerAmp(0.5);
    const auto high = makePowerAmp(0.995);
    // The level must rise strictly with presence at each of these frequencies, so a control that
    // works backwards or stops acting partway fails.
    for (double hz : {1000.0, 3000.0, 10000.0})
    {
        EXPECT_GT(filterDb(mid, hz), filterDb(low, hz));
        EXPECT_GT(filterDb(high, hz), filterDb(mid, hz));
    }
    // At 20 Hz the two ends may differ by no more than 0.1 dB. Together with the checks above,
    // this tells a shelf from a change of overall gain.
    EXPECT_NEAR(filterDb(high, 20.0), filterDb(low, 20.0), 0.1);
}
} // namespace
