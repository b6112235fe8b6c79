#include "amps/ts999/TS999.h"
#include "amps/ts999/TS999DiodeClipper.h"
#include "amps/ts999/TS999InverseTable.h"
#include "amps/ts999/TS999JunctionLaw.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"
#include "tests/amps/support/ModelTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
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
                Law clipper = [a, asymmetric](double d) {
                    double current = 0.0, byVa = 0.0, byVb = 0.0;
                    if (asymmetric)
                        kShockleyAntiparallelDiodes.evaluateAsymmetric(0.0, d, &current, &byVa, &byVb);
                    else
                        kShockleyAntiparallelDiodes.evaluateSymmetric(0.0, d, &current, &byVa, &byVb);
                    return std::pair{current + a * d, byVb + a};
                };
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

// Renders in with a drive change to r1 before the first sample, in blocks of
// blockSize, giving the worker time to finish after the first block; notes
// the first sample rendered from the new tables.
std::vector<double> renderChanged(TS999DiodeClipper& clipper, double r1, const std::vector<double>& in,
                                  std::size_t blockSize, std::size_t& firstFromTables)
{
    clipper.setFeedbackResistance(r1);
    EXPECT_FALSE(clipper.hasCurrentTables());
    std::vector<double> out(in.size());
    firstFromTables = in.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::size_t start = 0; start < in.size(); start += blockSize)
    {
        clipper.adoptTables();
        for (std::size_t i = start; i < std::min(in.size(), start + blockSize); ++i)
        {
            out[i] = clipper.processSample(in[i]);
            if (clipper.hasCurrentTables() && firstFromTables == in.size())
                firstFromTables = i + 1;
        }
        while (start == 0 && !clipper.hasFinishedTables() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}
} // namespace

TEST(TS999DiodeClipper, DriveChangeActsAtOnceAndItsTablesTakeOverAfterAFixedDelay)
{
    const double low = TS999::feedbackResistanceFor(0.1f), high = TS999::feedbackResistanceFor(0.9f);
    const auto in = loudSine(static_cast<int>((TS999DiodeClipper::kAdoptionDelaySeconds + 0.05) * kRate));

    // The clipper with tables built for the high drive from the start.
    TS999DiodeClipper settled = makeClipper(high);
    ASSERT_TRUE(settled.hasCurrentTables());
    std::vector<double> expected(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        expected[i] = settled.processSample(in[i]);

    // Changed from the low drive: the change acts on the next sample (by
    // Newton until the tables take over), the same for any block split.
    const auto delay = static_cast<std::size_t>(TS999DiodeClipper::kAdoptionDelaySeconds * kRate);
    std::vector<std::vector<double>> outputs;
    for (std::size_t blockSize : {64u, 7u, 1000u})
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        TS999DiodeClipper changed = makeClipper(low);
        std::size_t firstFromTables = 0;
        outputs.push_back(renderChanged(changed, high, in, blockSize, firstFromTables));
        EXPECT_TRUE(changed.hasCurrentTables());
        EXPECT_EQ(firstFromTables, delay + 1);
        EXPECT_LE(PyrixTest::largestDifference(outputs.back(), expected), 1e-8 * PyrixTest::peakOf(expected));
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);

    // Synchronous completion, for offline use, gives the settled clipper.
    TS999DiodeClipper offline = makeClipper(low);
    offline.setFeedbackResistance(high);
    offline.completeTables();
    EXPECT_TRUE(offline.hasCurrentTables());
    std::vector<double> completed(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        completed[i] = offline.processSample(in[i]);
    EXPECT_EQ(completed, expected);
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

// A pedal held by a static object constructed before the table worker's
// first use is destroyed at exit after every static constructed later: it
// still takes itself off the worker's list then, so the worker must outlive
// it (a use after free at exit otherwise, as a sanitizer build reports).
TEST(TS999TableWorker, APedalHeldByAStaticObjectIsDestroyedCleanlyAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct Holder
            {
                Holder() {}
                std::unique_ptr<TS999> pedal;
            };
            static Holder holder;
            holder.pedal = std::make_unique<TS999>(48000.0f);
            holder.pedal->setParameter(1, 0.7f);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
