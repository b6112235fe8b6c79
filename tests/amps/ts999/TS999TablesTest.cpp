#include "amps/ts999/TS999.h"
#include "amps/ts999/TS999ClipperLaw.h"
#include "amps/ts999/TS999DiodeClipper.h"
#include "amps/ts999/TS999InverseTable.h"
#include "amps/ts999/TS999Tables.h"
#include "amps/ts999/TS999JunctionLaw.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "tests/amps/support/ModelTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace PyrixLib;

namespace
{
using Law = std::function<std::pair<double, double>(double)>;

struct TabulatedLaw
{
    const char* label;
    Law law;
    double conductance; // the linear part, for the bracket
};

// The pedal's three laws at the rates it runs at.
std::vector<TabulatedLaw> laws()
{
    std::vector<TabulatedLaw> all;
    for (double rate : {48000.0, 176400.0, 192000.0, 384000.0})
    {
        // Input buffer: Is (Gc + Gr), Ge Gr + Gc Ge + Gc Gr.
        const double gc = 2.0 * rate * TS999InputBuffer::kOutputCapacitance, ge = 1e-4, gr = 1e-4;
        const TS999JunctionLaw input{TS999InputBuffer::kSaturationCurrent * (gc + gr), ge * gr + gc * ge + gc * gr,
                                     TS999InputBuffer::kInverseThermalVoltage};
        all.push_back({"input buffer", input, input.conductance});
        for (double r1 : {TS999::feedbackResistanceFor(0.0f), TS999::feedbackResistanceFor(1.0f)})
            for (bool asymmetric : {false, true})
            {
                const double a = 2.0 * rate * TS999::kFeedbackCapacitance + 1.0 / r1;
                const TS999ClipperLaw clipper{&kShockleyAntiparallelDiodes, asymmetric, a};
                all.push_back({asymmetric ? "asymmetric clipper" : "symmetric clipper", clipper, a});
            }
    }
    return all;
}

std::pair<double, double> bracketFor(double y, double conductance)
{
    const double bound = y / conductance;
    return bound < 0.0 ? std::pair{bound, 0.0} : std::pair{0.0, bound};
}

double exactInverse(const TabulatedLaw& l, double y)
{
    const auto [lo, hi] = bracketFor(y, l.conductance);
    return TS999InverseTable::solve(l.law, y, lo, hi, 0.5 * (lo + hi), 0.0);
}
} // namespace

TEST(TS999InverseTable, MatchesTheExactInverseOverItsWholeRange)
{
    for (const TabulatedLaw& l : laws())
    {
        SCOPED_TRACE(l.label);
        TS999InverseTable table;
        table.build(l.law, [&](double y) { return bracketFor(y, l.conductance); });
        double worst = 0.0;
        // Log-spaced magnitudes from below the linear part to the table's
        // top, with both ends of a cell and points inside it, either sign.
        for (double m = 0x1p-44; m < 0x1p-2; m *= 1.0 + 1.0 / 97.0)
            for (double y : {m, -m, std::nextafter(m, 0.0), -std::nextafter(m, 0.0)})
            {
                double x = std::numeric_limits<double>::quiet_NaN();
                ASSERT_TRUE(table.lookup(y, x)) << y;
                ASSERT_TRUE(std::isfinite(x)) << y;
                const double exact = exactInverse(l, y);
                // The same root: the law through x gives back y.
                worst = std::max(worst, std::fabs(x - exact));
            }
        // Diode and junction voltages of up to a volt or so, to well under a
        // nanovolt of the exact root.
        EXPECT_LE(worst, 2e-8);
        EXPECT_GT(worst, 0.0);
    }
}

TEST(TS999InverseTable, HasNoAnswerOutsideItsRangeAndForNonFiniteInput)
{
    const TabulatedLaw l = laws().front();
    TS999InverseTable table;
    table.build(l.law, [&](double y) { return bracketFor(y, l.conductance); });
    const double outside[] = {0.25,
                              -0.25,
                              1.0,
                              -3.0e5,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double y : outside)
    {
        double x = 7.0;
        EXPECT_FALSE(table.lookup(y, x)) << y;
        EXPECT_EQ(x, 7.0) << y;
    }
    // Zero and the subnormals fall on the line through the origin.
    for (double y : {0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1e-300, -1e-20})
    {
        double x = 7.0;
        ASSERT_TRUE(table.lookup(y, x)) << y;
        EXPECT_NEAR(x, y / l.law(0.0).second, 1e-30) << y;
    }
}

TEST(TS999InverseTable, BracketedNewtonConvergesFromFarAboveTheRoot)
{
    // Newton alone walks down an exponential by 1/k a step from a start far
    // above the root (tens of volts for a diode): the bracketed solve must
    // still reach the root.
    for (const TabulatedLaw& l : laws())
        for (double y : {1e-9, 3e-4, -2e-3, 0.2})
            for (double guess : {-40.0, -5.0, 0.0, 5.0, 40.0, std::numeric_limits<double>::quiet_NaN()})
            {
                SCOPED_TRACE(testing::Message() << l.label << " y " << y << " from " << guess);
                const auto [lo, hi] = bracketFor(y, l.conductance);
                const double x = TS999InverseTable::solve(l.law, y, lo, hi, guess, 1e-12);
                ASSERT_TRUE(std::isfinite(x));
                EXPECT_NEAR(x, exactInverse(l, y), 1e-11);
            }
}

namespace
{
constexpr double kRate = 192000.0;

TS999DiodeClipper makeClipper(double r1)
{
    return TS999DiodeClipper(&kShockleyAntiparallelDiodes, r1, TS999::kGroundLegResistance,
                             TS999::kGroundLegCapacitance, TS999::kFeedbackCapacitance, kRate);
}

std::vector<double> loudSine(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = 2.0 * std::sin(2.0 * M_PI * 330.0 * i / kRate);
    return x;
}

} // namespace

TEST(TS999ClipperTable, MatchesTheExactRootForAnyDriveBetweenItsGridPoints)
{
    // Drives on and between the grid points, for the rates the pedal runs at
    // (four times 32 kHz up to four times 96 kHz, and 48 kHz alone; the
    // clipper takes kOversampling steps a sample).
    const float drives[] = {0.0f, 0.013f, 0.1f, 0.25f, 0.333f, 0.5f, 0.61f, 0.777f, 0.9f, 0.987f, 1.0f};
    for (double rate : {48000.0, 128000.0, 176400.0, 192000.0, 384000.0})
        for (bool asymmetric : {false, true})
        {
            SCOPED_TRACE(testing::Message() << rate << (asymmetric ? " asymmetric" : " symmetric"));
            const auto tables = TS999Tables::forRate(rate);
            const TS999ClipperTable& table = tables->getClipper(asymmetric);
            const double gf = TS999DiodeClipper::feedbackConductanceFor(TS999::kFeedbackCapacitance,
                                                                        TS999DiodeClipper::stepRateFor(rate));
            double worst = 0.0;
            for (float drive : drives)
            {
                const double a = gf + 1.0 / TS999::feedbackResistanceFor(drive);
                TS999ClipperTable::Cells cells;
                ASSERT_TRUE(table.cellsFor(a, cells)) << drive;
                const TabulatedLaw l{"clipper", TS999ClipperLaw{&kShockleyAntiparallelDiodes, asymmetric, a}, a};
                // Diode currents from far below the knee to tens of
                // milliamperes, either sign, the line near zero included.
                for (double m = 1e-16; m < 5e-3; m *= 1.0 + 1.0 / 53.0)
                    for (double c : {m, -m})
                    {
                        double d = std::numeric_limits<double>::quiet_NaN();
                        ASSERT_TRUE(cells.lookup(c, d)) << c;
                        worst = std::max(worst, std::fabs(d - exactInverse(l, c)));
                    }
            }
            RecordProperty(
                (testing::Message() << "worst_volts_" << rate << (asymmetric ? "_asym" : "_sym")).GetString(),
                (testing::Message() << worst).GetString());
            EXPECT_LE(worst, 1e-9);
        }
}

TEST(TS999ClipperTable, HasNoAnswerBeyondTheDriveRangeOrItsTop)
{
    const auto tables = TS999Tables::forRate(kRate);
    const TS999ClipperTable& table = tables->getClipper(false);
    const double gf =
        TS999DiodeClipper::feedbackConductanceFor(TS999::kFeedbackCapacitance, TS999DiodeClipper::stepRateFor(kRate));
    TS999ClipperTable::Cells cells;
    for (double a : {gf + 1.0 / 40000.0, gf + 1.0 / 2e6, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(table.cellsFor(a, cells)) << a;
    ASSERT_TRUE(table.cellsFor(gf + 1.0 / 300000.0, cells));
    for (double c : {0.1, -0.1, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    {
        double d = 7.0;
        EXPECT_FALSE(cells.lookup(c, d)) << c;
        EXPECT_EQ(d, 7.0);
    }
}

TEST(TS999Tables, OneSetPerRateIsSharedByEveryPedal)
{
    const auto first = TS999Tables::forRate(176400.0);
    EXPECT_EQ(TS999Tables::forRate(176400.0).get(), first.get());
    EXPECT_NE(TS999Tables::forRate(192000.0).get(), first.get());
    EXPECT_EQ(first->getSampleRate(), 176400.0);
    // The whole drive range of both diode pairs in a few megabytes.
    EXPECT_LT(first->getClipper(false).getBytes() + first->getClipper(true).getBytes(), 8u << 20);
}

TEST(TS999DiodeClipper, DriveChangeTakesTheTableAtOnce)
{
    // A clipper whose drive moves gives, from the change on, what one built
    // for the new drive gives: bit for bit, whatever was before.
    const auto in = loudSine(static_cast<int>(0.05 * kRate));
    for (float to : {0.05f, 0.5f, 0.93f})
    {
        SCOPED_TRACE(to);
        const double high = TS999::feedbackResistanceFor(to);
        TS999DiodeClipper settled = makeClipper(high);
        TS999DiodeClipper changed = makeClipper(TS999::feedbackResistanceFor(0.3f));
        changed.setFeedbackResistance(high);
        EXPECT_TRUE(changed.hasCurrentTables());
        for (double x : in)
            ASSERT_EQ(changed.processSample(x), settled.processSample(x));
    }
    // Outside the drive range the clipper solves by Newton.
    TS999DiodeClipper beyond = makeClipper(TS999::feedbackResistanceFor(1.2f));
    EXPECT_FALSE(beyond.hasCurrentTables());
    for (double x : in)
        ASSERT_TRUE(std::isfinite(beyond.processSample(x)));
}

TEST(TS999DiodeClipper, DiodeModeSwitchNeedsNoNewTables)
{
    TS999DiodeClipper clipper = makeClipper(TS999::feedbackResistanceFor(0.7f));
    clipper.setDiodeMode(1);
    EXPECT_TRUE(clipper.isAsymmetric());
    EXPECT_TRUE(clipper.hasCurrentTables());
    // The asymmetric pair clips the negative half later than the positive one.
    double top = 0.0, bottom = 0.0;
    for (double x : loudSine(4800))
    {
        const double d = clipper.processSample(x) - x;
        top = std::max(top, d);
        bottom = std::min(bottom, d);
    }
    EXPECT_GT(-bottom, 1.5 * top);
}

TEST(TS999DiodeClipper, NonFiniteInputClearsTheStateAndHugeInputStaysFinite)
{
    TS999DiodeClipper clipper = makeClipper(TS999::feedbackResistanceFor(1.0f));
    for (double x : loudSine(200))
        clipper.processSample(x);
    EXPECT_EQ(clipper.processSample(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(clipper.processSample(std::numeric_limits<double>::infinity()), 0.0);
    TS999DiodeClipper fresh = makeClipper(TS999::feedbackResistanceFor(1.0f));
    // After the clear it renders as a fresh clipper does.
    for (double x : loudSine(200))
        EXPECT_EQ(clipper.processSample(x), fresh.processSample(x));
    // Far outside the table (kilovolts) the Newton fallback still converges.
    for (double x : {3000.0, -3000.0, 1e6})
        EXPECT_TRUE(std::isfinite(clipper.processSample(x))) << x;
}
