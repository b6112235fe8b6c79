// The bass amp's circuit filters against nodal analysis of their circuits
// (input divider, interstage network, tone stack) and against the tabulated
// polynomials of the networks that are known only as tables (mid control,
// linearised power amp).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "tests/amps/support/NetworkTestHelpers.h"
#include "tests/amps/support/NodalNetwork.h"
#include "amps/svt/AmpegSVTInputFilter.h"
#include "amps/svt/AmpegSVTInterstage23Channel1.h"
#include "amps/svt/AmpegSVTLinearizedPowerAmp.h"
#include "amps/svt/AmpegSVTMidControlChannel1.h"
#include "amps/svt/AmpegSVTTonestackChannel1.h"
#include "amps/svt/generated/AmpegSVTInterstageCoefficients.h"
#include "amps/svt/generated/AmpegSVTTonestackCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace
{
using Complex = std::complex<double>;
using PyrixTest::classResponse;
using PyrixTest::NodalNetwork;
using PyrixTest::toDb;

// For scale, 0.001 dB is a relative magnitude error of about 1.15e-4 and 0.01 degree is about
// 1.75e-4 radian. The relative tolerances below are therefore the stricter test; the dB and degree
// limits report a mismatch in readable units.
constexpr double kDbTolerance = 0.001;
constexpr double kDegreeTolerance = 0.01;
// Relative response error of a filter derived from its circuit: rounding only.
constexpr double kCircuitTolerance = 1e-11;
// Relative response error of a network evaluated from its 10-digit tables,
// where terms of nearly equal size cancel.
constexpr double kTableTolerance = 1e-7;

// The list lives in a function-local static, so it is built on first use and the returned
// reference stays valid for the rest of the run.
const std::vector<double>& audioFrequencies()
{
    static const std::vector<double> f = PyrixTest::logFrequencies(5.0, 40000.0, 41);
    return f;
}

// Linear small-signal triode: a current source of 1.6 mA/V driven by the grid-cathode voltage, in
// parallel with a 62.5 kOhm plate resistance, which gives an amplification factor of 0.0016 *
// 62500 = 100. The grid draws no current here, so any loading of the grid node has to be added by
// the caller, such as the 2.4 pF to the plate.
void addTriode(NodalNetwork& net, const std::string& g, const std::string& k, const std::string& p)
{
    net.vccs(p, k, g, k, 0.0016);
    net.resistor(p, k, 62500.0);
}

// The difference is taken between complex values, so gain and phase errors both count. The
// expected response must not be zero, which rules out 0 Hz for the networks with a series coupling
// capacitor.
double relativeError(Complex expected, Complex actual)
{
    return std::abs(actual - expected) / std::abs(expected);
}

// Oracle check of one setting: dB and phase tolerances, and the relative
// response error.
template <class Filter>
void expectAgreement(const NodalNetwork& net, const std::string& out, const Filter& f, double relative,
                     const std::string& context)
{
    auto expected = [&](double hz) { return net.response(out, hz); };
    auto actual = [&](double hz) { return classResponse(f, hz); };
    EXPECT_TRUE(
        PyrixTest::responsesAgree(expected, actual, audioFrequencies(), kDbTolerance, kDegreeTolerance, context));
    // Only the largest error over the frequency list is asserted, so a bad setting yields one
    // failure line here instead of one per frequency.
    double worst = 0.0;
    for (double hz : audioFrequencies())
        worst = std::fmax(worst, relativeError(expected(hz), actual(hz)));
    EXPECT_LE(worst, relative) << context;
}

// A zero expected value has no relative error, so it demands an exact zero. The worked examples
// rely on this for numerator terms such as b0 that a coupling capacitor removes.
void expectRelative(double expected, double actual, double tolerance, const std::string& what)
{
    if (expected == 0.0)
        EXPECT_EQ(actual, 0.0) << what;
    else
        EXPECT_LE(std::fabs(actual - expected) / std::fabs(expected), tolerance)
            << what << ": expected " << expected << ", got " << actual;
}

// Gives the largest float below v, used to test a switch threshold from its lower side without
// leaving a gap.
float nextBelow(float v)
{
    return std::nextafter(v, -std::numeric_limits<float>::infinity());
}

// ---- input divider ---------------------------------------------------------

NodalNetwork inputDivider(bool on, double rs)
{
    // Node S is the source, G the grid whose voltage is compared, and 0 is ground. Switched on,
    // the divider is 100 kOhm with 1 nF across it into 47 kOhm; switched off, it is 47 kOhm with 1
    // pF into the grid leak alone.
    NodalNetwork net;
    net.source("S");
    net.resistor("S", "A", rs);
    net.resistor("A", "G", on ? 100e3 : 47e3);
    net.capacitor("A", "G", on ? 1e-9 : 1e-12);
    // The 5.6 MOhm leak is present in both positions, so the on position puts it in parallel with
    // the 47 kOhm resistor.
    net.resistor("G", "0", on ? PyrixLib::parallelResistance(47e3, 5.6e6) : 5.6e6);
    // The capacitor goes to the plate, not to ground. The plate moves against the grid, so the
    // stage gain multiplies the loading this small value puts on G; the plate and cathode
    // resistors below are needed to get that gain right.
    net.capacitor("G", "P", 2.4e-12);
    addTriode(net, "G", "K", "P");
    net.resistor("K", "0", 3300.0);
    net.resistor("P", "0", PyrixLib::parallelResistance(220e3, 10e6));
    return net;
}

// The source resistance is assigned before the parameter call, so that the coefficients this call
// leaves behind include it.
PyrixLib::AmpegSVTInputFilter makeInputFilter(float value, double rs)
{
    PyrixLib::AmpegSVTInputFilter f(48000.0f);
    f.sourceResistance = rs;
    f.setParameter(0, value, true);
    return f;
}

TEST(AmpegSVTInputFilter, AgreesWithItsCircuitInBothPositions)
{
    // A resistor of zero ohms has infinite conductance in nodal analysis, so 1e-6 ohm stands in
    // for an ideal source.
    for (double rs : {1e-6, 1000.0, 5000.0, 100e3})
        for (float value : {0.0f, 1.0f})
        {
            const auto f = makeInputFilter(value, rs);
            expectAgreement(inputDivider(value >= 0.5f, rs), "G", f, kCircuitTolerance,
                            "switch " + std::to_string(value) + ", Rs " + std::to_string(rs));
        }
}

TEST(AmpegSVTInputFilter, MeasuredLevelsAndSwitchThreshold)
{
    const auto off = makeInputFilter(0.0f, 5000.0);
    // Exactly 0.5 already counts as on; the float just below it, tested further down, must still
    // be off.
    const auto on = makeInputFilter(0.5f, 5000.0);
    // At 0 Hz the capacitors are open and the plain divider remains: 5.6M / (5.6M + 47k + 5k) =
    // 0.9908. For the on position it is 46.61k / (46.61k + 105k) = 0.3074.
    EXPECT_NEAR(std::abs(classResponse(off, 0.0)), 0.990800, 1e-6);
    EXPECT_NEAR(toDb(classResponse(off, 20000.0)), -1.45, 0.01);
    EXPECT_NEAR(std::abs(classResponse(on, 0.0)), 0.307428, 1e-6);
    EXPECT_NEAR(toDb(classResponse(on, 5000.0)), -3.5, 0.05);
    EXPECT_NEAR(toDb(classResponse(on, 20000.0)), -1.69, 0.01);
    // At 1e12 Hz the capacitors act as shorts and tie A, G and P together. The triode then looks
    // like 1 / (0.0016 + 1/62500) = 619 ohm in series with the 3300 ohm cathode resistor. In
    // parallel with the plate load and the leak that makes about 3846 ohm, and 3846 / (3846 +
    // 5000) = 0.4348.
    EXPECT_NEAR(std::abs(classResponse(off, 1e12)), 0.4348, 1e-4);
    EXPECT_NEAR(std::abs(classResponse(on, 1e12)), 0.4156, 1e-4);

    const auto below = makeInputFilter(nextBelow(0.5f), 5000.0);
    for (int k = 0; k < 3; ++k)
    {
        // Exact equality is intended: two values on the same side of the threshold must select the
        // same component values, and so give identical coefficients.
        EXPECT_EQ(below.analogDenominator[k], off.analogDenominator[k]);
        EXPECT_EQ(below.analogNumerator[k], off.analogNumerator[k]);
    }
    // Table rows of the switch-on position at Rs = 0 and their Rs slopes.
    const auto on0 = makeInputFilter(1.0f, 0.0);
    expectRelative(8.958739882e+10, on0.analogDenominator[0], 1e-9, "a0");
    expectRelative(9.530746402e-01, on0.analogDenominator[2], 1e-9, "a2");
    expectRelative(2.848098003e+10, on0.analogNumerator[0], 1e-9, "b0");
    // With no source resistance the capacitors pass the source straight to the grid at high
    // frequency, so the gain tends to 1 and the two leading coefficients must be equal.
    EXPECT_EQ(on0.analogNumerator[2], on0.analogDenominator[2]);
    // One resistor enters the network determinant linearly, so the difference between Rs = 5000
    // and Rs = 0 divided by 5000 is the exact slope. Both filters are in the on position, although
    // one was made with 0.5 and the other with 1.0.
    expectRelative(6.378722718e+01, (on.analogDenominator[1] - on0.analogDenominator[1]) / 5000.0, 1e-9, "a1 Rs");
}

// ---- interstage network ----------------------------------------------------

NodalNetwork interstageNetwork(double x, int ultraLow, double u, double rs)
{
    // The three arrays are indexed by the ultra low position. Positions 0 and 1 differ only in the
    // series capacitors, 2 nF against 100 nF, and their 1 GOhm bridge is practically open.
    // Position 2 closes the bridge with 150 kOhm, so the path through X and the path through M
    // form a twin-T between T and Q.
    const double rbr[3] = {1e9, 1e9, 150e3};
    const double rsh[3] = {888e3, 888e3, 68e3};
    const double cul[3] = {2e-9, 100e-9, 2e-9};
    NodalNetwork net;
    net.source("S");
    net.resistor("S", "A", rs);
    // This series capacitor blocks DC, which is why the numerator has no constant term.
    net.capacitor("A", "T", 100e-9);
    net.resistor("T", "0", 100000.01);
    net.resistor("T", "X", 150000.01);
    net.capacitor("X", "0", 2e-9);
    net.resistor("X", "Q", rbr[ultraLow]);
    net.capacitor("T", "M", cul[ultraLow]);
    net.capacitor("M", "Q", cul[ultraLow]);
    net.resistor("M", "0", rsh[ultraLow]);
    // The gain pot is split at its wiper W: x = 0.25 leaves 750 kOhm above and 250 kOhm below.
    // Neither part may become zero, and the decoded position stays between 0.005 and 0.995.
    net.resistor("Q", "W", (1.0 - x) * 1e6);
    // The bypass across the upper part of the pot scales with the ultra high position, from about
    // 5 pF at 0.005 to 995 pF at 0.995.
    net.capacitor("Q", "W", u * 1e-9);
    net.resistor("W", "0", x * 1e6);
    net.capacitor("W", "P", 2.4e-12);
    addTriode(net, "W", "K", "P");
    net.resistor("K", "0", 1500.01);
    net.resistor("P", "0", 44000.01);
    return net;
}

// The source resistance comes first and the last argument is true on the final parameter call
// alone, so the three controls are set as one group.
PyrixLib::AmpegSVTInterstage23Channel1 makeInterstage(float gain, float ultraLow, float ultraHigh, double rs)
{
    PyrixLib::AmpegSVTInterstage23Channel1 f(48000.0f);
    f.sourceResistance = rs;
    f.setParameter(0, gain, false);
    f.setParameter(1, ultraLow, false);
    f.setParameter(2, ultraHigh, true);
    return f;
}

TEST(AmpegSVTInterstage, AgreesWithItsCircuitOverTheControlGrid)
{
    for (double rs : {1e-6, 2794.52})
        PyrixTest::forEachControlSetting(3, [&](const std::vector<double>& v) {
            const float gain = static_cast<float>(v[0]);
            const float ultraLow = static_cast<float>(v[1]);
            const float ultraHigh = static_cast<float>(v[2]);
            const auto f = makeInterstage(gain, ultraLow, ultraHigh, rs);
            // The positions come from the filter's own decoders, so this test judges the network
            // arithmetic alone. An error in the decoding would pass here and has to be caught by
            // DecodesItsControls.
            const double x = PyrixLib::AmpegSVTInterstage23Channel1::gainPosition(gain);
            const int p = PyrixLib::AmpegSVTInterstage23Channel1::ultraLowPosition(ultraLow);
            const double u = PyrixLib::AmpegSVTInterstage23Channel1::ultraHighPosition(ultraHigh);
            expectAgreement(interstageNetwork(x, p, u, rs), "W", f, kTableTolerance,
                            "gain " + std::to_string(v[0]) + ", ultra low " + std::to_string(v[1]) + ", ultra high " +
                                std::to_string(v[2]) + ", Rs " + std::to_string(rs));
        });
}

TEST(AmpegSVTInterstage, DecodesItsControls)
{
    using F = PyrixLib::AmpegSVTInterstage23Channel1;
    struct Case
    {
        float value;
        int position;
    };
    // The literal 0.3333333f rounds to the float just below one third and must stay in position 0,
    // while 1.0f / 3.0f opens position 1. Each boundary belongs to the higher position; a negative
    // value or NaN falls back to position 0.
    for (const Case& c :
         {Case{0.0f, 0}, Case{0.3333333f, 0}, Case{1.0f / 3.0f, 1}, Case{0.5f, 1}, Case{nextBelow(2.0f / 3.0f), 1},
          Case{2.0f / 3.0f, 2}, Case{1.0f, 2}, Case{-0.2f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(F::ultraLowPosition(c.value), c.position) << c.value;
    // The decoder returns a float constant widened to double. The float 0.005f is
    // 0.00499999988..., so comparing with the double 0.005 would fail an exact test.
    EXPECT_EQ(F::ultraHighPosition(nextBelow(0.5f)), static_cast<double>(0.005f));
    EXPECT_EQ(F::ultraHighPosition(0.5f), static_cast<double>(0.995f));
    EXPECT_EQ(F::ultraHighPosition(1.0f), static_cast<double>(0.995f));
    EXPECT_EQ(F::gainPosition(0.0f), F::gainPosition(0.005f));
    EXPECT_EQ(F::gainPosition(1.0f), F::gainPosition(0.995f));

    // Within a flat zone the coefficients are bit-identical.
    const auto a = makeInterstage(0.0f, 0.1f, 0.0f, 2794.52);
    // Each control differs from the first filter but stays in its zone: gain below 0.005, ultra
    // low below one third, ultra high below one half.
    const auto b = makeInterstage(0.004f, 0.3f, 0.2f, 2794.52);
    for (int k = 0; k <= 6; ++k)
    {
        EXPECT_EQ(a.analogDenominator[k], b.analogDenominator[k]);
        EXPECT_EQ(a.analogNumerator[k], b.analogNumerator[k]);
    }
    EXPECT_EQ(a.analogNumerator[0], 0.0);
}

TEST(AmpegSVTInterstage, MatchesTheWorkedExamples)
{
    struct Example
    {
        float gain, ultraLow, ultraHigh;
        // Coefficients of the numerator b and denominator a in ascending powers of s. Six
        // capacitors make the network sixth order, hence seven entries each.
        double a[7], b[7];
    };
    // The first example can be checked by hand at low frequency: 100 nF into about 100 kOhm gives
    // 0.01 s, and the pot's lower half receives 0.5 MOhm / 1001.15 MOhm of that through the 1 GOhm
    // bridge. The product, 4.99e-6, equals b1 / a0. The values also pin the scale of the
    // coefficients, which the response alone would not show.
    const Example examples[] = {
        {0.5f,
         0.0f,
         0.0f,
         {2.583235213e+14, 4.229556988e+12, 1.721150910e+10, 1.450338498e+07, 3.008149058e+03, 3.427614551e-02,
          4.558774237e-10},
         {0.0, 1.290005229e+09, 4.585436579e+06, 4.582797745e+06, 1.386488039e+03, 3.557982498e-03, 3.010122205e-10}},
        {0.25f,
         0.5f,
         1.0f,
         {2.583235213e+14, 7.720117597e+13, 3.583937288e+12, 2.579521169e+10, 1.194974227e+07, 1.370025054e+03,
          1.703238987e-04},
         {0.0, 6.450026145e+08, 1.150338540e+08, 5.728567855e+09, 5.993668831e+06, 1.282796685e+03, 1.123151878e-04}},
        {1.0f,
         1.0f,
         1.0f,
         {3.612014332e+11, 3.916539387e+09, 3.610310331e+06, 7.458196003e+02, 3.803952862e-02, 1.810847897e-07,
          2.100035012e-14},
         {0.0, 2.567110418e+09, 7.112502511e+05, 2.130123069e+02, 3.248222926e-02, 1.591649941e-07, 1.369232144e-14}},
    };
    for (const Example& e : examples)
    {
        const auto f = makeInterstage(e.gain, e.ultraLow, e.ultraHigh, 1000.0);
        for (int k = 0; k <= 6; ++k)
        {
            expectRelative(e.a[k], f.analogDenominator[k], 1e-9, "a" + std::to_string(k));
            expectRelative(e.b[k], f.analogNumerator[k], 1e-9, "b" + std::to_string(k));
        }
    }
    // With Rs = 0 the response tends to 1.
    const auto f = makeInterstage(0.3f, 0.9f, 1.0f, 0.0);
    // At high frequency the capacitors form an unbroken chain from the source to the wiper, A to T
    // to M to Q to W. The last link exists because the ultra high position never decodes to zero.
    expectRelative(f.analogDenominator[6], f.analogNumerator[6], 1e-14, "a6 = b6");
}

// ---- tone stack ------------------------------------------------------------

NodalNetwork toneStackNetwork(double x, double y, double rs)
{
    NodalNetwork net;
    net.source("S");
    net.resistor("S", "N1", rs);
    net.capacitor("N1", "A", 100e-9);
    net.resistor("A", "E1", 220e3);
    // The bass pot is split at its wiper Wb, with 500 pF across the upper part and 5 nF across the
    // lower part. Raising x moves the wiper towards the signal end.
    net.resistor("E1", "Wb", (1.0 - x) * 1e6);
    net.capacitor("E1", "Wb", 500e-12);
    net.resistor("Wb", "E2", x * 1e6);
    net.capacitor("Wb", "E2", 5e-9);
    net.resistor("E2", "0", 22e3);
    net.capacitor("A", "T1", 94e-12);
    net.resistor("T1", "O", (1.0 - y) * 1e6);
    net.resistor("O", "T2", y * 1e6);
    net.capacitor("T2", "0", 940e-12);
    // The 120 kOhm resistor joins the bass wiper to the treble wiper O, so the two controls
    // interact and cannot be checked as separate filters.
    net.resistor("Wb", "O", 120e3);
    net.capacitor("O", "G", 10e-9);
    // The grid leak returns to Y in the cathode circuit instead of to ground. Y follows the grid
    // at about 0.71 of its voltage, so the 1 MOhm loads the node like roughly 3.4 MOhm. Tying it
    // to ground would shift the low-frequency response.
    net.resistor("G", "Y", 1e6);
    addTriode(net, "G", "K", "P");
    net.resistor("K", "Y", 560.0);
    net.resistor("Y", "0", 7500.0);
    net.resistor("P", "0", PyrixLib::parallelResistance(1e6, 220e3));
    net.capacitor("G", "P", 2.4e-12);
    return net;
}

PyrixLib::AmpegSVTTonestackChannel1 makeToneStack(float bass, float treble, double rs)
{
    PyrixLib::AmpegSVTTonestackChannel1 f(48000.0f);
    f.sourceResistance = rs;
    f.setParameter(0, bass, false);
    f.setParameter(1, treble, true);
    return f;
}

TEST(AmpegSVTTonestack, AgreesWithItsCircuitOverTheControlGrid)
{
    // The tight circuit tolerance applies here, unlike in the interstage test, because the
    // coefficients are not evaluated from rounded tables.
    for (double rs : {1e-6, 38238.30})
        PyrixTest::forEachControlSetting(2, [&](const std::vector<double>& v) {
            const auto f = makeToneStack(static_cast<float>(v[0]), static_cast<float>(v[1]), rs);
            const double x = PyrixLib::AmpegSVTTonestackChannel1::potPosition(static_cast<float>(v[0]));
            const double y = PyrixLib::AmpegSVTTonestackChannel1::potPosition(static_cast<float>(v[1]));
            expectAgreement(toneStackNetwork(x, y, rs), "G", f, kCircuitTolerance,
                            "bass " + std::to_string(v[0]) + ", treble " + std::to_string(v[1]) + ", Rs " +
                                std::to_string(rs));
        });
}

TEST(AmpegSVTTonestack, MatchesTheWorkedExampleAndTheMeasuredLevels)
{
    double a[8], b[8];
    // This function takes wiper positions, not control values, so 0.5 and 0.25 bypass the pot
    // taper; a control value of 0.5 would decode to 0.1538.
    PyrixLib::ampegSvtTonestack(0.5, 0.25, 1000.0, a, b);
    const double ea[8] = {3.068878689e+05, 5.190071233e+04, 1.617609813e+03, 3.387036195e+00,
                          1.312646301e-03, 1.485275326e-07, 5.375372481e-12, 1.785124824e-17};
    // The first two terms are zero because two series capacitors, 100 nF at the input and 10 nF at
    // the grid, each block DC.
    const double eb[8] = {
        0.0, 0.0, 5.528675710e+02, 4.178247758e-01, 1.273527730e-04, 1.718479070e-08, 7.428347709e-13, 2.641385726e-19};
    for (int k = 0; k < 8; ++k)
    {
        expectRelative(ea[k], a[k], 1e-9, "a" + std::to_string(k));
        expectRelative(eb[k], b[k], 1e-9, "b" + std::to_string(k));
    }

    struct Level
    {
        float bass, treble;
        double db40, db1k, db10k;
    };
    for (const Level& l :
         {Level{0, 0, -33.68, -21.62, -33.03}, Level{0.5f, 0.5f, -18.17, -21.93, -20.27},
          Level{1, 0, -3.57, -20.90, -33.29}, Level{0, 1, -33.77, -19.74, -8.01}, Level{1, 1, -3.68, -20.91, -8.20}})
    {
        const auto f = makeToneStack(l.bass, l.treble, 38238.30);
        // The table gives levels to two decimals, so 0.006 dB allows for its rounding of 0.005 dB
        // plus a small margin.
        EXPECT_NEAR(toDb(classResponse(f, 40.0)), l.db40, 0.006);
        EXPECT_NEAR(toDb(classResponse(f, 1000.0)), l.db1k, 0.006);
        EXPECT_NEAR(toDb(classResponse(f, 10000.0)), l.db10k, 0.006);
    }
}

TEST(AmpegSVTTonestack, PotEndsAreFlat)
{
    using F = PyrixLib::AmpegSVTTonestackChannel1;
    // The expected positions fit the taper v / (5.5 - 4.5 v), held between 0.005f and 0.995f; for
    // v = 0.5 that is 0.5 / 3.25 = 0.1538. The first and third inputs are neighbouring floats, so
    // they mark exactly where the lower flat zone ends.
    EXPECT_EQ(F::potPosition(0.026894865557551384f), 0.004999999888241291);
    EXPECT_EQ(F::potPosition(-3.0f), 0.004999999888241291);
    EXPECT_EQ(F::potPosition(0.026894867420196533f), 0.005000000353902578);
    EXPECT_EQ(F::potPosition(0.9990872144699097f), 0.9950000047683716);
    EXPECT_EQ(F::potPosition(0.5f), 0.1538461595773697);
    const auto a = makeToneStack(0.0f, 1.0f, 1000.0);
    // Both controls are inside the flat zones found above: 0.02 is below 0.0269 and 0.9995 is
    // above 0.99909.
    const auto b = makeToneStack(0.02f, 0.9995f, 1000.0);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(a.analogDenominator[k], b.analogDenominator[k]);
        EXPECT_EQ(a.analogNumerator[k], b.analogNumerator[k]);
    }
    EXPECT_EQ(a.analogNumerator[0], 0.0);
    EXPECT_EQ(a.analogNumerator[1], 0.0);
    // The leading terms are tiny but must not vanish. Their ratio is the gain at very high
    // frequency; in the worked example it is 2.64e-19 / 1.785e-17, or about 0.015.
    EXPECT_GT(a.analogNumerator[7], 0.0);
    EXPECT_GT(a.analogDenominator[7], 0.0);
}

// ---- mid control -----------------------------------------------------------

// The per-position tables (polynomials in x), an independent rendering of the
// network's coefficients.
struct MidPositionTable
{
    // The first index is the power of s and the second the power of x, both ascending.
    double a[5][3];
    double b[5][3];
};

// The outer index is the range position. The rows for s^0 and s^4 have no x terms, so the gain at
// both frequency extremes does not depend on the mids pot.
const MidPositionTable kMidTables[3] = {
    {{{4.561617609e+31, 0, 0},
      {2.545336931e+31, 2.280808805e+30, 0},
      {6.936353418e+29, 8.847248025e+28, -7.754749935e+28},
      {1.549258323e+27, 1.054037426e+28, -1.194706213e+28},
      {2.434559344e+23, 0, 0}},
     {{4.504225556e+31, 0, 0},
      {2.516668079e+31, 2.252112778e+30, 0},
      {6.861825095e+29, 8.903703224e+28, -7.657183444e+28},
      {1.756144349e+26, 1.307298670e+28, -1.148743016e+28},
      {2.355068128e+23, 0, 0}}},
    {{{4.561617609e+31, 0, 0},
      {1.692314399e+31, 3.421213207e+29, 0},
      {3.627138104e+29, 1.327087204e+28, -1.163212490e+28},
      {2.312324127e+26, 1.581056140e+27, -1.792059319e+27},
      {1.369439631e+22, 0, 0}},
     {{4.504225556e+31, 0, 0},
      {1.674377862e+31, 3.378169167e+29, 0},
      {3.531499869e+29, 1.335555484e+28, -1.148577517e+28},
      {2.519786142e+25, 1.960948005e+27, -1.723114524e+27},
      {1.324725822e+22, 0, 0}}},
    {{{4.561617609e+31, 0, 0},
      {1.574898357e+31, 7.526669055e+28, 0},
      {3.171662733e+29, 2.919591848e+27, -2.559067479e+27},
      {5.076937324e+25, 3.478323507e+26, -3.942530503e+26},
      {1.004255730e+21, 0, 0}},
     {{4.504225556e+31, 0, 0},
      {1.558439091e+31, 7.431972167e+28, 0},
      {3.073118423e+29, 2.938222064e+27, -2.526870537e+27},
      {5.442830778e+24, 4.314085612e+26, -3.790851953e+26},
      {9.714656029e+20, 0, 0}}},
};

PyrixLib::AmpegSVTMidControlChannel1 makeMid(float mids, float range)
{
    PyrixLib::AmpegSVTMidControlChannel1 f(48000.0f);
    f.setParameter(0, mids, false);
    f.setParameter(1, range, true);
    return f;
}

TEST(AmpegSVTMidControl, AgreesWithItsPositionTablesOverTheControlGrid)
{
    PyrixTest::forEachControlSetting(2, [&](const std::vector<double>& v) {
        const float mids = static_cast<float>(v[0]);
        const float range = static_cast<float>(v[1]);
        const auto f = makeMid(mids, range);
        // The selector is decoded again here instead of asking the class, so a wrong boundary in
        // the filter shows up as a mismatch against the table.
        const int p = range >= 2.0f / 3.0f ? 2 : (range >= 1.0f / 3.0f ? 1 : 0);
        const double x = PyrixLib::AmpegSVTMidControlChannel1::potPosition(mids);
        double a[5], b[5];
        for (int k = 0; k < 5; ++k)
        {
            // Near x = 0.995 large terms cancel. For a3 in position 0, 1.549e27 + 1.0488e28 -
            // 1.1828e28 leaves about 2.1e26, so roughly two of the table's ten digits are lost.
            // This is the reason for the wider table tolerance.
            a[k] = kMidTables[p].a[k][0] + x * kMidTables[p].a[k][1] + x * x * kMidTables[p].a[k][2];
            b[k] = kMidTables[p].b[k][0] + x * kMidTables[p].b[k][1] + x * x * kMidTables[p].b[k][2];
        }
        auto expected = [&](double hz) { return PyrixTest::analogResponse(a, 5, b, 5, hz); };
        auto actual = [&](double hz) { return classResponse(f, hz); };
        const std::string context = "mids " + std::to_string(v[0]) + ", range " + std::to_string(v[1]);
        EXPECT_TRUE(
            PyrixTest::responsesAgree(expected, actual, audioFrequencies(), kDbTolerance, kDegreeTolerance, context));
        for (double hz : audioFrequencies())
            EXPECT_LE(relativeError(expected(hz), actual(hz)), kTableTolerance) << context << " at " << hz;
    });
}

TEST(AmpegSVTMidControl, DecodesItsSelectorAndPot)
{
    using F = PyrixLib::AmpegSVTMidControlChannel1;
    struct Case
    {
        float value;
        double capacitance;
    };
    // The selector picks 1 uF, 150 nF or 33 nF, with each boundary belonging to the higher
    // position. Values somewhat outside 0 to 1 still select the end positions, but -1/3 and 4/3
    // select nothing and return zero capacitance.
    for (const Case& c : {Case{0.3333333432674408f, 150e-9}, Case{0.3333333134651184f, 1e-6},
                          Case{0.6666666865348816f, 33e-9}, Case{0.6666666269302368f, 150e-9}, Case{1.0f, 33e-9},
                          Case{-0.3f, 1e-6}, Case{1.3f, 33e-9}, Case{-1.0f / 3.0f, 0.0}, Case{4.0f / 3.0f, 0.0}})
        EXPECT_EQ(F::resonator(c.value).capacitance, c.capacitance) << c.value;
    EXPECT_EQ(F::potPosition(-1.0f), 0.004999999888241291);
    EXPECT_EQ(F::potPosition(2.0f), 0.9950000047683716);

    // A range of 2.0 selects no resonator, so the network loses order and its highest terms must
    // be exactly zero.
    const auto none = makeMid(0.7f, 2.0f);
    EXPECT_EQ(none.analogDenominator[3], 0.0);
    EXPECT_EQ(none.analogNumerator[4], 0.0);
}

TEST(AmpegSVTMidControl, BoostsAndCutsAtTheSelectedFrequency)
{
    struct Peak
    {
        float range;
        double hz, boostDb, cutDb;
    };
    for (const Peak& p :
         {Peak{0.0f, 270.0, 19.1, -16.7}, Peak{0.5f, 820.0, 19.2, -16.8}, Peak{1.0f, 2830.0, 19.2, -16.9}})
    {
        const auto boost = makeMid(0.995f, p.range);
        const auto cut = makeMid(0.005f, p.range);
        const auto flat = makeMid(0.5f, p.range);
        // The starting values lie far outside any real level, so the first frequency replaces
        // them.
        double best = -1e9, bestHz = 0.0, worst = 1e9, flatMin = 1e9, flatMax = -1e9;
        for (double hz : PyrixTest::logFrequencies(10.0, 20000.0, 2000))
        {
            const double db = toDb(classResponse(boost, hz));
            if (db > best)
            {
                best = db;
                bestHz = hz;
            }
            worst = std::fmin(worst, toDb(classResponse(cut, hz)));
            flatMin = std::fmin(flatMin, toDb(classResponse(flat, hz)));
            flatMax = std::fmax(flatMax, toDb(classResponse(flat, hz)));
        }
        EXPECT_NEAR(best, p.boostDb, 0.06);
        // The peak frequency may be off by 5 percent, for example 13.5 Hz at 270 Hz, while its
        // height is held to 0.06 dB.
        EXPECT_NEAR(bestHz, p.hz, 0.05 * p.hz);
        EXPECT_NEAR(worst, p.cutDb, 0.06);
        EXPECT_GE(flatMin, -0.285);
        EXPECT_LE(flatMax, 0.02);
        // These are the limits at DC and at very high frequency, the same for the three ranges:
        // 4.504225556 / 4.561617609 = 0.98742, and b4 / a4 = 0.96735. The second is -0.288 dB,
        // just under the lower bound allowed for the flat setting.
        EXPECT_NEAR(boost.analogNumerator[0] / boost.analogDenominator[0], 0.98742, 1e-5);
        EXPECT_NEAR(cut.analogNumerator[4] / cut.analogDenominator[4], 0.96735, 1e-5);
    }
}

// ---- linearised power amp --------------------------------------------------

TEST(AmpegSVTPowerAmp, DefaultBalanceGivesTheTabulatedNetwork)
{
    const PyrixLib::AmpegSVTLinearizedPowerAmp a(0, 48000.0f);
    const PyrixLib::AmpegSVTLinearizedPowerAmp b(1, 48000.0f);
    // The default balance corresponds to a control value of 0.5, about 2307.7 ohm. The float
    // division is widened afterwards to reproduce the decoder's rounding, which a tolerance of
    // 1e-15 requires.
    const double r = 15000.0 * static_cast<double>(0.5f / 3.25f);
    expectRelative(-1.05888870062197e34 + r * -4.45932974890504e30, a.analogDenominator[0], 1e-15, "a0");
    // The two parts have opposite signs, so a1 is negative only while r is above about 951 ohm. At
    // the default it is about -9.58e28.
    expectRelative(6.71747450460721e28 + r * -7.06105537219928e25, a.analogDenominator[1], 1e-15, "a1");
    expectRelative(-1.72494138393882e36 + r * -1.72821439857822e33, b.analogNumerator[0], 1e-15, "b0");
    EXPECT_EQ(a.analogNumerator[2], 0.0);
    // Both outputs share one real zero at -3.76e7 rad/s, since b2 is zero and the numerator is
    // first order.
    for (const auto* f : {&a, &b})
        expectRelative(3.7594709031e7, f->analogNumerator[0] / f->analogNumerator[1], 1e-10, "zero");
    EXPECT_NEAR(a.analogNumerator[0] / a.analogDenominator[0], -2376.8, 0.1);
    // Worked through, b0 is about -5.713e36 and a0 about -2.088e34, which gives 273.6. The other
    // output has the opposite sign and a larger gain.
    EXPECT_NEAR(b.analogNumerator[0] / b.analogDenominator[0], 273.6, 0.1);
    const double* d = a.analogDenominator;
    // The poles are the roots of d2 s^2 + d1 s + d0, real at this balance: about 35 kHz and 2.06
    // MHz when divided by 2 pi. Because d2 is negative, the plus sign does not give the larger
    // root, so they are sorted with fmax and fmin.
    const double disc = std::sqrt(d[1] * d[1] - 4.0 * d[2] * d[0]);
    const double p1 = (-d[1] + disc) / (2.0 * d[2]);
    const double p2 = (-d[1] - disc) / (2.0 * d[2]);
    EXPECT_NEAR(std::fmax(p1, p2), -2.2175e5, 0.001e5);
    EXPECT_NEAR(std::fmin(p1, p2), -1.2946e7, 0.001e7);
}

TEST(AmpegSVTPowerAmp, StaysStableForEveryBalance)
{
    PyrixLib::AmpegSVTLinearizedPowerAmp f(0, 48000.0f);
    // The sweep runs past both ends of the control to cover out-of-range values too.
    for (float v = -1.0f; v <= 2.0f; v += 0.01f)
    {
        f.setParameter(0, v, true);
        const double* d = f.analogDenominator;
        // Second order, all coefficients of one sign: both poles in the left
        // half-plane, with damping of at least 0.19.
        EXPECT_TRUE((d[0] < 0.0 && d[1] < 0.0 && d[2] < 0.0)) << v;
        // The damping ratio is d1 / (2 sqrt(d0 d2)). The product under the root is positive when
        // the signs agree, and the minus sign makes up for d1 being negative.
        EXPECT_GE(d[1] / (-2.0 * std::sqrt(d[0] * d[2])), 0.19) << v;
        const double* z = f.digitalDenominator;
        // Together with the next check this is the stability triangle of z^2 + z1 z + z2: both
        // digital poles lie inside the unit circle exactly when the two conditions hold. It covers
        // the conversion to the sample rate as well as the analog poles.
        EXPECT_LT(std::fabs(z[2]), 1.0) << v;
        EXPECT_LT(std::fabs(z[1]), 1.0 + z[2]) << v;
    }
    // Above the held range the pot decodes as tabulated.
    EXPECT_EQ(PyrixLib::AmpegSVTLinearizedPowerAmp::potResistance(1.0f), 15000.0 * static_cast<double>(0.995f));
    EXPECT_EQ(PyrixLib::AmpegSVTLinearizedPowerAmp::potResistance(0.5f), 15000.0 * static_cast<double>(0.5f / 3.25f));
    // At the low end the pot is held at 1/15 of its track, or 1000 ohm. That keeps r above the 951
    // ohm at which a1 would change sign and the poles would leave the left half-plane, so lowering
    // this limit can make the filter unstable.
    EXPECT_EQ(PyrixLib::AmpegSVTLinearizedPowerAmp::potResistance(0.0f), 15000.0 * static_cast<double>(1.0f / 15.0f));
}
} // namespace
