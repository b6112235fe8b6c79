/*
 * Checks the coefficients of the amp's filters against three kinds of reference: circuits rebuilt
 * from their components and solved by nodal analysis, closed-form polynomials, and tables of
 * numbers. The network builders turn control positions into component values with the same two pot
 * laws that are tested first. Small adapters wrap a filter or a network as a function of
 * frequency, so that both can be compared over one list of frequencies. Coefficient arrays run in
 * ascending powers, with index 0 as the DC term. A source resistance has to be set before the
 * coefficients are computed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "amps/uberschall/UberschallInputFilter.h"
#include "amps/uberschall/UberschallInterstage12Clean.h"
#include "amps/uberschall/UberschallInterstage12Lead.h"
#include "amps/uberschall/UberschallInterstage23Lead.h"
#include "amps/uberschall/UberschallInterstage34Lead.h"
#include "amps/uberschall/UberschallLinearizedPowerAmpClean.h"
#include "amps/uberschall/UberschallLinearizedPowerAmpLead.h"
#include "amps/uberschall/UberschallTonestackClean.h"
#include "amps/uberschall/UberschallTonestackLead.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "amps/support/NetworkTestHelpers.h"
#include "amps/support/NodalNetwork.h"

using namespace PyrixLib;
using PyrixTest::NodalNetwork;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kDbTolerance = 0.001;
constexpr double kDegreeTolerance = 0.01;
// Output impedance of a 180 k plate resistor with rp = 62.5 k.
constexpr double kTriodeSource = 180000.0 * 62500.0 / (180000.0 + 62500.0);
// Small-signal values of the triode model. Its controlled source has a transconductance of 100 /
// 62500 = 1.6 mA per volt.
constexpr double kMu = 100.0;
constexpr double kRp = 62500.0;
constexpr double kCgp = 2.4e-12;

const std::vector<double>& auditFrequencies()
{
    static const std::vector<double> f = PyrixTest::logFrequencies(20.0, 20000.0, 31);
    return f;
}

// Position and result are floats, like the values handed to the filters, so both sides round
// alike. Half travel gives about 0.1538, and the ends give 0.005 and 0.995.
float audio(double x)
{
    return potTaper(static_cast<float>(x), 5.5f, 0.005f, 0.995f);
}
float linear(double x)
{
    // Clamped without a taper, so 0.5 stays 0.5. Since the ends stay off 0 and 1, both halves of a
    // pot keep a resistance above zero: a 25 k pot at position 0 still leaves 125 ohms.
    return clampToRange(static_cast<float>(x), 0.005f, 0.995f);
}

void addTriode(NodalNetwork& net, const std::string& grid, const std::string& plate, const std::string& cathode)
{
    // Linear model of the tube: the internal resistance between plate and cathode, in parallel
    // with a current controlled by the grid-cathode voltage. The grid-plate capacitor loads the
    // grid by more than its own value, because the plate swings against the grid. That is why the
    // networks include the following stage although the response is read at its grid.
    net.resistor(plate, cathode, kRp);
    net.vccs(plate, cathode, grid, cathode, kMu / kRp);
    net.capacitor(grid, plate, kCgp);
}

template <class F>
std::function<std::complex<double>(double)> analogOf(const F& filter)
{
    // Holds a reference, so the filter must outlive the function, and coefficients changed later
    // are seen by the next call.
    return [&filter](double hz) { return PyrixTest::classResponse(filter, hz); };
}

std::function<std::complex<double>(double)> oracleOf(const NodalNetwork& net, const std::string& out)
{
    // The node name is captured by reference too. The callers pass a literal, whose temporary
    // string lives until the end of the full expression, so the function has to be used within the
    // statement that creates it and must not be stored.
    return [&net, out](double hz) { return net.response(out, hz); };
}

std::string settingText(const std::vector<double>& c)
{
    std::string text;
    for (double v : c)
        text += std::to_string(v) + " ";
    return text;
}

void expectRelative(double expected, double actual, double tolerance, const std::string& what)
{
    // With an expected value of 0 the limit is 0 as well, so just an exact match passes. A NaN
    // result fails, since the comparison is then false.
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << what << ": expected " << expected << ", got " << actual;
}

// ---- the networks, built from their component tables ---------------------

NodalNetwork cleanTonestackNetwork(double mids, double treble, double presence, double volume, double rs)
{
    const double t = audio(treble), m = linear(mids), p = audio(presence), v = audio(volume);
    NodalNetwork net;
    net.source("src");
    net.resistor("src", "A", rs);
    net.capacitor("A", "X", 47e-9);
    net.capacitor("X", "T", 220e-12);
    // The two halves add up to the full 220 k. At half travel the audio taper splits them into
    // about 186.2 k above the wiper and 33.8 k below.
    net.resistor("T", "W", 220000.0 * (1.0 - t));
    net.resistor("W", "B", 220000.0 * t);
    net.resistor("X", "Y", 100000.0);
    net.capacitor("Y", "B", 100e-9);
    net.resistor("B", "0", 220000.0);
    net.capacitor("Y", "M", 22e-9);
    net.resistor("M", "0", 25000.0 * m);
    net.capacitor("W", "P", 2.2e-9);
    net.resistor("P", "0", 22000.0 + 220000.0 * p);
    net.resistor("W", "U", 470000.0);
    net.capacitor("W", "U", 100e-12);
    net.resistor("U", "G", 1e6 * (1.0 - v));
    // The lower half of the volume pot in parallel with a 1 M load. At half travel 153.8 k and 1 M
    // give about 133.3 k.
    net.resistor("G", "0", 1e6 * v * 1e6 / (1e6 * v + 1e6));
    net.resistor("G", "J", 1e6);
    net.resistor("J", "0", 1500.0);
    net.resistor("K", "J", 1500.0);
    // The plate resistor ends at node 0: the supply voltage is constant, so for small signals it
    // counts as ground.
    net.resistor("Q", "0", 100000.0);
    addTriode(net, "G", "Q", "K");
    return net;
}

NodalNetwork cleanInterstageNetwork(double bass, double gain, double rs)
{
    const double xb = audio(bass), xg = audio(gain);
    NodalNetwork net;
    net.source("src");
    net.resistor("src", "drive", rs);
    net.resistor("drive", "bass", 499000.0);
    net.capacitor("drive", "bass", 220e-12);
    net.capacitor("drive", "branch", 3.3e-9);
    net.resistor("branch", "bass", 499000.0);
    // Bass is a variable resistor to ground, from 1 k at the bottom to 199 k at the top.
    net.resistor("bass", "0", 200000.0 * xb);
    net.resistor("bass", "mid", 499000.0);
    net.capacitor("mid", "drive", 47e-12);
    net.resistor("mid", "top", 100000.0);
    net.capacitor("mid", "top", 470e-12);
    // Gain is a divider, and its wiper is the node that the tests read. The 47 pF capacitor across
    // the upper half lets high frequencies around it, which matters more the lower the setting.
    net.resistor("top", "grid", 1e6 * (1.0 - xg));
    net.capacitor("top", "grid", 47e-12);
    net.resistor("grid", "0", 1e6 * xg);
    net.resistor("plate", "0", 4500000.0 / 61.0);
    addTriode(net, "grid", "plate", "cathode");
    net.resistor("cathode", "0", 1500.0);
    net.capacitor("cathode", "0", 10e-6);
    return net;
}

NodalNetwork leadInterstageNetwork(double gain, double rs)
{
    const double x = audio(gain);
    NodalNetwork net;
    net.source("src");
    net.resistor("src", "drive", rs);
    net.capacitor("drive", "top", 2.2e-9 * 100e-9 / (2.2e-9 + 100e-9));
    net.resistor("top", "wiper", 500000.0 * (1.0 - x));
    net.capacitor("top", "wiper", 1.1e-9);
    net.capacitor("top", "0", 2.2e-9);
    net.resistor("wiper", "0", 500000.0 * x);
    net.capacitor("wiper", "divider", 22e-9);
    net.resistor("divider", "grid", 68000.0);
    net.resistor("grid", "0", 68000.0);
    net.resistor("plate", "0", 220000.0 / 3.0);
    addTriode(net, "grid", "plate", "cathode");
    net.resistor("cathode", "0", 2400.0);
    net.capacitor("cathode", "0", 0.47e-6);
    return net;
}

NodalNetwork leadTonestackNetwork(double bass, double mids, double treble, double volume, double shape, double rs)
{
    const double xb = audio(bass), xm = linear(mids), xt = audio(treble), xv = audio(volume);
    // Kept as float because the product with 270 is formed in float before it is widened. The
    // capacitor ranges from 271.35 pF at position 0 to 538.65 pF at position 1.
    const float xs = linear(shape);
    NodalNetwork net;
    net.source("src");
    net.resistor("src", "in", rs);
    net.capacitor("in", "top", 270e-12 + static_cast<double>(xs * 270.0f) * 1e-12);
    net.resistor("top", "stack", 500000.0 * (1.0 - xt));
    // The lower half of the treble pot with 270 k across it. At half travel 76.9 k becomes about
    // 59.9 k.
    net.resistor("stack", "bottom", 500000.0 * xt * 270000.0 / (500000.0 * xt + 270000.0));
    net.resistor("bottom", "midw", 1e6 * xb + 25000.0 * (1.0 - xm));
    net.resistor("midw", "0", 25000.0 * xm);
    net.resistor("in", "slope", 33000.0);
    net.capacitor("slope", "bottom", 44e-9);
    net.capacitor("slope", "midw", 22e-9);
    net.resistor("stack", "grid", 500000.0 * (1.0 - xv));
    net.resistor("grid", "0", 500000.0 * xv * 1e6 / (500000.0 * xv + 1e6));
    net.resistor("grid", "tap", 1e6);
    addTriode(net, "grid", "plate", "cathode");
    // The cathode sits on a tapped resistor chain, and the 1 M grid resistor returns to the tap
    // and not to ground. The tap follows the signal, so this resistor loads the grid less than 1 M
    // to ground would.
    net.resistor("cathode", "tap", 470.0);
    net.resistor("tap", "0", 22000.0);
    net.resistor("plate", "0", 100000.0);
    return net;
}

double magnitudeAt(const double* den, const double* num, int count, double hz)
{
    // Both polynomials have the same number of coefficients. The sign is lost here, so a test that
    // cares about inversion has to divide the DC terms itself.
    return std::abs(PyrixTest::analogResponse(den, count, num, count, hz));
}
} // namespace

// ---- pot laws --------------------------------------------------------------

TEST(UberschallNetworks, PotLawsClampUpperBoundFirst)
{
    // NaN must come out as the upper bound, 0.995. That is the result when the upper clamp comes
    // first and uses a comparison that NaN fails; changing the order of the clamps could send it
    // to the other end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(potTaper(0.0f, 5.5f, 0.005f, 0.995f), 0.005f);
    EXPECT_EQ(potTaper(0.5f, 5.5f, 0.005f, 0.995f), 0.15384616f);
    EXPECT_EQ(potTaper(1.0f, 5.5f, 0.005f, 0.995f), 0.995f);
    EXPECT_EQ(potTaper(nan, 5.5f, 0.005f, 0.995f), 0.995f);
    EXPECT_EQ(clampToRange(nan, 0.005f, 0.995f), 0.995f);

    // A NaN position behaves as the top of every pot.
    UberschallTonestackLead nanStack(kRate, 1000.0), topStack(kRate, 1000.0);
    for (int i = 0; i < 5; ++i)
    {
        // The tests read coefficients straight after a call with true as its last argument, so
        // such a call must leave them up to date with the setting.
        nanStack.setParameter(i, nan, true);
        topStack.setParameter(i, 1.0f, true);
    }
    for (int k = 0; k <= 5; ++k)
    {
        EXPECT_EQ(nanStack.analogDenominator[k], topStack.analogDenominator[k]);
        EXPECT_EQ(nanStack.analogNumerator[k], topStack.analogNumerator[k]);
    }

    UberschallLinearizedPowerAmpClean nanAmp(kRate), topAmp(kRate);
    // Set before the parameter, because the coefficients computed by the calls below take the
    // source resistance into account.
    nanAmp.sourceResistance = topAmp.sourceResistance = 70000.0;
    nanAmp.setParameter(0, nan, true);
    topAmp.setParameter(0, 1.0f, true);
    for (int k = 0; k <= 7; ++k)
        EXPECT_EQ(nanAmp.analogDenominator[k], topAmp.analogDenominator[k]);
}

// ---- every network against nodal analysis ---------------------------------

TEST(UberschallNetworks, CleanTonestackMatchesNodalAnalysis)
{
    UberschallTonestackClean filter(kRate);
    filter.sourceResistance = kTriodeSource;
    // The network is rebuilt for a setting while the one filter is reused, which also shows that
    // nothing of an earlier setting lingers in the filter's coefficients.
    PyrixTest::forEachControlSetting(4, [&](const std::vector<double>& c) {
        for (int i = 0; i < 4; ++i)
            filter.setParameter(i, static_cast<float>(c[i]), true);
        const NodalNetwork net = cleanTonestackNetwork(c[0], c[1], c[2], c[3], kTriodeSource);
        EXPECT_TRUE(PyrixTest::responsesAgree(oracleOf(net, "G"), analogOf(filter), auditFrequencies(), kDbTolerance,
                                              kDegreeTolerance, settingText(c)));
    });
}

TEST(UberschallNetworks, CleanTonestackMatchesNodalAnalysisForAnySource)
{
    UberschallTonestackClean filter(kRate);
    for (double rs : {0.0, 1.0, 12000.0, 250000.0})
    {
        filter.sourceResistance = rs;
        // Writing the field does not by itself renew the coefficients, so they are recomputed by
        // hand. The controls stay at their default of 0.5, which the network below repeats.
        filter.computeAnalogCoefficients();
        // The oracle takes no zero resistance; a milliohm is as good as none.
        const NodalNetwork net = cleanTonestackNetwork(0.5, 0.5, 0.5, 0.5, rs > 0.0 ? rs : 1e-3);
        EXPECT_TRUE(PyrixTest::responsesAgree(oracleOf(net, "G"), analogOf(filter), auditFrequencies(), kDbTolerance,
                                              kDegreeTolerance, "Rs " + std::to_string(rs)));
    }
}

TEST(UberschallNetworks, CleanInterstageMatchesNodalAnalysis)
{
    UberschallInterstage12Clean filter(kRate);
    filter.sourceResistance = kTriodeSource;
    PyrixTest::forEachControlSetting(2, [&](const std::vector<double>& c) {
        filter.setParameter(0, static_cast<float>(c[0]), true);
        filter.setParameter(1, static_cast<float>(c[1]), true);
        const NodalNetwork net = cleanInterstageNetwork(c[0], c[1], kTriodeSource);
        EXPECT_TRUE(PyrixTest::responsesAgree(oracleOf(net, "grid"), analogOf(filter), auditFrequencies(), kDbTolerance,
                                              kDegreeTolerance, settingText(c)));
    });
}

TEST(UberschallNetworks, LeadInterstageMatchesNodalAnalysis)
{
    UberschallInterstage12Lead filter(kRate);
    filter.sourceResistance = kTriodeSource;
    PyrixTest::forEachControlSetting(1, [&](const std::vector<double>& c) {
        filter.setParameter(0, static_cast<float>(c[0]), true);
        const NodalNetwork net = leadInterstageNetwork(c[0], kTriodeSource);
        EXPECT_TRUE(PyrixTest::responsesAgree(oracleOf(net, "grid"), analogOf(filter), auditFrequencies(), kDbTolerance,
                                              kDegreeTolerance, settingText(c)));
    });
}

TEST(UberschallNetworks, LeadTonestackMatchesNodalAnalysis)
{
    // The follower output impedance of the lead channel's cathode follower.
    const double rs = (162500.0 / 95.08) * 100000.0 / (162500.0 / 95.08 + 100000.0);
    // This constructor takes the source resistance directly. Its value is 1709.1 ohms in parallel
    // with 100 k, about 1680.4 ohms, which is also what the model test expects of the cathode
    // follower.
    UberschallTonestackLead filter(kRate, rs);
    PyrixTest::forEachControlSetting(5, [&](const std::vector<double>& c) {
        for (int i = 0; i < 5; ++i)
            filter.setParameter(i, static_cast<float>(c[i]), true);
        const NodalNetwork net = leadTonestackNetwork(c[0], c[1], c[2], c[3], c[4], rs);
        EXPECT_TRUE(PyrixTest::responsesAgree(oracleOf(net, "grid"), analogOf(filter), auditFrequencies(), kDbTolerance,
                                              kDegreeTolerance, settingText(c)));
    });
}

// ---- check values -----------------------------------------------------------

struct CleanTonestackCase
{
    float mids, treble, presence, volume;
    double rs;
    double a[7];
    double b[7];
};

TEST(UberschallNetworks, CleanTonestackCheckValues)
{
    // The middle two cases put all four pots at one end, where the clamps act: mids at 0 still
    // leaves 125 ohms. The last one removes the source resistance and turns treble fully down.
    const CleanTonestackCase cases[] = {
        {0.5f,
         0.5f,
         0.5f,
         0.5f,
         kTriodeSource,
         {1.45486659e11, 1.996828853e9, 3750733.677, 966.059592, 0.06516670517, 1.414150059e-6, 6.272696869e-12},
         {0, 64404946.13, 33762.24647, 6.608736367, 5.331376732e-4, 1.37043314e-8, 2.563251547e-15}},
        {0.0f,
         0.0f,
         0.0f,
         0.0f,
         kTriodeSource,
         {1.337918565e11, 1.787272448e9, 2842715.152, 361.7449367, 0.01564108854, 2.244247214e-7, 9.875832665e-14},
         {0, 2402384.547, 422.7387982, 0.02587897415, 6.225039608e-7, 4.274843088e-12, 7.835277701e-19}},
        {1.0f,
         1.0f,
         1.0f,
         1.0f,
         kTriodeSource,
         {1.357244027e11, 1.920825549e9, 4854883.979, 3096.742573, 0.1873670893, 3.039470533e-6, 3.177523078e-12},
         {0, 241357921.5, 295885.1984, 134.0080966, 0.02561780051, 9.413089418e-7, 1.764504103e-13}},
        {1.0f,
         0.0f,
         1.0f,
         1.0f,
         0.0,
         {1.127510406e11, 1.355734903e9, 2637981.687, 1183.866277, 0.08626575857, 1.679292091e-6, 1.374454899e-12},
         {0, 240834541.1, 288911.4585, 101.9485179, 0.009177155282, 2.35881183e-7, 4.411899937e-14}},
    };
    for (const auto& c : cases)
    {
        UberschallTonestackClean filter(kRate);
        filter.sourceResistance = c.rs;
        filter.setParameter(0, c.mids, true);
        filter.setParameter(1, c.treble, true);
        filter.setParameter(2, c.presence, true);
        filter.setParameter(3, c.volume, true);
        for (int k = 0; k <= 6; ++k)
        {
            expectRelative(c.a[k], filter.analogDenominator[k], 1e-9, "a" + std::to_string(k));
            // A capacitor in series with the input blocks DC, so this coefficient is exactly 0 and
            // not merely small.
            if (k == 0)
                EXPECT_EQ(filter.analogNumerator[0], 0.0);
            else
                expectRelative(c.b[k], filter.analogNumerator[k], 1e-9, "b" + std::to_string(k));
        }
    }
}

TEST(UberschallNetworks, CleanTonestackSourceMovesOnlyPoles)
{
    UberschallTonestackClean near(kRate), far(kRate);
    near.sourceResistance = 0.0;
    far.sourceResistance = 100000.0;
    near.setParameter(1, 0.3f, true);
    far.setParameter(1, 0.3f, true);
    // The source resistance is in series with an ideal source, so it changes how the network is
    // loaded but not the zeros of its transfer function. Exact equality demands that the numerator
    // is computed without it.
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(near.analogNumerator[k], far.analogNumerator[k]) << k;
    EXPECT_NE(near.analogDenominator[1], far.analogDenominator[1]);
}

TEST(UberschallNetworks, CleanInterstageCheckValues)
{
    UberschallInterstage12Clean filter(kRate);
    filter.sourceResistance = 46391.75;
    filter.computeAnalogCoefficients();
    // Pot values at the default half travel: the bass resistor is about 30.77 k, and gain splits 1
    // M into 153.8 k below the wiper and 846.2 k above it.
    const double rs = 46391.75, rv = 200000.0 * 0.15384616f, ra = 1e6 * 0.15384616f, rb = 1e6 * (1.0 - 0.15384616f);
    // Plate resistor, internal resistance and the cathode resistor times mu + 1: 73770.49 + 62500
    // + 151500 = 287770.49. The same number is the factor in b[0], so it cancels at DC.
    const double K = 4500000.0 / 61.0 + 62500.0 + 101.0 * 1500.0;
    // The rest is the determinant of two resistive loops joined by rv. With the defaults, b0 / a0
    // is 30769 * 153846 / 9.3806e11 = 0.005046, the DC magnitude in the first row of the table
    // below.
    expectRelative(K * ((rs + 499000 + rv) * (599000 + ra + rb) + (rs + 499000) * rv), filter.analogDenominator[0],
                   1e-12, "a0");
    expectRelative(2.533180869e-33 * rs * rv * ra * rb + 1.554522557e-30 * (rs * ra * rb + rv * ra * rb + rs * rv * rb),
                   filter.analogDenominator[7], 1e-9, "a7");
    // Each term contains ra, the resistance between wiper and ground, because the output is the
    // voltage across it.
    const double b[8] = {
        287770.4918 * rv * ra,
        1.352521311e-05 * rv * ra * rb + 3050.453424 * rv * ra + 3367791.591 * ra,
        1.433713109e-07 * rv * ra * rb + 7.281309751 * rv * ra + 0.0001582862048 * ra * rb + 29626.17158 * ra,
        3.422215583e-10 * rv * ra * rb + 0.0009489185533 * rv * ra + 1.392430064e-06 * ra * rb + 40.77952595 * ra,
        4.4599172e-14 * rv * ra * rb + 3.754609607e-08 * rv * ra + 1.91663772e-09 * ra * rb + 0.001854741898 * ra,
        1.764666515e-18 * rv * ra * rb + 4.103573345e-13 * rv * ra + 8.717286923e-14 * ra * rb + 1.503406728e-10 * ra,
        1.928679472e-23 * rv * ra * rb + 3.307494802e-20 * rv * ra + 7.066011622e-21 * ra * rb,
        1.554522557e-30 * rv * ra * rb,
    };
    for (int k = 0; k <= 7; ++k)
        expectRelative(b[k], filter.analogNumerator[k], 1e-9, "b" + std::to_string(k));

    struct Point
    {
        float bass, gain;
        double hz, magnitude; // hz 0: DC
    };
    // These magnitudes carry about six significant digits, so their limit is 2e-5 and not the 1e-9
    // used for the coefficients.
    const Point points[] = {
        {0.5f, 0.5f, 0, 0.00504628},     {0.5f, 0.5f, 100, 0.00815321},   {0.5f, 0.5f, 1000, 0.0181424},
        {0.5f, 0.5f, 3000, 0.045891},    {0.5f, 0.5f, 10000, 0.0910664},  {1.0f, 1.0f, 0, 0.15245},
        {1.0f, 1.0f, 1000, 0.256774},    {1.0f, 1.0f, 10000, 0.246341},   {0.0f, 1.0f, 0, 0.00113815},
        {0.0f, 1.0f, 1000, 0.0725925},   {0.0f, 1.0f, 10000, 0.166199},   {0.0f, 0.0f, 0, 5.71935e-06},
        {0.0f, 0.0f, 1000, 0.000401506}, {0.0f, 0.0f, 10000, 0.00467395},
    };
    for (const auto& p : points)
    {
        filter.setParameter(0, p.bass, true);
        filter.setParameter(1, p.gain, true);
        expectRelative(p.magnitude, magnitudeAt(filter.analogDenominator, filter.analogNumerator, 8, p.hz), 2e-5,
                       "|H| at " + std::to_string(p.hz));
    }
}

TEST(UberschallNetworks, LeadInterstageCheckValues)
{
    UberschallInterstage12Lead filter(kRate);
    filter.sourceResistance = 46391.75;
    // Both ends and the middle: x is 0.005, 0.1538 and 0.995, so ra runs from 2.5 k to 497.5 k
    // while rb runs the other way.
    for (float p : {0.0f, 0.5f, 1.0f})
    {
        filter.setParameter(0, p, true);
        const double x = potTaper(p, 5.5f, 0.005f, 0.995f);
        const double rs = 46391.75, ra = 500000.0 * x, rb = 500000.0 * (1.0 - x);
        // The first term is 220000 / 3 + 62500 + 101 * 2400 = 378233.33, from the plate resistor,
        // the internal resistance and the cathode resistor times mu + 1.
        const double a[7] = {
            378233.3333333333,
            0.0008142009132 * rs + 0.00996744758 * ra + 0.002062370913 * rb + 1286.206323,
            1.97036621e-11 * ra * rs + 4.718310576e-11 * ra * rb + 2.686863014e-12 * rb * rs + 2.768741596e-06 * rs +
                8.99810369e-06 * ra + 7.013222464e-06 * rb + 0.4618649592,
            6.108135251e-20 * ra * rb * rs + 1.340958572e-14 * ra * rs + 2.469562627e-14 * ra * rb +
                9.136847268e-15 * rb * rs + 9.942298535e-10 * rs + 2.04085565e-09 * ra + 2.518384219e-09 * rb +
                2.094118608e-06,
            3.085092355e-23 * ra * rb * rs + 2.25301052e-18 * ra * rs + 2.377796406e-18 * ra * rb +
                3.280958517e-18 * rb * rs + 4.507887415e-15 * rs + 9.114948354e-15 * ra + 1.141847882e-14 * rb,
            2.622862225e-27 * ra * rb * rs + 9.917352314e-24 * ra * rs + 1.002644319e-23 * ra * rb +
                1.487602847e-23 * rb * rs,
            1.090908755e-32 * ra * rb * rs,
        };
        // Zero in the first two places because two coupling capacitors lie in series with the
        // signal, and in the last because the denominator has the higher degree.
        const double b[7] = {0,
                             0,
                             1.218044566e-06 * ra,
                             1.339849023e-15 * ra * rb + 4.935951837e-10 * ra,
                             5.42954702e-19 * ra * rb + 3.995813072e-17 * ra,
                             4.39539438e-26 * ra * rb,
                             0};
        for (int k = 0; k <= 6; ++k)
        {
            expectRelative(a[k], filter.analogDenominator[k], 1e-9, "a" + std::to_string(k));
            if (b[k] == 0.0)
                EXPECT_EQ(filter.analogNumerator[k], 0.0) << k;
            else
                expectRelative(b[k], filter.analogNumerator[k], 1e-9, "b" + std::to_string(k));
        }
    }
    struct Point
    {
        float gain;
        double hz, magnitude;
    };
    const Point points[] = {{0.5f, 100, 0.0172641},   {0.5f, 1000, 0.0583119},  {0.5f, 3000, 0.0974758},
                            {0.5f, 10000, 0.0618563}, {1.0f, 100, 0.0611819},   {1.0f, 1000, 0.197307},
                            {1.0f, 10000, 0.0683847}, {0.0f, 100, 0.000776462}, {0.0f, 1000, 0.00321127},
                            {0.0f, 10000, 0.0081058}};
    for (const auto& p : points)
    {
        filter.setParameter(0, p.gain, true);
        expectRelative(p.magnitude, magnitudeAt(filter.analogDenominator, filter.analogNumerator, 7, p.hz), 2e-5,
                       "|H| at " + std::to_string(p.hz));
    }
}

struct LeadTonestackCase
{
    float value;
    double a[5];
    double b[5];
};

TEST(UberschallNetworks, LeadTonestackCheckValues)
{
    const LeadTonestackCase cases[] = {
        {0.5f,
         {1.797518057e+18, 1.549924011e+16, 1.245392176e+13, 1.370905318e+09, 1.340647903e+03},
         {0, 1.428712627e+15, 5.631034987e+11, 6.419685502e+07, 1.473125205e+01}},
        {0.0f,
         {1.297719328e+18, 4.718744192e+15, 1.847403991e+12, 1.648312498e+08, 4.277886428e+01},
         {0, 8.090950816e+12, 1.231013315e+09, 7.356919652e+03, 1.626617484e-03}},
        {1.0f,
         {3.819626816e+18, 6.752814422e+16, 7.838741838e+13, 4.962013280e+09, 1.456730058e+03},
         {0, 3.729372145e+16, 2.429362974e+13, 4.630880504e+09, 1.063510486e+03}},
    };
    for (const auto& c : cases)
    {
        UberschallTonestackLead filter(kRate, 1000.0);
        for (int i = 0; i < 4; ++i)
            filter.setParameter(i, c.value, true);
        // The first case keeps the model's default of "Lead Shape", 0.
        filter.setParameter(4, c.value == 0.5f ? 0.0f : c.value, true);
        for (int k = 0; k <= 4; ++k)
        {
            expectRelative(c.a[k], filter.analogDenominator[k], 1e-9, "a" + std::to_string(k));
            if (k > 0)
                expectRelative(c.b[k], filter.analogNumerator[k], 1e-9, "b" + std::to_string(k));
        }
        EXPECT_EQ(filter.analogNumerator[0], 0.0);
        // The arrays have a sixth place, while the network is of fourth order, so the top entries
        // must stay 0 in numerator and denominator.
        EXPECT_EQ(filter.analogNumerator[5], 0.0);
        EXPECT_EQ(filter.analogDenominator[5], 0.0);
    }

    // a0, b1 and b4 in closed form at an arbitrary setting.
    UberschallTonestackLead filter(kRate, 2200.0);
    // Five different positions, so that two swapped parameters cannot go unnoticed.
    const float values[5] = {0.3f, 0.7f, 0.2f, 0.9f, 0.4f};
    for (int i = 0; i < 5; ++i)
        filter.setParameter(i, values[i], true);
    const double xb = audio(0.3), xm = linear(0.7), xt = audio(0.2), xv = audio(0.9);
    const double rt1 = parallelResistance(500000.0 * xt, 270000.0), rt2 = 500000.0 * (1.0 - xt);
    const double rm = 25000.0 * xm, rb = 1e6 * xb + 25000.0 * (1.0 - xm);
    const double rv1 = parallelResistance(500000.0 * xv, 1e6), rv2 = 500000.0 * (1.0 - xv);
    // Shape 0.4 gives 0.4 * 270 + 270 = 378 pF.
    const double cs = static_cast<double>(linear(0.4) * 270.0f) * 1e-12 + 2.7e-10;
    const double K = 2.436589340e+12, k = 2.319700000e+05;
    // Neither the source resistance nor cs occurs here: at DC, capacitors separate the input from
    // the pots, so the source has no influence on this term.
    expectRelative(K * (rt1 + rb + rm + rv1 + rv2) + k * rv1 * (rt1 + rb + rm + rv2), filter.analogDenominator[0], 1e-9,
                   "a0");
    expectRelative(K * cs * rv1 * (rt1 + rm + rb) + 1.608148964e+05 * rm * rv1 + 1.072099310e+05 * rb * rv1,
                   filter.analogNumerator[1], 1e-9, "b1");
    expectRelative(cs * rb * rv1 * (1.789673594e-05 * (rt1 + rm) + 5.423253315e-10 * rm * (rt1 + rt2)),
                   filter.analogNumerator[4], 1e-9, "b4");
}

TEST(UberschallNetworks, LeadTonestackFlatEndsGiveIdenticalCoefficients)
{
    UberschallTonestackLead a(kRate, 1000.0), b(kRate, 1000.0);
    // 0.999 and 1 both end at the linear pot's bound of 0.995. For the bass pot the taper brings
    // 0.02 below 0.005, where it is clamped to the same value as 0.
    a.setParameter(1, 0.999f, true);
    b.setParameter(1, 1.0f, true);
    a.setParameter(0, 0.02f, true);
    b.setParameter(0, 0.0f, true);
    for (int k = 0; k <= 5; ++k)
    {
        EXPECT_EQ(a.analogDenominator[k], b.analogDenominator[k]);
        EXPECT_EQ(a.analogNumerator[k], b.analogNumerator[k]);
    }
}

struct PowerAmpRow
{
    bool lead;
    float presence;
    double dc;    // H(0), linear
    double db[6]; // 10, 100, 500, 1000, 5000, 20000 Hz
};

TEST(UberschallNetworks, PowerAmpCheckValues)
{
    const PowerAmpRow rows[] = {
        {false, 0.0f, -8.10, {18.23, 18.74, 18.25, 18.54, 18.27, 14.32}},
        {false, 0.5f, -8.32, {18.41, 18.73, 18.42, 18.55, 18.27, 14.32}},
        {false, 1.0f, -8.66, {18.75, 18.75, 18.75, 18.74, 18.32, 14.37}},
        {true, 0.0f, -5.75, {15.38, 18.58, 15.52, 17.15, 17.93, 14.10}},
        {true, 0.5f, -6.54, {16.37, 18.52, 16.45, 17.29, 17.94, 14.11}},
        {true, 1.0f, -8.63, {18.72, 18.72, 18.71, 18.70, 18.29, 14.35}},
    };
    const double hz[6] = {10, 100, 500, 1000, 5000, 20000};
    for (const auto& row : rows)
    {
        UberschallLinearizedPowerAmpClean clean(kRate);
        UberschallLinearizedPowerAmpLead lead(kRate);
        clean.sourceResistance = lead.sourceResistance = 70000.0;
        clean.setParameter(0, row.presence, true);
        lead.setParameter(0, row.presence, true);
        const double* den = row.lead ? lead.analogDenominator : clean.analogDenominator;
        const double* num = row.lead ? lead.analogNumerator : clean.analogNumerator;
        const std::string name = std::string(row.lead ? "lead" : "clean") + " presence " + std::to_string(row.presence);
        // The quotient keeps its sign, which the decibel values below lose. Its size agrees with
        // them: 8.10 is 18.17 dB, near the 18.23 dB at 10 Hz.
        EXPECT_NEAR(num[0] / den[0], row.dc, 0.006) << name << ": inverting DC gain";
        // The tabled values have two decimals, which allows a rounding error of 0.005; the limit
        // of 0.006 leaves a little more.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(20.0 * std::log10(magnitudeAt(den, num, 8, hz[i])), row.db[i], 0.006) << name << " " << hz[i];
        EXPECT_EQ(num[7], 0.0);
        EXPECT_NE(den[7], 0.0);
    }

    UberschallLinearizedPowerAmpClean clean(kRate);
    clean.sourceResistance = 70000.0;
    clean.computeAnalogCoefficients();
    expectRelative(6.887847e-4, clean.analogDenominator[7], 1e-6, "clean a7 at the defaults");
    // NaN presence and pot count as the upper bound.
    clean.setParameter(0, std::numeric_limits<float>::quiet_NaN(), true);
    UberschallLinearizedPowerAmpClean top(kRate);
    top.sourceResistance = 70000.0;
    top.setParameter(0, 1.0f, true);
    EXPECT_EQ(clean.analogDenominator[3], top.analogDenominator[3]);
}

TEST(UberschallNetworks, FixedNetworksCheckValues)
{
    UberschallInputFilter input(kRate);
    input.sourceResistance = 5000.0;
    input.computeAnalogCoefficients();
    // At DC the input is a plain divider of 5 k and 1 M: 1000000 / 1005000 is about 0.995.
    expectRelative(1000000.0 / 1005000.0, input.analogNumerator[0] / input.analogDenominator[0], 1e-9, "input DC");
    const auto db = [](const double* den, const double* num, int count, double hz) {
        return 20.0 * std::log10(magnitudeAt(den, num, count, hz));
    };
    EXPECT_NEAR(db(input.analogDenominator, input.analogNumerator, 4, 1000), -2.02, 0.006);
    EXPECT_NEAR(db(input.analogDenominator, input.analogNumerator, 4, 5000), -12.10, 0.006);
    EXPECT_NEAR(db(input.analogDenominator, input.analogNumerator, 4, 20000), -23.82, 0.006);

    // The order of the arguments differs from the lead tonestack: source resistance first, then
    // rate. Both are numbers, so the compiler does not notice a swap. The coefficients are ready
    // after construction.
    UberschallInterstage23Lead i23(38461.5385, kRate);
    EXPECT_EQ(i23.analogNumerator[0], 0.0);
    const double f23[4] = {10, 100, 1000, 10000}, d23[4] = {-14.50, -7.34, -7.37, -8.62};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(db(i23.analogDenominator, i23.analogNumerator, 5, f23[i]), d23[i], 0.006) << f23[i];

    UberschallInterstage34Lead i34(kRate);
    i34.sourceResistance = 67226.0094;
    i34.computeAnalogCoefficients();
    EXPECT_EQ(i34.analogNumerator[0], 0.0);
    EXPECT_NE(i34.analogDenominator[3], 0.0);
    const double f34[5] = {10, 100, 1000, 5000, 20000}, d34[5] = {-5.67, -1.29, -2.29, -13.02, -34.20};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(db(i34.analogDenominator, i34.analogNumerator, 4, f34[i]), d34[i], 0.006) << f34[i];
}

// The digital filter of each network is the bilinear transform of its
// analog one at the filter's rate.
TEST(UberschallNetworks, DigitalUpdateFollowsTheAnalogCoefficients)
{
    UberschallTonestackClean filter(kRate);
    filter.sourceResistance = kTriodeSource;
    filter.setParameter(2, 0.8f, true);
    for (double hz : {50.0, 500.0, 5000.0})
    {
        const double w = 2.0 * M_PI * hz / kRate;
        // The coefficients belong to powers of a one-sample delay, so the unit vector turns by -w.
        // Horner's scheme then evaluates both polynomials from the highest power down.
        const std::complex<double> z = std::polar(1.0, -w);
        std::complex<double> n = 0, d = 0;
        for (int k = 6; k >= 0; --k)
        {
            n = n * z + filter.digitalNumerator[k];
            d = d * z + filter.digitalDenominator[k];
        }
        // Bilinear map without prewarping: s = 2 fs tan(w / 2) j.
        const double analogHz = 2.0 * kRate * std::tan(w / 2.0) / (2.0 * M_PI);
        const auto h = PyrixTest::analogResponse(filter.analogDenominator, 7, filter.analogNumerator, 7, analogHz);
        EXPECT_NEAR(std::abs(n / d), std::abs(h), 1e-9 * std::abs(h)) << hz;
    }
    EXPECT_EQ(filter.digitalDenominator[0], 1.0);
}
