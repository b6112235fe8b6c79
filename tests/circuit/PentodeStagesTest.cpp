/*
 * Checks a single tube stage's solver and the push-pull pair built from two such stages. Single
 * stages are built from a tube model and a component record, and their resting point, swept curves
 * and failure counter are compared with reference behaviour. The parametric stage turns normalised
 * parameters into bias voltages and a tube type, then runs samples through the selected pair and
 * its output high-pass. Order matters there: the tables are installed before the filter is primed,
 * and reset() goes back to what was primed.
 */
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/PentodeTables.h"
#include "circuit/stages/PentodeTubeModels.h"
#include "circuit/stages/PushPullPentodeStage.h"
#include "support/StageCounterChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PyrixLib;

namespace
{
PentodeTubeComponents bassmanTube()
{
    return PentodeTables::componentsFor(PentodeTableAmp::bassman).tubeA;
}
} // namespace

TEST(PentodeStages, ComponentRecordStartsZeroed)
{
    // Fields a model leaves unset (field 10 of every amp) are defined zeros.
    PentodeTubeComponents c;
    c.plateSupplyVoltage = 432.0;
    EXPECT_EQ(c.reserved10, 0.0);
    EXPECT_EQ(c.reserved11, 0.0);
    EXPECT_EQ(c.extraGridPlateCapacitance, 0.0);
    const PentodeStageComponents pair = PentodeTables::componentsFor(PentodeTableAmp::jcm800);
    EXPECT_EQ(pair.tubeA.reserved10, 0.0);
    EXPECT_EQ(pair.tubeB.reserved10, 0.0);
    EXPECT_EQ(pair.tubeA.plateOutputLoad, 1e50);
}

// The Bassman tubes of type 0: quiescent point, walk limits and the start of
// the grid-current curve.
TEST(PentodeStages, BassmanTypeZeroQuiescentPointAndRange)
{
    // The point counts follow from the limits at 0.1 V per step: 10 * (64 + 216) + 1 = 2801 and 10
    // * (62 + 198) + 1 = 2601. Moving one limit by the permitted 1 V shifts the count by 10, the
    // slack given to it below.
    struct Case
    {
        double tolerance, quiescent, lo, hi;
        int points;
    } cases[] = {{-0.025, 386.7725384, -216.0, 64.0, 2801}, {0.025, 401.9208614, -198.0, 62.0, 2601}};
    for (const Case& c : cases)
    {
        const PentodeTubeModels models(0, c.tolerance);
        PushPullPentodeStage stage(&models.getDefinition(), bassmanTube(), 48000.0, true);
        EXPECT_NEAR(stage.getQuiescentPoint().plateVoltage, c.quiescent, 1e-7);
        const TransferCurve* out = stage.getOutputCurve();
        ASSERT_NE(out, nullptr);
        EXPECT_NEAR(out->getX()[0], c.lo, 1.0);
        EXPECT_NEAR(out->getX()[out->getCount() - 1], c.hi, 1.0);
        EXPECT_NEAR(out->getCount(), c.points, 10);
        ASSERT_NE(stage.getScreenCurrentCurve(), nullptr);
        EXPECT_EQ(stage.getScreenCurrentCurve()->getCount(), out->getCount());
        ASSERT_TRUE(stage.hasGridCurrent());
        const TransferCurve* grid = stage.getGridCurrentCurve();
        EXPECT_NEAR(grid->getX()[0], c.tolerance < 0 ? -2.1 : -1.9, 1e-9);
        EXPECT_EQ(grid->getY()[0], 0.0);
        // Exact equality holds only if both curves end on the same accumulated x value, so the
        // grid curve has to follow the sweep's own grid.
        EXPECT_EQ(grid->getX()[grid->getCount() - 1], out->getX()[out->getCount() - 1]);
    }
    const PentodeTubeModels a(0, -0.025);
    PushPullPentodeStage stage(&a.getDefinition(), bassmanTube(), 48000.0, true);
    // From -2.1 V to 64 V at 0.1 V per step there are 661 steps, so 662 points.
    EXPECT_EQ(stage.getGridCurrentCurve()->getCount(), 662);
    EXPECT_EQ(stage.getOutputImpedance(), stage.getOutputImpedancePlate());
}

// Puts the solved voltages back into the tube model and checks Kirchhoff's current law: the
// current through each electrode's resistor has to match the model current. The cathode carries
// all three currents, so its resistor is compared with their sum.
TEST(PentodeStages, QuiescentPointSatisfiesTheNodeEquations)
{
    const PentodeTubeModels models(1, 0.025);
    const PentodeTubeComponents c = bassmanTube();
    PushPullPentodeStage stage(&models.getDefinition(), c, 48000.0, false);
    const PentodeOperatingPoint& q = stage.getQuiescentPoint();
    const PentodeDefinition& d = models.getDefinition();
    const double ig = d.gridModel->current(q.gridVoltage, q.cathodeVoltage, q.screenVoltage, q.plateVoltage);
    const double is = d.screenModel->current(q.gridVoltage, q.cathodeVoltage, q.screenVoltage, q.plateVoltage);
    const double ip = d.plateModel->current(q.gridVoltage, q.cathodeVoltage, q.screenVoltage, q.plateVoltage);
    // -45 V is the source behind the grid resistor. The constructor gets no separate bias
    // argument, so this literal has to agree with what the stage used.
    EXPECT_NEAR((-45.0 - q.gridVoltage) / c.gridResistance, ig, 1e-12);
    EXPECT_NEAR(q.cathodeVoltage / c.cathodeResistance, ip + ig + is, 1e-9);
    EXPECT_NEAR((c.screenSupplyVoltage - q.screenVoltage) / c.screenResistance, is, 1e-9);
    EXPECT_NEAR((c.plateSupplyVoltage - q.plateVoltage) / c.plateLoadResistance, ip, 1e-9);
    EXPECT_NEAR(q.plateCurrent, ip, 1e-9);
    EXPECT_EQ(stage.getOutputCurve(), nullptr);

    // A solve that cannot converge still returns after its bounded iteration.
    PentodeOperatingPoint wild = q;
    const double g = stage.solveLoaded(std::nan(""), wild);
    EXPECT_TRUE(std::isnan(g));
}

TEST(PentodeStages, PushPullParameters)
{
    ParametricPushPullPentodeCoupledStages stage(PentodeTables::componentsFor(PentodeTableAmp::bassman), 1, -45.0,
                                                 -1.06, 48000.0, false);
    EXPECT_EQ(stage.getPentodeType(), 1);
    // The midpoint lands on the same -45 V the constructor was given. Together with -52.5 V at
    // 0.25 in the next test, this fits -60 + 30 * value.
    stage.setParameter(0, 0.5f);
    EXPECT_DOUBLE_EQ(stage.getBiasMain(), -45.0);
    stage.setParameter(1, 1.0f);
    EXPECT_DOUBLE_EQ(stage.getBiasPush(), 10.0);
    stage.setParameter(2, 0.0f);
    EXPECT_DOUBLE_EQ(stage.getBiasPull(), -10.0);
    // Seven types share the range 0 to 1. The checked values fit 7 * value cut to an integer:
    // 0.999 gives 6.993 and so 6, 0.3 gives 2.1 and so 2, while 1.0 gives 7 and needs a cap at the
    // last type.
    stage.setParameter(3, 1.0f);
    EXPECT_EQ(stage.getPentodeType(), 6);
    stage.setParameter(3, 0.999f);
    EXPECT_EQ(stage.getPentodeType(), 6);
    stage.setParameter(3, 0.3f);
    EXPECT_EQ(stage.getPentodeType(), 2);
    // An unknown parameter index has to change nothing; taken as the type parameter, 0.1 would
    // have moved the type away from 2.
    stage.setParameter(9, 0.1f);
    EXPECT_EQ(stage.getPentodeType(), 2);
    for (int i = 0; i <= 6; ++i)
    {
        stage.setPentodeType(i);
        EXPECT_EQ(stage.getPentodeType(), i);
    }
    stage.setPentodeType(7);
    EXPECT_EQ(stage.getPentodeType(), 6);
    EXPECT_EQ(ParametricPushPullPentodeCoupledStages::getTypeBiasOffset(2), -12.0);
    EXPECT_EQ(ParametricPushPullPentodeCoupledStages::getTypeBiasOffset(3), 8.0);
    EXPECT_NE(stage.getStages(0), stage.getStages(6));
    for (int type = 0; type < 7; ++type)
        EXPECT_FALSE(stage.getStages(type)->hasOutputCurves());
    // Without installed curves the stage stays silent instead of failing.
    EXPECT_EQ(stage.processSample(0.3), 0.0);
}

TEST(PentodeStages, NonFiniteBiasIsIgnored)
{
    ParametricPushPullPentodeCoupledStages stage(PentodeTables::componentsFor(PentodeTableAmp::bassman), 1, -45.0,
                                                 -1.06, 48000.0, false);
    // These settings lie away from the ends, so a fallback would show: clamping +infinity to 1.0
    // would turn the push bias into 10 V instead of the kept 5 V.
    stage.setParameter(0, 0.25f);
    stage.setParameter(1, 0.75f);
    stage.setParameter(2, 0.25f);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
        for (int which = 0; which < 3; ++which)
        {
            stage.setParameter(which, x);
            EXPECT_DOUBLE_EQ(stage.getBiasMain(), -52.5) << which << " at " << x;
            EXPECT_DOUBLE_EQ(stage.getBiasPush(), 5.0) << which << " at " << x;
            EXPECT_DOUBLE_EQ(stage.getBiasPull(), -5.0) << which << " at " << x;
        }
}

// With installed tables: at rest the output decays to 0 at the 10 Hz rate;
// reset returns the filter to the primed state.
TEST(PentodeStages, PushPullPlaysItsTables)
{
    ParametricPushPullPentodeCoupledStages stage(PentodeTables::componentsFor(PentodeTableAmp::bassman), 0, -45.0,
                                                 -1.06, 48000.0, false);
    ASSERT_TRUE(PentodeTables::forAmp(PentodeTableAmp::bassman).install(stage));
    for (int type = 0; type < 3; ++type)
        EXPECT_TRUE(stage.getStages(type)->hasOutputCurves());
    EXPECT_FALSE(stage.getStages(3)->hasOutputCurves());

    const PushPullPentodeCoupledStages& pair = *stage.getStages(0);
    // The pair's output is tube A's plate voltage minus tube B's. The two curves differ, so this
    // is not zero at rest and the filter has to be primed with it.
    const double expected =
        pair.getTubeA().getOutputCurve()->evaluate(-45.0) - pair.getTubeB().getOutputCurve()->evaluate(-45.0);
    EXPECT_NEAR(stage.primeOutputFilter(0, -45.0, -45.0), expected, 1e-12);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-9);

    // A bias change passes the high-pass as a step that decays.
    stage.setParameter(1, 0.75f); // push +5 V
    const double first = stage.processSample(0.0);
    EXPECT_GT(std::fabs(first), 1.0);
    double last = first;
    // 48000 samples are one second. A 10 Hz high-pass has a time constant of about 16 ms, so the
    // step has had some 60 of them to die away.
    for (int i = 0; i < 48000; ++i)
        last = stage.processSample(0.0);
    EXPECT_LT(std::fabs(last), 1e-3 * std::fabs(first));

    stage.reset();
    // The push bias is still +5 V here, yet the filter returns to the input primed at -45 V for
    // both tubes: reset() restores the stored state and does not work it out again from the
    // present bias.
    EXPECT_EQ(stage.getStages(0)->getOutputFilter().lastInput, expected);
    EXPECT_EQ(stage.getStages(0)->getOutputFilter().lastOutput, 0.0);

    // Push-pull: the two tubes move against each other, so a drive swings the
    // output both ways.
    stage.setParameter(1, 0.5f);
    // Putting push back to 0 V before the reset keeps a bias step out of the extremes measured
    // below.
    stage.reset();
    double highest = -1e9, lowest = 1e9;
    for (int i = 0; i < 4800; ++i)
    {
        // 200 Hz at 48 kHz is 240 samples per cycle, so the loop covers 20 full cycles.
        const double y = stage.processSample(20.0 * std::sin(2.0 * M_PI * 200.0 * i / 48000.0));
        highest = std::fmax(highest, y);
        lowest = std::fmin(lowest, y);
    }
    EXPECT_GT(highest, 50.0);
    EXPECT_LT(lowest, -50.0);
    stage.setSampleRate(96000.0);
    // Type 0 is the selected one, so this shows that the new rate also reaches a pair that is not
    // playing.
    EXPECT_NEAR(stage.getStages(2)->getOutputFilter().sampleRate, 96000.0, 0.0);
}

// The pentode's solve keeps the record it came with on a step that is not
// finite, and counts it.
TEST(PentodeStages, SolveKeepsTheLastFiniteRecordOnANonFiniteStep)
{
    const PentodeTubeModels models(1, 0.025);
    PushPullPentodeStage stage(&models.getDefinition(), bassmanTube(), 48000.0, false);
    const PentodeOperatingPoint q = stage.getQuiescentPoint();
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t before = stage.getNewtonFailures(); // the construction's own
    int64_t expected = 0;
    for (const double x : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    {
        PentodeOperatingPoint r = q;
        stage.solveOperatingPoint(x, r);
        EXPECT_EQ(r.gridVoltage, q.gridVoltage) << x;
        EXPECT_EQ(r.cathodeVoltage, q.cathodeVoltage) << x;
        EXPECT_EQ(r.screenVoltage, q.screenVoltage) << x;
        EXPECT_EQ(r.plateVoltage, q.plateVoltage) << x;
        // A solve that gives up counts once, not once per iteration, so the difference goes 1, 2,
        // 3.
        EXPECT_EQ(stage.getNewtonFailures() - before, ++expected) << x;
    }
}

// reset() clears the count of failed solves (the construction's included):
// it counts again from 0.
TEST(PentodeStages, ResetClearsTheNewtonFailureCount)
{
    const PentodeTubeModels models(1, 0.025);
    PushPullPentodeStage stage(&models.getDefinition(), bassmanTube(), 48000.0, false);
    // The helper receives three callbacks: one provokes a failed solve with a NaN input, one
    // resets the stage, and one reads the count.
    CircuitTest::expectResetClearsTheFailureCount({[&] {
                                                       PentodeOperatingPoint r = stage.getQuiescentPoint();
                                                       stage.solveOperatingPoint(
                                                           std::numeric_limits<double>::quiet_NaN(), r);
                                                   },
                                                   [&] { stage.reset(); }, [&] { return stage.getNewtonFailures(); }},
                                                  "push-pull pentode");
}
