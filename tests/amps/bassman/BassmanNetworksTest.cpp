/*
 * Compares the analog prototypes of the Bassman's filters with separate descriptions of their
 * circuits. The interstages and the tone stack are held to netlists, all four filters to fixed
 * decibel levels, and the tone stack also to its written-out coefficients. The last test measures
 * a digital impulse response and ties it back to the analog prototype, which is what gives the
 * other checks their meaning for the sound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "amps/bassman/BassmanInterstage12Bright.h"
#include "amps/bassman/BassmanInterstage12Normal.h"
#include "amps/bassman/BassmanLinearizedPowerAmp.h"
#include "amps/bassman/BassmanTonestack.h"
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
// Plate load and plate resistance in parallel: 100 k || 62.5 k = 38461.5 ohm, the source
// resistance that the level tests below pass as a literal.
constexpr double kFirstStageResistance = 100000.0 * 62500.0 / 162500.0;
// The grid node of the gain triode behind the volume network, loaded by the
// triode as a linear device: 2.4 pF to the plate, mu/rp from plate to
// cathode with rp across, 100 k || 10 M plate load, 820 ohm unbypassed cathode.
void addLinearisedTriodeLoad(NodalNetwork& n, const std::string& grid)
{
    // The plate moves against the grid, so this small capacitor loads the grid far more than its
    // value suggests. The stage's gain is about 100 * 99 k / (62.5 k + 99 k + 101 * 820) = 40.5,
    // which makes 2.4 pF look like 2.4 * 41.5, about 100 pF. That costs treble behind the 270 k
    // series resistor.
    n.capacitor(grid, "P", 2.4e-12);
    n.vccs("P", "K", grid, "K", 100.0 / 62500.0);
    n.resistor("P", "K", 62500.0);
    n.resistor("P", "0", parallelResistance(100000.0, 10000000.0));
    n.resistor("K", "0", 820.0);
}

// Here t is the wiper's position after the pot law, not the control value. It must stay strictly
// between 0 and 1, because either end would turn one half of the pot into a resistor of 0 ohm.
NodalNetwork volumeNetwork(double t, double rs, bool bright)
{
    NodalNetwork n;
    n.source("S");
    n.resistor("S", "I", rs);
    n.capacitor("I", "T", 22e-9);
    n.resistor("T", "W", (1.0 - t) * 1e6);
    n.resistor("W", "0", t * 1e6);
    if (bright)
        n.capacitor("T", "W", 100e-12);
    n.resistor("W", "G", 270000.0);
    n.resistor("G", "0", 270000.0 + 1e6);
    addLinearisedTriodeLoad(n, "G");
    return n;
}

const ThreeKnobToneStackValues kBassmanStack{250e-12, 22e-9, 22e-9, 250000.0, 1e6, 25000.0, 56000.0};

template <class F>
void expectVolumeNetworkMatchesOracle(bool bright)
{
    // Two source resistances show that the filter really uses its constructor argument; with one,
    // a constant built into the coefficients could pass.
    for (double rs : {kFirstStageResistance, 1000.0})
    {
        F filter(48000.0f, rs);
        forEachControlSetting(1, [&](const std::vector<double>& x) {
            filter.setParameter(0, static_cast<float>(x[0]), true);
            // The netlist has fixed values, so each setting needs a new one, while the filter is
            // reused and must recompute its coefficients. logLaw() rounds the control to float as
            // the call above does, so both sides start from the same number.
            const NodalNetwork oracle = volumeNetwork(logLaw(x[0]), rs, bright);
            EXPECT_TRUE(responsesAgree([&](double hz) { return oracle.response("G", hz); },
                                       [&](double hz) { return classResponse(filter, hz); }, audioBand(),
                                       kNetworkDbTolerance, kNetworkDegreeTolerance,
                                       "gain " + std::to_string(x[0]) + " Rs " + std::to_string(rs)));
        });
    }
}
} // namespace

TEST(BassmanNetworks, NormalInterstageMatchesItsCircuit)
{
    expectVolumeNetworkMatchesOracle<BassmanInterstage12Normal>(false);
}

TEST(BassmanNetworks, BrightInterstageMatchesItsCircuit)
{
    expectVolumeNetworkMatchesOracle<BassmanInterstage12Bright>(true);
}

TEST(BassmanNetworks, TonestackMatchesItsCircuit)
{
    expectThreeKnobToneStackMatchesItsCircuit<BassmanTonestack>(kBassmanStack, linearLaw);
}

// The netlist is the classic stack: driven ideally and left open it gives the
// published closed-form response.
TEST(BassmanNetworks, TonestackCircuitIsTheClassicStackOfYehAndSmith)
{
    expectThreeKnobToneStackIsYehAndSmith(kBassmanStack, linearLaw);
}

TEST(BassmanNetworks, TonestackScalingIsTheStatedOne)
{
    BassmanTonestack filter(48000.0f, 1000.0);
    forEachControlSetting(3, [&](const std::vector<double>& x) {
        for (int i = 0; i < 3; ++i)
            filter.setParameter(i, static_cast<float>(x[i]), true);
        const double b = logLaw(x[0]), m = linearLaw(x[1]), t = linearLaw(x[2]);
        // At DC the capacitors are open, and the way from the output to ground is the used part of
        // the treble pot, the bass pot and the whole 25 k mids pot in series. The coefficient is
        // that sum plus the common scale of 1e6, hence 1025000.
        EXPECT_NEAR(filter.analogDenominator[0], 250000.0 * t + 1000000.0 * b + 1025000.0, 1e-6);
        // Time constants times the same 1e6: 250 pF * 250 k gives 62.5, (250 pF + 22 nF) * 1 M
        // gives 22250, 22 nF * 25 k gives 550, and (250 pF + 22 nF) * 25 k gives 556.25.
        EXPECT_NEAR(filter.analogNumerator[1], 62.5 * t + 22250.0 * b + 550.0 * m + 556.25, 1e-9);
        EXPECT_EQ(filter.analogNumerator[0], 0.0);
    });
}

struct LevelCase
{
    const char* what;
    double control;
    double hz;
    double db;
};

TEST(BassmanNetworks, NormalInterstageLevels)
{
    BassmanInterstage12Normal filter(48000.0f, 38461.5);
    // "Gain" 0 is not silence, since the wiper stops at 0.005 of the pot. About 5 k against 1.04 M
    // gives -46.4 dB, and the divider 1.27 M / 1.54 M behind it takes another 1.7 dB, together
    // -48.1 dB.
    for (const LevelCase& c : {LevelCase{"gain 0", 0.0, 1000.0, -48.1}, LevelCase{"gain 0.5", 0.5, 1000.0, -19.1},
                               LevelCase{"gain 1", 1.0, 1000.0, -2.4}})
    {
        filter.setParameter(0, static_cast<float>(c.control), true);
        EXPECT_NEAR(classDb(filter, c.hz), c.db, 0.05) << c.what;
        EXPECT_EQ(filter.analogNumerator[0], 0.0) << c.what;
    }
}

TEST(BassmanNetworks, BrightInterstageAgainstNormal)
{
    BassmanInterstage12Normal normal(48000.0f, 38461.5);
    BassmanInterstage12Bright bright(48000.0f, 38461.5);
    normal.setParameter(0, 1.0f, true);
    bright.setParameter(0, 1.0f, true);
    // At full "Gain" only 5 k of the pot lies above the wiper. The 100 pF across it still has
    // about 80 k at 20 kHz, so it changes next to nothing.
    for (double hz : audioBand())
        EXPECT_NEAR(classDb(bright, hz), classDb(normal, hz), 0.01) << hz << " Hz";
    normal.setParameter(0, 0.5f, true);
    bright.setParameter(0, 0.5f, true);
    // At half "Gain" the capacitor, about 318 k at 5 kHz, bypasses a large upper part and lifts
    // the treble by 8 dB. At 100 Hz it has about 16 M, so the two networks agree again.
    EXPECT_NEAR(classDb(bright, 5000.0), -13.8, 0.05);
    EXPECT_NEAR(classDb(normal, 5000.0), -21.8, 0.05);
    EXPECT_NEAR(classDb(bright, 100.0), classDb(normal, 100.0), 0.1);
}

TEST(BassmanNetworks, TonestackLevels)
{
    struct Case
    {
        float bass, mids, treble;
        double hz, db;
    };
    BassmanTonestack filter(48000.0f, 1000.0);
    for (const Case& c : {Case{0, 0, 1, 100.0, -15.4}, Case{0, 0, 1, 5000.0, -1.9}, Case{0.5f, 0.5f, 0.5f, 100.0, -5.8},
                          Case{0.5f, 0.5f, 0.5f, 1000.0, -12.7}, Case{0.5f, 0.5f, 0.5f, 5000.0, -6.1}})
    {
        filter.setParameter(0, c.bass, true);
        filter.setParameter(1, c.mids, true);
        filter.setParameter(2, c.treble, true);
        EXPECT_NEAR(classDb(filter, c.hz), c.db, 0.06) << c.bass << " " << c.mids << " " << c.treble << " @ " << c.hz;
    }
}

TEST(BassmanNetworks, PowerAmpLevels)
{
    struct Case
    {
        float volume, presence;
        double hz, db;
    };
    BassmanLinearizedPowerAmp filter(48000.0f);
    EXPECT_EQ(filter.sourceResistance, 60000.0);
    for (const Case& c : {Case{0.5f, 0.0f, 50.0, 4.35}, Case{0.5f, 0.0f, 3000.0, 4.35}, Case{0.5f, 1.0f, 50.0, 4.4},
                          Case{0.5f, 1.0f, 3000.0, 9.4}, Case{0.5f, 1.0f, 6000.0, 9.4}, Case{0.0f, 0.5f, 50.0, -25.3},
                          Case{0.5f, 0.5f, 50.0, 4.4}, Case{1.0f, 0.5f, 50.0, 20.5}})
    {
        filter.setParameter(0, c.volume, true);
        filter.setParameter(1, c.presence, true);
        EXPECT_NEAR(classDb(filter, c.hz), c.db, 0.1) << c.volume << " " << c.presence << " @ " << c.hz;
    }
    // "Presence" 0 is flat from 50 Hz to 3 kHz, and the network inverts.
    filter.setParameter(0, 0.5f, true);
    filter.setParameter(1, 0.0f, true);
    for (double hz : logFrequencies(50.0, 3000.0, 12))
    {
        EXPECT_NEAR(classDb(filter, hz), 4.35, 0.1) << hz;
        // The phase of an inverting network may come out near +180 or -180 degrees. The inner
        // absolute value folds both together: 178 and -178 each count as 2 degrees off.
        EXPECT_LT(std::fabs(std::fabs(phaseDegrees(classResponse(filter, hz))) - 180.0), 5.0) << hz;
    }
}

// Every numerator coefficient follows the lower part of the volume pot, so
// the lowest "Volume" still passes signal; the presence pot's position sets
// the treble lift, and NaN controls take the top of their travel.
TEST(BassmanNetworks, PowerAmpControlsAndNaN)
{
    BassmanLinearizedPowerAmp filter(48000.0f);
    filter.setParameter(0, 0.0f, true);
    EXPECT_GT(filter.analogNumerator[1], 0.0);
    // The inversion sits in the signs: negative denominator coefficients under a positive
    // numerator.
    for (int i = 0; i <= 5; ++i)
        EXPECT_LT(filter.analogDenominator[i], 0.0) << i;
    BassmanLinearizedPowerAmp top(48000.0f);
    top.setParameter(0, 1.0f, true);
    top.setParameter(1, 1.0f, true);
    BassmanLinearizedPowerAmp nan(48000.0f);
    nan.setParameter(0, std::nanf(""), true);
    nan.setParameter(1, std::nanf(""), true);
    for (int i = 0; i <= 5; ++i)
    {
        // Exact equality is meant: a clamped NaN goes through the same arithmetic as 1. It also
        // shows that no coefficient became NaN, since NaN never equals anything.
        EXPECT_EQ(nan.analogDenominator[i], top.analogDenominator[i]);
        EXPECT_EQ(nan.analogNumerator[i], top.analogNumerator[i]);
    }
}

// The digital filter is the bilinear transform of its analog prototype at any
// rate: its response at f is the analog one at the warped frequency.
TEST(BassmanNetworks, DigitalResponseFollowsTheAnalogPrototype)
{
    for (float rate : {44100.0f, 192000.0f})
    {
        BassmanTonestack filter(rate, 1000.0);
        // The sum below stands for the whole response only if it has died away within these 65536
        // samples, about 0.34 s at 192 kHz.
        std::vector<double> impulse(1 << 16);
        filter.getImpulseResponse(impulse.data(), static_cast<int>(impulse.size()), rate);
        for (double hz : {100.0, 1000.0, 3000.0, 10000.0})
        {
            // The bilinear transform squeezes the analog axis towards half the sample rate. 10 kHz
            // corresponds to about 12124 Hz at 44.1 kHz, but only to about 10090 Hz at 192 kHz.
            const double warped = 2.0 * rate * std::tan(M_PI * hz / rate) / (2.0 * M_PI);
            Complex h = 0.0;
            const double w = 2.0 * M_PI * hz / rate;
            // One Fourier sum at exactly this frequency; the nearest bin of an FFT would be
            // slightly off it.
            for (size_t k = 0; k < impulse.size(); ++k)
                h += impulse[k] * std::polar(1.0, -w * static_cast<double>(k));
            EXPECT_NEAR(toDb(h), classDb(filter, warped), 1e-3) << rate << " " << hz;
        }
    }
}
