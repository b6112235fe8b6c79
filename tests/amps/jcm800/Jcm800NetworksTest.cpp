#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "amps/jcm800/Jcm800Interstage12.h"
#include "amps/jcm800/Jcm800Interstage23.h"
#include "amps/jcm800/Jcm800LinearizedPowerAmp.h"
#include "amps/jcm800/Jcm800Tonestack.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "tests/amps/support/NetworkTestHelpers.h"
#include "tests/amps/support/ThreeKnobToneStack.h"
#include "tests/amps/support/ThreeKnobToneStackChecks.h"
#include "tests/amps/support/NodalNetwork.h"

using namespace PyrixLib;
using namespace PyrixTest;
using Complex = std::complex<double>;

namespace
{
const ThreeKnobToneStackValues kJcm800Stack{470e-12, 22e-9, 22e-9, 220000.0, 1e6, 22000.0, 33000.0};

// A triode as a linear load on its grid: 2.4 pF to the plate, mu/rp from
// plate to cathode with rp across, the plate load and the unbypassed cathode
// resistor to ground.
void addLinearisedTriodeLoad(NodalNetwork& n, const std::string& grid, double plateLoad, double cathodeResistor)
{
    n.capacitor(grid, "P", 2.4e-12);
    n.vccs("P", "K", grid, "K", 100.0 / 62500.0);
    n.resistor("P", "K", 62500.0);
    n.resistor("P", "0", plateLoad);
    n.resistor("K", "0", cathodeResistor);
}

// The "Gain" network: 22 nF, then 470 kOhm || 470 pF into the top of the
// 1 MOhm log-law pot whose upper part is bridged by 1 nF; the wiper is the
// grid of the second triode (100 k || 940 k plate load, 10 k cathode).
NodalNetwork gainNetwork(double t, double rs)
{
    NodalNetwork n;
    n.source("S");
    n.resistor("S", "I", rs);
    n.capacitor("I", "X", 22e-9);
    n.resistor("X", "T", 470000.0);
    n.capacitor("X", "T", 470e-12);
    n.resistor("T", "G", (1.0 - t) * 1e6);
    n.capacitor("T", "G", 1e-9);
    n.resistor("G", "0", t * 1e6);
    addLinearisedTriodeLoad(n, "G", parallelResistance(100000.0, 940000.0), 10000.0);
    return n;
}

// The coupling network into the third triode (100 k || 10 M plate load, 820
// ohm cathode).
NodalNetwork couplingNetwork(double r)
{
    NodalNetwork n;
    n.source("S");
    n.resistor("S", "I", r);
    n.capacitor("I", "X", 22e-9);
    n.resistor("X", "G", 470000.0);
    n.capacitor("X", "G", 470e-12);
    n.resistor("G", "0", 470000.0);
    addLinearisedTriodeLoad(n, "G", parallelResistance(100000.0, 10000000.0), 820.0);
    return n;
}
} // namespace

TEST(Jcm800Networks, GainNetworkMatchesItsCircuit)
{
    for (double rs : {38461.538461538461, 5000.0})
    {
        Jcm800Interstage12 filter(rs, 48000.0f);
        forEachControlSetting(1, [&](const std::vector<double>& x) {
            filter.setParameter(0, static_cast<float>(x[0]), true);
            const NodalNetwork oracle = gainNetwork(logLaw(x[0]), rs);
            EXPECT_TRUE(responsesAgree([&](double hz) { return oracle.response("G", hz); },
                                       [&](double hz) { return classResponse(filter, hz); }, audioBand(),
                                       kNetworkDbTolerance, kNetworkDegreeTolerance,
                                       "gain " + std::to_string(x[0]) + " Rs " + std::to_string(rs)));
        });
    }
}

TEST(Jcm800Networks, CouplingNetworkMatchesItsCircuit)
{
    for (double r : {91017.7, 40000.0, 1000.0})
    {
        const Jcm800Interstage23 filter(48000.0f, r);
        const NodalNetwork oracle = couplingNetwork(r);
        EXPECT_TRUE(responsesAgree([&](double hz) { return oracle.response("G", hz); },
                                   [&](double hz) { return classResponse(filter, hz); }, audioBand(),
                                   kNetworkDbTolerance, kNetworkDegreeTolerance, "R " + std::to_string(r)));
    }
}

TEST(Jcm800Networks, TonestackMatchesItsCircuit)
{
    expectThreeKnobToneStackMatchesItsCircuit<Jcm800Tonestack>(kJcm800Stack, logLaw);
}

// The netlist is the classic stack: driven ideally and left open it gives the
// published closed-form response.
TEST(Jcm800Networks, TonestackCircuitIsTheClassicStackOfYehAndSmith)
{
    expectThreeKnobToneStackIsYehAndSmith(kJcm800Stack, logLaw);
}

TEST(Jcm800Networks, TonestackScalingIsTheStatedOne)
{
    Jcm800Tonestack filter(48000.0f, 1000.0);
    forEachControlSetting(3, [&](const std::vector<double>& x) {
        for (int i = 0; i < 3; ++i)
            filter.setParameter(i, static_cast<float>(x[i]), true);
        const double b = logLaw(x[0]), m = linearLaw(x[1]), t = logLaw(x[2]);
        EXPECT_NEAR(filter.analogDenominator[0], 220000.0 * t + 1000000.0 * b + 1022000.0, 1e-6);
        EXPECT_NEAR(filter.analogNumerator[1], 103.4 * t + 22470.0 * b + 484.0 * m + 494.34, 1e-9);
        EXPECT_EQ(filter.analogNumerator[0], 0.0);
    });
}

TEST(Jcm800Networks, TonestackLevels)
{
    struct Case
    {
        float bass, mids, treble;
        double hz, db;
    };
    Jcm800Tonestack filter(48000.0f, 1000.0);
    for (const Case& c : {Case{0, 0, 1, 100.0, -12.7}, Case{0, 0, 1, 5000.0, -1.1}, Case{0.5f, 0.5f, 0.5f, 100.0, -3.3},
                          Case{0.5f, 0.5f, 0.5f, 1000.0, -10.0}, Case{0.5f, 0.5f, 0.5f, 5000.0, -8.9}})
    {
        filter.setParameter(0, c.bass, true);
        filter.setParameter(1, c.mids, true);
        filter.setParameter(2, c.treble, true);
        EXPECT_NEAR(classDb(filter, c.hz), c.db, 0.06) << c.bass << " " << c.mids << " " << c.treble << " @ " << c.hz;
    }
}

TEST(Jcm800Networks, GainNetworkLevels)
{
    struct Case
    {
        float gain;
        double hz, db;
    };
    Jcm800Interstage12 behindStage(38461.5, 48000.0f);
    Jcm800Interstage12 direct(5000.0, 48000.0f);
    for (const Case& c : {Case{0.0f, 1000.0, -39.0}, Case{0.5f, 1000.0, -11.0}, Case{1.0f, 1000.0, -2.0},
                          Case{0.0f, 10000.0, -22.7}, Case{0.5f, 10000.0, -2.7}, Case{1.0f, 10000.0, -0.8}})
    {
        behindStage.setParameter(0, c.gain, true);
        direct.setParameter(0, c.gain, true);
        EXPECT_NEAR(classDb(behindStage, c.hz), c.db, 0.06) << c.gain << " @ " << c.hz;
        EXPECT_EQ(behindStage.analogNumerator[0], 0.0);
        for (double hz : logFrequencies(40.0, 1000.0, 8))
            EXPECT_NEAR(classDb(direct, hz), classDb(behindStage, hz), 0.4) << c.gain << " @ " << hz;
    }
}

// The levels of the network with the third triode's 820 ohm cathode
// resistor: its Miller capacitance rolls the top octaves off (a form with an
// 820 kOhm cathode resistor, which hardly loads the grid, gives -4.2 dB at
// 1 kHz and -1.6 dB at 20 kHz instead).
TEST(Jcm800Networks, CouplingNetworkLevels)
{
    Jcm800Interstage23 filter(48000.0f, 91017.7);
    for (const auto& [hz, db] :
         std::vector<std::pair<double, double>>{{20.0, -7.37}, {100.0, -6.84}, {1000.0, -4.67}, {20000.0, -5.15}})
        EXPECT_NEAR(classDb(filter, hz), db, 0.01) << hz;
    EXPECT_EQ(filter.analogNumerator[0], 0.0);
    EXPECT_EQ(filter.sourceResistance, 91017.7);
}

TEST(Jcm800Networks, PowerAmpLevels)
{
    Jcm800LinearizedPowerAmp filter(48000.0f);
    struct Case
    {
        float volume;
        double db;
    };
    filter.setParameter(1, 0.0f, true);
    for (const Case& c : {Case{0.0f, -19.5}, Case{0.5f, 9.8}, Case{1.0f, 26.5}})
    {
        filter.setParameter(0, c.volume, true);
        EXPECT_NEAR(classDb(filter, 1000.0), c.db, 0.06) << c.volume;
    }
    // "Presence" lifts 1 to 5 kHz by about 2 to 2.5 dB at "Volume" 0.5 and 1.
    for (float volume : {0.5f, 1.0f})
    {
        Jcm800LinearizedPowerAmp flat(48000.0f), lifted(48000.0f);
        flat.setParameter(0, volume, true);
        flat.setParameter(1, 0.0f, true);
        lifted.setParameter(0, volume, true);
        lifted.setParameter(1, 1.0f, true);
        for (double hz : logFrequencies(1000.0, 5000.0, 6))
        {
            const double lift = classDb(lifted, hz) - classDb(flat, hz);
            EXPECT_GT(lift, 1.8) << volume << " @ " << hz;
            EXPECT_LT(lift, 2.7) << volume << " @ " << hz;
        }
    }
}

// The power-amp network passes DC, inverted, in proportion to the volume
// pot's lower part; NaN controls take the top of their travel.
TEST(Jcm800Networks, PowerAmpPassesDcInvertedAndTakesNaNAsTop)
{
    Jcm800LinearizedPowerAmp filter(48000.0f);
    for (float volume : {0.0f, 0.5f, 1.0f})
    {
        filter.setParameter(0, volume, true);
        EXPECT_NE(filter.analogNumerator[0], 0.0);
        EXPECT_LT(filter.analogNumerator[0] / filter.analogDenominator[0], 0.0);
    }
    Jcm800LinearizedPowerAmp top(48000.0f), nan(48000.0f);
    top.setParameter(0, 1.0f, true);
    top.setParameter(1, 1.0f, true);
    nan.setParameter(0, std::nanf(""), true);
    nan.setParameter(1, std::nanf(""), true);
    for (int i = 0; i <= 4; ++i)
    {
        EXPECT_EQ(nan.analogDenominator[i], top.analogDenominator[i]);
        EXPECT_EQ(nan.analogNumerator[i], top.analogNumerator[i]);
    }
}
