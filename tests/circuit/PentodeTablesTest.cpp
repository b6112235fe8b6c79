/*
 * Holds the built-in pentode tables against a list of reference ranges and point counts, then
 * follows them into the stages that play them. forAmp() yields one shared table set per amplifier,
 * get() gives a view of x, y and count for a type, a tube and a kind of curve, and install() hands
 * the curves to types 0 to 2 of a parametric stage. Grids are compared exactly, curve values
 * mostly within tolerances, and shared curves by address. A stage that gets its tables after
 * construction must also have its output filters primed before silence in gives silence out.
 */
#include "circuit/stages/PentodeTableLoaders.h"
#include "circuit/stages/PentodeTables.h"
#include "circuit/stages/PentodeTubeModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace PyrixLib;

namespace
{
struct Expected
{
    PentodeTableAmp amp;
    const char* name;
    double supply;
    int type;
    int tube;
    double lo, hi;
    int points;
    int gridPoints;
    // Rows that leave this out get 5.0; the Uberschall rows allow 5.1 and the AmpegSVT rows 7.5.
    double topVoltageMax = 5.0; // plate voltage at the top of the sweep stays below this
};

// Point counts and ranges of the shipped tables.
const Expected kExpected[] = {
    {PentodeTableAmp::bassman, "Bassman", 432, 0, 0, -216, 64, 2801, 662},
    {PentodeTableAmp::bassman, "Bassman", 432, 0, 1, -198, 62, 2601, 640},
    {PentodeTableAmp::bassman, "Bassman", 432, 1, 0, -265, 64, 3291, 662},
    {PentodeTableAmp::bassman, "Bassman", 432, 1, 1, -244, 62, 3061, 640},
    {PentodeTableAmp::bassman, "Bassman", 432, 2, 0, -380, 64, 4441, 662},
    {PentodeTableAmp::bassman, "Bassman", 432, 2, 1, -348, 62, 4101, 640},
    {PentodeTableAmp::superReverb, "SuperReverb", 465, 0, 0, -231, 109, 3401, 1112},
    {PentodeTableAmp::superReverb, "SuperReverb", 465, 0, 1, -212, 119, 3311, 1210},
    {PentodeTableAmp::superReverb, "SuperReverb", 465, 1, 0, -284, 109, 3931, 1112},
    {PentodeTableAmp::superReverb, "SuperReverb", 465, 1, 1, -261, 119, 3801, 1210},
    {PentodeTableAmp::superReverb, "SuperReverb", 465, 2, 0, -408, 109, 5171, 1112},
    {PentodeTableAmp::superReverb, "SuperReverb", 465, 2, 1, -373, 119, 4921, 1210},
    {PentodeTableAmp::jcm800, "Jcm800", 467, 0, 0, -233, 243, 4761, 2452},
    {PentodeTableAmp::jcm800, "Jcm800", 467, 0, 1, -214, 286, 5001, 2880},
    {PentodeTableAmp::jcm800, "Jcm800", 467, 1, 0, -286, 243, 5291, 2452},
    {PentodeTableAmp::jcm800, "Jcm800", 467, 1, 1, -263, 286, 5491, 2880},
    {PentodeTableAmp::jcm800, "Jcm800", 467, 2, 0, -411, 243, 6541, 2452},
    {PentodeTableAmp::jcm800, "Jcm800", 467, 2, 1, -376, 286, 6621, 2880},
    {PentodeTableAmp::plexi1987, "Plexi1987", 450, 0, 0, -223, 242, 4651, 2442},
    {PentodeTableAmp::plexi1987, "Plexi1987", 450, 0, 1, -205, 286, 4911, 2880},
    {PentodeTableAmp::plexi1987, "Plexi1987", 450, 1, 0, -275, 243, 5181, 2452},
    {PentodeTableAmp::plexi1987, "Plexi1987", 450, 1, 1, -252, 286, 5381, 2880},
    {PentodeTableAmp::plexi1987, "Plexi1987", 450, 2, 0, -394, 243, 6371, 2452},
    // The shipped list gives 6481 points here, which does not fit the range.
    {PentodeTableAmp::plexi1987, "Plexi1987", 450, 2, 1, -361, 286, 6471, 2880},
    {PentodeTableAmp::uberschall, "Uberschall", 525, 0, 0, -252, 213, 4651, 2152, 5.1},
    {PentodeTableAmp::uberschall, "Uberschall", 525, 0, 1, -231, 249, 4801, 2510, 5.1},
    {PentodeTableAmp::uberschall, "Uberschall", 525, 1, 0, -310, 213, 5231, 2152, 5.1},
    {PentodeTableAmp::uberschall, "Uberschall", 525, 1, 1, -284, 249, 5331, 2510, 5.1},
    {PentodeTableAmp::uberschall, "Uberschall", 525, 2, 0, -444, 213, 6571, 2152, 5.1},
    {PentodeTableAmp::uberschall, "Uberschall", 525, 2, 1, -407, 249, 6561, 2510, 5.1},
    {PentodeTableAmp::ampegSvt, "AmpegSVT", 463, 0, 0, -231, 462, 6931, 4642, 7.5},
    {PentodeTableAmp::ampegSvt, "AmpegSVT", 463, 0, 1, -212, 462, 6741, 4640, 7.5},
    {PentodeTableAmp::ampegSvt, "AmpegSVT", 463, 1, 0, -284, 462, 7461, 4642, 7.5},
    {PentodeTableAmp::ampegSvt, "AmpegSVT", 463, 1, 1, -261, 462, 7231, 4640, 7.5},
    {PentodeTableAmp::ampegSvt, "AmpegSVT", 463, 2, 0, -408, 462, 8701, 4642, 7.5},
    {PentodeTableAmp::ampegSvt, "AmpegSVT", 463, 2, 1, -373, 462, 8351, 4640, 7.5},
};
} // namespace

// Every table's grid, count and range agree with the shipped tables; a sweep
// limit may differ by 1 V (where the output stops changing exactly depends on
// the last bit of the mathematics library), and the counts follow the limits.
TEST(PentodeTables, EveryTableHasTheShippedRangeAndCount)
{
    for (const Expected& e : kExpected)
    {
        const std::string where = std::string(e.name) + " type " + std::to_string(e.type) + (e.tube ? " B" : " A");
        const PentodeTables& tables = PentodeTables::forAmp(e.amp);
        const PentodeTableView transfer = tables.get(e.type, e.tube, PentodeTables::transfer);
        const PentodeTableView screen = tables.get(e.type, e.tube, PentodeTables::screenCurrent);
        const PentodeTableView grid = tables.get(e.type, e.tube, PentodeTables::gridCurrent);
        ASSERT_GT(transfer.count, 1) << where;
        const double lo = transfer.x[0];
        const double hi = transfer.x[transfer.count - 1];
        // The extra 1e-9 absorbs the rounding in an accumulated upper limit that lies a full 1 V
        // away from the listed one.
        EXPECT_NEAR(lo, e.lo, 1.0 + 1e-9) << where;
        EXPECT_NEAR(hi, e.hi, 1.0 + 1e-9) << where;
        // The start is a whole number of volts exactly, while the end is the sum of thousands of
        // 0.1 steps and so only very close to one.
        EXPECT_EQ(lo, std::round(lo)) << where;
        EXPECT_NEAR(hi, std::round(hi), 1e-8) << where;
        EXPECT_EQ(transfer.count, static_cast<int>(std::lround(10.0 * (hi - lo))) + 1) << where;
        // Ties the count to the row even when a limit has moved. A sweep that ends 1 V later needs
        // 10 more points, and so does one that starts 1 V earlier, where lo - e.lo is -1. With
        // 2801 listed points and an end at 65 V instead of 64 V the count must be 2811.
        EXPECT_EQ(transfer.count, e.points + static_cast<int>(std::lround(10.0 * ((hi - e.hi) - (lo - e.lo)))))
            << where;

        // The grid is accumulated from lo in steps of 0.1.
        double x = lo;
        // The comparison is exact, so the running sum has to be repeated step by step; lo + i *
        // 0.1 can round differently and miss by the last bit.
        for (int i = 0; i < transfer.count; ++i)
        {
            ASSERT_EQ(transfer.x[i], x) << where << " point " << i;
            x = x + 0.1;
        }
        // The screen table shares the x values.
        ASSERT_EQ(screen.count, transfer.count) << where;
        for (int i = 0; i < screen.count; ++i)
            ASSERT_EQ(screen.x[i], transfer.x[i]) << where;
        EXPECT_EQ(screen.y[0], 0.0) << where;

        // The plate voltage falls from the supply (cut off) to a few volts.
        EXPECT_NEAR(transfer.y[0], e.supply, 1e-6) << where;
        EXPECT_GT(transfer.y[transfer.count - 1], 2.0) << where;
        EXPECT_LT(transfer.y[transfer.count - 1], e.topVoltageMax) << where;

        // The grid-current table starts 0.1 V below the first point with grid
        // current, at 0 A, and ends with the transfer table.
        ASSERT_GT(grid.count, 1) << where;
        EXPECT_NEAR(grid.x[0], e.tube == 0 ? -2.1 : -1.9, 1e-9) << where;
        EXPECT_EQ(grid.y[0], 0.0) << where;
        EXPECT_EQ(grid.x[grid.count - 1], hi) << where;
        // Only the upper limit enters here, because the start of the grid curve depends on the
        // tube and does not move with the sweep's lower limit.
        EXPECT_EQ(grid.count, e.gridPoints + static_cast<int>(std::lround(10.0 * (hi - e.hi)))) << where;
        // Counts the transfer points from the first one with grid current onwards; the 1e-9 keeps
        // rounding from dropping that point. The grid table has one more, its leading 0 A point.
        // For Bassman type 0 tube A, 661 points from -2.0 V to 64 V plus that one give 662.
        int fromFirst = 0;
        for (int i = 0; i < transfer.count; ++i)
            if (transfer.x[i] >= grid.x[1] - 1e-9)
                ++fromFirst;
        EXPECT_EQ(grid.count, fromFirst + 1) << where;
        for (int i = 1; i < grid.count; ++i)
            EXPECT_GT(grid.y[i], 1e-18) << where;
    }
}

TEST(PentodeTables, BassmanTellingValues)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::bassman);
    const PentodeTableView transfer = tables.get(0, 0, PentodeTables::transfer);
    // The fixed index below is right only for this exact range, so the count is asserted first:
    // point 1710 lies at -216 + 171 = -45 V.
    ASSERT_EQ(transfer.count, 2801);
    EXPECT_NEAR(transfer.x[1710], -45.0, 1e-9);
    EXPECT_NEAR(transfer.y[1710], 386.772538417, 1e-8);

    const PentodeTableView screen = tables.get(0, 0, PentodeTables::screenCurrent);
    for (int i = 0; i < screen.count; ++i)
    {
        // The limit lies halfway between the grid points -40.1 and -40.0, so rounding in the
        // accumulated x cannot put a point on the wrong side. Screen current thus starts at -40.0
        // V, above the -45 V resting bias.
        if (screen.x[i] < -40.05)
            ASSERT_EQ(screen.y[i], 0.0) << screen.x[i];
        else
            ASSERT_GT(screen.y[i], 0.0) << screen.x[i];
    }

    // Regenerating tube A's table with the +2.5 % set gives the other range.
    const PentodeTableView b = tables.get(0, 1, PentodeTables::transfer);
    EXPECT_NEAR(b.x[0], -198.0, 1.0);
    EXPECT_NE(b.count, transfer.count);
}

// The Plexi's output curves at the quiescent inputs (-45 V; -57 V for type 2,
// whose inputs are shifted by -12 V) and at input 0.
TEST(PentodeTables, PlexiCurveValues)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::plexi1987);
    ParametricPushPullPentodeCoupledStages stage(PentodeTables::componentsFor(PentodeTableAmp::plexi1987), 0, -45.0,
                                                 -1.06, 48000.0, false);
    ASSERT_TRUE(tables.install(stage));
    // Rows are types, columns are tube A and tube B. The values carry one decimal, hence the
    // tolerance of 0.05 below.
    const double expected[3][2] = {{391.1, 409.4}, {342.3, 357.5}, {316.1, 341.0}};
    for (int type = 0; type < 3; ++type)
    {
        const double quiescent = type == 2 ? -57.0 : -45.0;
        const PushPullPentodeCoupledStages& pair = *stage.getStages(type);
        EXPECT_NEAR(pair.getTubeA().getOutputCurve()->evaluate(quiescent), expected[type][0], 0.05) << type;
        EXPECT_NEAR(pair.getTubeB().getOutputCurve()->evaluate(quiescent), expected[type][1], 0.05) << type;
        for (const PushPullPentodeStage* tube : {&pair.getTubeA(), &pair.getTubeB()})
        {
            // At 0 V input the tube conducts hard and pulls its plate down from more than 300 V at
            // rest to between 7 V and 14.1 V.
            const double atZero = tube->getOutputCurve()->evaluate(0.0);
            EXPECT_GE(atZero, 7.0);
            EXPECT_LE(atZero, 14.1);
            const TransferCurve* screen = tube->getScreenCurrentCurve();
            const double topScreen = screen->getY()[screen->getCount() - 1];
            EXPECT_GT(topScreen, 0.09);
            EXPECT_LT(topScreen, 0.13);
        }
    }
}

// Every power stage of every processor plays the same read-only curves: a
// second stage costs no copy, and the shared curves keep their values after
// the first stage is gone.
TEST(PentodeTables, InstalledStagesShareOneCopyOfEachCurve)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::jcm800);
    const auto components = PentodeTables::componentsFor(PentodeTableAmp::jcm800);
    // Held by pointer so that it can be destroyed in the middle of the test. The second stage runs
    // at another sample rate, which must not prevent sharing: the curves map a voltage to a
    // voltage or a current and do not involve time.
    auto first = std::make_unique<ParametricPushPullPentodeCoupledStages>(components, 0, -45.0, -1.06, 48000.0, false);
    ParametricPushPullPentodeCoupledStages second(components, 0, -45.0, -1.06, 96000.0, false);
    ASSERT_TRUE(tables.install(*first));
    ASSERT_TRUE(tables.install(second));
    double before[3][2] = {};
    for (int type = 0; type < 3; ++type)
    {
        const PushPullPentodeCoupledStages& a = *first->getStages(type);
        const PushPullPentodeCoupledStages& b = *second.getStages(type);
        const PushPullPentodeStage* tubesA[2] = {&a.getTubeA(), &a.getTubeB()};
        const PushPullPentodeStage* tubesB[2] = {&b.getTubeA(), &b.getTubeB()};
        for (int tube = 0; tube < 2; ++tube)
        {
            ASSERT_NE(tubesA[tube]->getOutputCurve(), nullptr);
            // Addresses are compared, not values, so two separate copies with equal contents would
            // fail.
            EXPECT_EQ(tubesA[tube]->getOutputCurve(), tubesB[tube]->getOutputCurve());
            EXPECT_EQ(tubesA[tube]->getScreenCurrentCurve(), tubesB[tube]->getScreenCurrentCurve());
            EXPECT_EQ(tubesA[tube]->getGridCurrentCurve(), tubesB[tube]->getGridCurrentCurve());
            before[type][tube] = tubesB[tube]->getOutputCurve()->evaluate(-30.0);
        }
    }
    // Destroying the first stage must not free the curves, or the second would be left with
    // dangling pointers. The comparison below can be exact because the same data is evaluated at
    // the same input.
    first.reset();
    for (int type = 0; type < 3; ++type)
    {
        const PushPullPentodeCoupledStages& b = *second.getStages(type);
        EXPECT_EQ(b.getTubeA().getOutputCurve()->evaluate(-30.0), before[type][0]);
        EXPECT_EQ(b.getTubeB().getOutputCurve()->evaluate(-30.0), before[type][1]);
    }
}

TEST(PentodeTables, LoadersRefuseEmptyTables)
{
    const PentodeTubeModels models(0, 0.025);
    PushPullPentodeStage stage(&models.getDefinition(), PentodeTables::componentsFor(PentodeTableAmp::bassman).tubeA,
                               48000.0, false);
    const double x[3] = {0.0, 0.1, 0.2};
    const double y[3] = {1.0, 2.0, 3.0};
    // A zero or negative count, a missing x or y array and a missing stage all have to return
    // false and leave the stage without curves, as the three checks after these calls confirm.
    EXPECT_FALSE(loadPentodeTransferCurve(&stage, x, y, 0));
    EXPECT_FALSE(loadPentodeTransferCurve(&stage, x, y, -5));
    EXPECT_FALSE(loadPentodeCurrentCurve(&stage, x, nullptr, 3));
    EXPECT_FALSE(loadPentodeTable(&stage, nullptr, y, 3));
    EXPECT_FALSE(loadPentodeTable(nullptr, x, y, 3));
    EXPECT_EQ(stage.getOutputCurve(), nullptr);
    EXPECT_EQ(stage.getScreenCurrentCurve(), nullptr);
    EXPECT_FALSE(stage.hasGridCurrent());

    ASSERT_TRUE(loadPentodeTransferCurve(&stage, x, y, 3));
    ASSERT_TRUE(loadPentodeCurrentCurve(&stage, x, y, 3));
    ASSERT_TRUE(loadPentodeTable(&stage, x, y, 3));
    EXPECT_TRUE(stage.hasGridCurrent());
    // The loaders copy: the curve does not depend on the caller's arrays.
    EXPECT_NE(stage.getOutputCurve()->getX(), x);
    // 0.15 is halfway between 0.1 and 0.2, so linear interpolation gives (2 + 3) / 2 = 2.5.
    EXPECT_NEAR(stage.getOutputCurve()->evaluate(0.15), 2.5, 1e-12);
    // Loading again replaces the curve.
    const double y2[3] = {5.0, 5.0, 5.0};
    // With a flat curve the result must be 5.0 between the points too, so leftovers of the old 2.0
    // and 3.0 would show.
    ASSERT_TRUE(loadPentodeTransferCurve(&stage, x, y2, 3));
    EXPECT_NEAR(stage.getOutputCurve()->evaluate(0.15), 5.0, 1e-12);
}

TEST(PentodeTables, InstallFillsTypesZeroToTwo)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::superReverb);
    ParametricPushPullPentodeCoupledStages stage(PentodeTables::componentsFor(PentodeTableAmp::superReverb), 1, -45.0,
                                                 -1.06, 44100.0, false);
    // The stage was built for type 1, but install() has to fill types 0 to 2 whichever one is
    // selected.
    ASSERT_TRUE(tables.install(stage));
    for (int type = 0; type < 3; ++type)
    {
        const PushPullPentodeCoupledStages& pair = *stage.getStages(type);
        const PushPullPentodeStage* tubes[2] = {&pair.getTubeA(), &pair.getTubeB()};
        for (int tube = 0; tube < 2; ++tube)
        {
            // Comparing counts per type and tube would expose curves that were swapped on the way
            // in: for type 0 the list above has 3401 points for tube A and 3311 for tube B.
            EXPECT_EQ(tubes[tube]->getOutputCurve()->getCount(), tables.get(type, tube, PentodeTables::transfer).count);
            EXPECT_EQ(tubes[tube]->getScreenCurrentCurve()->getCount(),
                      tables.get(type, tube, PentodeTables::screenCurrent).count);
            ASSERT_TRUE(tubes[tube]->hasGridCurrent());
            EXPECT_EQ(tubes[tube]->getGridCurrentCurve()->getCount(),
                      tables.get(type, tube, PentodeTables::gridCurrent).count);
        }
    }
    EXPECT_FALSE(stage.getStages(4)->hasOutputCurves());
    // There is no table for type 3, and get() answers with an empty view, so a caller can tell by
    // the count.
    EXPECT_EQ(tables.get(3, 0, PentodeTables::transfer).count, 0);
    EXPECT_EQ(&PentodeTables::forAmp(PentodeTableAmp::superReverb), &tables); // built once
}

// Tables installed after construction leave the output filters unprimed; the
// stage then primes them at the present bias, so silence in gives exactly 0
// out, also after a reset.
TEST(PentodeTables, InstalledStagePrimedAtRestIsSilent)
{
    ParametricPushPullPentodeCoupledStages stage(PentodeTables::componentsFor(PentodeTableAmp::jcm800), 0, -45.0, -1.06,
                                                 48000.0, false);
    ASSERT_TRUE(PentodeTables::forAmp(PentodeTableAmp::jcm800).install(stage));
    EXPECT_GT(std::fabs(stage.processSample(0.0)), 1.0); // unprimed: the quiescent plate difference leaks
    // Priming has to replace what the sample above left in the filter, and has to cover all three
    // pairs, since the loop switches between them without priming again.
    stage.primeOutputFiltersAtRest();
    for (int type = 0; type < 3; ++type)
    {
        stage.setPentodeType(type);
        // Exactly 0 is possible because a primed high-pass sees no change at its input and starts
        // from a last output of 0.
        EXPECT_EQ(stage.processSample(0.0), 0.0) << type;
    }
    // Moves the filter state away from rest, so that the reset and the second priming have
    // something to undo.
    for (int i = 0; i < 100; ++i)
        stage.processSample(std::sin(0.05 * i) * 20.0);
    stage.reset();
    stage.primeOutputFiltersAtRest();
    EXPECT_EQ(stage.processSample(0.0), 0.0);
}
