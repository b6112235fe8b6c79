/*
 * Checks the coefficients of the two linear networks of the Super Reverb, the tone stack and the
 * power amp with presence. Each helper builds a filter for given control positions and source
 * resistance, and the tests then read its analog coefficients or its response. The tone stack is
 * held against an independent component list solved node by node, a table of levels and closed
 * forms of two coefficients; the power amp against fixed levels and its own digital version.
 * Out-of-range and NaN positions are covered for the tone stack.
 */
#include "amps/superreverb/SuperReverbLinearizedPowerAmpWithPresence.h"
#include "amps/superreverb/SuperReverbTonestackNormal.h"
#include "tests/amps/support/NetworkTestHelpers.h"
#include "tests/amps/support/NodalNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <vector>

using namespace PyrixLib;
using PyrixTest::classDb;
using PyrixTest::classResponse;
using PyrixTest::linearLaw;
using PyrixTest::logLaw;
using PyrixTest::toDb;

namespace
{
// Output resistance of the first triode stage: 100 kΩ plate load with the
// 62.5 kΩ plate resistance.
constexpr double kStageOutputResistance = 100000.0 * 62500.0 / 162500.0;
// The resistance above, 38461.538... ohms, rounded to one decimal. The tests with fixed dB values
// use this figure, the others mainly the exact one.
constexpr double kTableSourceResistance = 38461.5;

// Bass, mids, treble, gain, bright switch.
struct ToneSetting
{
    // The order is significant: it equals the filter's parameter numbers 0 to 4, and the grid
    // tests fill the struct from c[0] to c[4].
    double bass, mids, treble, gain, bright;
};

std::unique_ptr<SuperReverbTonestackNormal> makeTonestack(const ToneSetting& c, double rs)
{
    auto f = std::make_unique<SuperReverbTonestackNormal>(48000.0f, rs);
    // The tests read the coefficients right after these calls without running a sample, so each
    // call has to leave the new position in force when it returns.
    const double values[5] = {c.bass, c.mids, c.treble, c.gain, c.bright};
    for (int i = 0; i < 5; ++i)
        f->setParameter(i, static_cast<float>(values[i]), true);
    return f;
}

// The tone stack as a component list: source S behind Rs, the stack, the
// volume pot with its bright capacitor, and the second triode as a linear
// load whose cathode C is a node of its own.
PyrixTest::NodalNetwork tonestackNetwork(const ToneSetting& c, double rs)
{
    // Bass and gain follow the logarithmic law, mids and treble the linear one. The filter must
    // apply the same laws inside, since it is given the raw positions.
    const double b = logLaw(c.bass);
    const double m = linearLaw(c.mids);
    const double t = linearLaw(c.treble);
    const double g = logLaw(c.gain);
    const double k = SuperReverbTonestackNormal::brightFactor(static_cast<float>(c.bright));
    PyrixTest::NodalNetwork net;
    net.source("S");
    net.resistor("S", "I", rs);
    net.capacitor("I", "A", 250e-12);
    // The treble pot is split at its wiper W: t = 0.5 puts 125 kΩ on each side, and a larger t
    // moves W towards the 250 pF capacitor at A.
    net.resistor("A", "W", (1.0 - t) * 250e3);
    net.resistor("W", "L", t * 250e3);
    net.resistor("I", "K", 100e3);
    net.capacitor("K", "L", 0.1e-6);
    net.capacitor("K", "J", 22e-9);
    // Bass and mids are variable resistors rather than dividers, so each is a single element: bass
    // between L and J, mids from J to ground.
    net.resistor("L", "J", b * 250e3);
    net.resistor("J", "0", m * 10e3);
    net.resistor("W", "V", (1.0 - g) * 1e6);
    net.resistor("V", "0", g * 1e6);
    // The switch only scales this capacitor and never removes it: k = 0.005 leaves 0.6 pF when
    // off, k = 0.995 gives 119.4 pF when on.
    net.capacitor("W", "V", k * 120e-12);
    // The response is taken at the grid V, so the second triode acts on it only through this
    // grid-to-plate capacitance, whose loading is multiplied by the stage's gain. Without the
    // triode model below, the load at high frequencies would be too small.
    net.capacitor("V", "P", 2.4e-12);
    // The triode has an amplification factor of 100 and a plate resistance of 62.5 kΩ, hence a
    // transconductance of 1.6 mA/V, driven by the voltage from grid to cathode.
    net.vccs("P", "C", "V", "C", 100.0 / 62.5e3);
    net.resistor("P", "C", 62.5e3);
    // The 100 kΩ plate load in parallel with 440 kΩ, about 81.5 kΩ.
    net.resistor("P", "0", 100e3 * 440e3 / 540e3);
    net.resistor("C", "0", 820.0);
    net.capacitor("C", "0", 25e-6);
    return net;
}

std::string describe(const std::vector<double>& c, double rs)
{
    std::ostringstream s;
    s << "controls";
    for (double v : c)
        s << ' ' << v;
    s << ", Rs " << rs;
    return s.str();
}
} // namespace

TEST(SuperReverbNetworks, TonestackAgreesWithTheNodalOracleOverTheControlGrid)
{
    const auto freqs = PyrixTest::logFrequencies(20.0, 20000.0, 31);
    // A second, much lower source resistance shows that the terms in Rs are right in general and
    // not just at the value used by the amp.
    for (double rs : {kStageOutputResistance, 1000.0})
    {
        PyrixTest::forEachControlSetting(5, [&](const std::vector<double>& c) {
            const ToneSetting setting{c[0], c[1], c[2], c[3], c[4]};
            const auto filter = makeTonestack(setting, rs);
            const auto net = tonestackNetwork(setting, rs);
            // ASSERT returns from the lambda only, so a mismatch ends this setting and the
            // remaining ones are still tried.
            ASSERT_TRUE(PyrixTest::responsesAgree([&](double hz) { return net.response("V", hz); },
                                                  [&](double hz) { return classResponse(*filter, hz); }, freqs, 0.001,
                                                  0.01, describe(c, rs)));
        });
    }
}

TEST(SuperReverbNetworks, TonestackReproducesTheReferenceTable)
{
    struct Row
    {
        ToneSetting setting;
        double db[4];
    };
    const Row rows[] = {
        {{0.5, 0.5, 0.5, 0.5, 0.0}, {-31.50, -35.55, -28.11, -29.81}},
        {{0.5, 0.5, 0.5, 0.5, 1.0}, {-31.49, -34.36, -20.39, -18.38}},
        {{0.5, 0.5, 0.5, 1.0, 0.0}, {-15.29, -19.49, -11.76, -11.99}},
        {{0.5, 0.5, 0.5, 1.0, 1.0}, {-15.29, -19.49, -11.76, -12.00}},
        {{0.5, 0.5, 0.5, 0.0, 1.0}, {-61.25, -63.51, -45.81, -40.06}},
        {{1.0, 0.0, 0.0, 0.5, 0.0}, {-24.60, -41.70, -55.27, -62.59}},
        {{0.0, 0.0, 1.0, 0.5, 0.0}, {-48.54, -29.74, -22.74, -24.28}},
    };
    // The columns of the table in order. The first two rows show the bright capacitor at half
    // gain: 0.01 dB at 100 Hz, but 11.43 dB at 10 kHz (-29.81 to -18.38).
    const double freqs[4] = {100.0, 1000.0, 5000.0, 10000.0};
    for (const Row& row : rows)
    {
        const auto filter = makeTonestack(row.setting, kTableSourceResistance);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(toDb(classResponse(*filter, freqs[i])), row.db[i], 0.01)
                << row.setting.bass << ' ' << row.setting.mids << ' ' << row.setting.treble << ' ' << row.setting.gain
                << ' ' << row.setting.bright << " at " << freqs[i] << " Hz";
    }
}

// The lowest and highest coefficients have published closed forms (in another
// scaling): the ratios b1/a0 and b6/a0 must match them.
TEST(SuperReverbNetworks, TonestackLowestAndHighestCoefficientsMatchTheirClosedForms)
{
    PyrixTest::forEachControlSetting(5, [&](const std::vector<double>& c) {
        const ToneSetting s{c[0], c[1], c[2], c[3], c[4]};
        const auto f = makeTonestack(s, kStageOutputResistance);
        const double B = logLaw(s.bass), M = linearLaw(s.mids), T = linearLaw(s.treble), G = logLaw(s.gain);
        const double k = SuperReverbTonestackNormal::brightFactor(static_cast<float>(s.bright));
        const double a0 = 56700370370.37036 * T + 2268014814.814815 * M + 56700370370.37036 * B + 226801481481.4814;
        const double b1 = G * (14175092.59259259 * T + 277264811.1111111 * M + 5684212129.62963 * B);
        // The highest term exists only through the bright capacitor and the two parts of the
        // volume pot, hence the factors k, G and 1 - G.
        const double b6 = k * G * (1.0 - G) * B * (1.0335416666666667e-10 * T + 1.4469583333333333e-11 * M);
        // Both sets of coefficients may differ by one common factor. It is taken from a0, so
        // dividing by it makes b1 and b6 directly comparable.
        const double scale = f->analogDenominator[0] / a0;
        EXPECT_EQ(f->analogNumerator[0], 0.0) << describe(c, kStageOutputResistance);
        EXPECT_NEAR(f->analogNumerator[1] / scale, b1, 1e-12 * std::fabs(b1)) << describe(c, kStageOutputResistance);
        EXPECT_NEAR(f->analogNumerator[6] / scale, b6, 1e-11 * std::fabs(b6)) << describe(c, kStageOutputResistance);
    });
}

TEST(SuperReverbNetworks, BrightSwitchDecodesToTwoCapacitances)
{
    struct Case
    {
        float x;
        float k;
    };
    // The step lies between 0.49 and 0.5, with nothing in between the two factors. NaN lands on
    // the upper side, as it does when "off" is chosen by x < 0.5, which is false for NaN.
    const Case cases[] = {{0.0f, 0.005f},  {0.25f, 0.005f}, {0.49f, 0.005f}, {0.5f, 0.995f},
                          {0.75f, 0.995f}, {1.0f, 0.995f},  {-1.0f, 0.005f}, {std::nanf(""), 0.995f}};
    for (const Case& c : cases)
        EXPECT_EQ(SuperReverbTonestackNormal::brightFactor(c.x), c.k) << c.x;

    const auto off0 = makeTonestack({0.5, 0.5, 0.5, 0.5, 0.0}, kStageOutputResistance);
    const auto off49 = makeTonestack({0.5, 0.5, 0.5, 0.5, 0.49}, kStageOutputResistance);
    const auto on50 = makeTonestack({0.5, 0.5, 0.5, 0.5, 0.5}, kStageOutputResistance);
    const auto on1 = makeTonestack({0.5, 0.5, 0.5, 0.5, 1.0}, kStageOutputResistance);
    // Exact equality over all seven coefficients shows that the position matters only through the
    // switch. For the lift asked for below, the table above gives 7.72 dB at 5 kHz (-28.11 to
    // -20.39).
    for (int i = 0; i <= 6; ++i)
    {
        EXPECT_EQ(off0->analogNumerator[i], off49->analogNumerator[i]);
        EXPECT_EQ(off0->analogDenominator[i], off49->analogDenominator[i]);
        EXPECT_EQ(on50->analogNumerator[i], on1->analogNumerator[i]);
        EXPECT_EQ(on50->analogDenominator[i], on1->analogDenominator[i]);
    }
    // The capacitor lifts the treble at half gain...
    EXPECT_GT(toDb(classResponse(*on50, 5000.0)) - toDb(classResponse(*off0, 5000.0)), 7.0);
    // ...and at full gain it bridges only the 5 kΩ left of the pot's upper part
    // (through 10 kHz; above, the 2.4 pF grid load makes it grow to 0.02 dB).
    const auto fullOff = makeTonestack({0.5, 0.5, 0.5, 1.0, 0.0}, kStageOutputResistance);
    const auto fullOn = makeTonestack({0.5, 0.5, 0.5, 1.0, 1.0}, kStageOutputResistance);
    for (double hz : PyrixTest::logFrequencies(20.0, 10000.0, 28))
        EXPECT_LE(std::fabs(toDb(classResponse(*fullOn, hz)) - toDb(classResponse(*fullOff, hz))), 0.01) << hz;
}

TEST(SuperReverbNetworks, TonestackPassesNoDirectCurrentAndClampsItsControls)
{
    PyrixTest::forEachControlSetting(
        5,
        [&](const std::vector<double>& c) {
            const auto f = makeTonestack({c[0], c[1], c[2], c[3], c[4]}, kStageOutputResistance);
            EXPECT_EQ(f->analogNumerator[0], 0.0);
            for (int i = 0; i <= 6; ++i)
                ASSERT_TRUE(std::isfinite(f->analogNumerator[i]) && std::isfinite(f->analogDenominator[i]));
        },
        {-1.0, 0.0, 0.5, 1.0, 2.0});
    // A NaN position takes the top of its law.
    const auto nan = makeTonestack({NAN, NAN, NAN, NAN, NAN}, kStageOutputResistance);
    const auto top = makeTonestack({1.0, 1.0, 1.0, 1.0, 1.0}, kStageOutputResistance);
    for (int i = 0; i <= 6; ++i)
    {
        EXPECT_EQ(nan->analogNumerator[i], top->analogNumerator[i]);
        EXPECT_EQ(nan->analogDenominator[i], top->analogDenominator[i]);
    }
}

namespace
{
std::unique_ptr<SuperReverbLinearizedPowerAmpWithPresence> makePowerAmp(double volume, double presence, double rs)
{
    auto f = std::make_unique<SuperReverbLinearizedPowerAmpWithPresence>(48000.0f, rs);
    // Volume is parameter 0 and presence parameter 1, the same positions the amp's controls 8 and
    // 7 are routed to.
    f->setParameter(0, static_cast<float>(volume), true);
    f->setParameter(1, static_cast<float>(presence), true);
    return f;
}

} // namespace

TEST(SuperReverbNetworks, PowerAmpVolumeAndPresenceEdgeCases)
{
    // "Volume" 0, 0.5, 1 with "Presence" 0 at 1 kHz.
    EXPECT_NEAR(classDb(*makePowerAmp(0.0, 0.0, kTableSourceResistance), 1000.0), -30.21, 0.01);
    EXPECT_NEAR(classDb(*makePowerAmp(0.5, 0.0, kTableSourceResistance), 1000.0), -0.49, 0.01);
    EXPECT_NEAR(classDb(*makePowerAmp(1.0, 0.0, kTableSourceResistance), 1000.0), 15.72, 0.01);

    // "Presence" 1 at "Volume" 0.5: +7.7 dB at 3 kHz and +9.2 dB at 10 kHz
    // against about -0.5 dB without it.
    const auto flat = makePowerAmp(0.5, 0.0, kTableSourceResistance);
    const auto lifted = makePowerAmp(0.5, 1.0, kTableSourceResistance);
    EXPECT_NEAR(classDb(*flat, 3000.0), -0.49, 0.01);
    EXPECT_NEAR(classDb(*flat, 10000.0), -0.49, 0.01);
    EXPECT_NEAR(classDb(*lifted, 3000.0), 7.72, 0.01);
    EXPECT_NEAR(classDb(*lifted, 10000.0), 9.19, 0.01);
    for (double hz : {3000.0, 5000.0, 10000.0})
    {
        // The levels above give 7.72 + 0.49 = 8.21 dB at 3 kHz and 9.19 + 0.49 = 9.68 dB at 10
        // kHz; 5 kHz is held only by this range.
        const double lift = classDb(*lifted, hz) - classDb(*flat, hz);
        EXPECT_GE(lift, 8.0) << hz;
        EXPECT_LE(lift, 10.0) << hz;
    }
    // The network inverts: b1 > 0 over a negative a0.
    EXPECT_EQ(flat->analogNumerator[0], 0.0);
    EXPECT_GT(flat->analogNumerator[1], 0.0);
    EXPECT_LT(flat->analogDenominator[0], 0.0);
}

TEST(SuperReverbNetworks, PowerAmpDigitalResponseFollowsTheAnalogOne)
{
    // The bilinear transform at 192 kHz keeps the audio band within 0.05 dB.
    const auto f = makePowerAmp(0.7, 0.3, kStageOutputResistance);
    f->setSampleRate(192000.0f);
    for (double hz : {50.0, 500.0, 2000.0, 8000.0})
    {
        // This is the inverse of z on the unit circle, a delay of one sample, so coefficient i
        // belongs to a delay of i samples. The loop evaluates both polynomials by Horner's rule
        // from the fourth order down.
        const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * hz / 192000.0);
        std::complex<double> num = 0.0, den = 0.0;
        for (int i = 4; i >= 0; --i)
        {
            num = num * z + f->digitalNumerator[i];
            den = den * z + f->digitalDenominator[i];
        }
        // The transform bends the frequency axis: at 8 kHz the digital filter shows the analog
        // response of about 8046 Hz, an error small enough for the 0.05 dB. At a lower rate the
        // same check would need a wider margin.
        EXPECT_NEAR(toDb(num / den), classDb(*f, hz), 0.05) << hz;
    }
}
