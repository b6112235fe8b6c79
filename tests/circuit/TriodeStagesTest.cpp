/*
 * Builds triode stages from component values and checks them against circuit theory. Construction
 * solves the operating point and sweeps the input to tabulate transfer curves; processSample()
 * then gives an output that is 0 at rest. Expected values come either from the current laws'
 * derivatives at the solved point or from formulas with the nominal mu = 94.08 and rp = 62500.
 * Later tests cover latchState() and reset(), the count of failed solves, and the sharing of
 * curves between equal stages.
 */
#include "circuit/stages/CathodeFollowerBypassedCathodeInputStage.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/CathodyneStage.h"
#include "circuit/stages/FullyBypassedCathodeTriodeStage.h"
#include "circuit/stages/HalfBypassedCathodeTriodeStage.h"
#include "circuit/stages/TransferCurveSweep.h"
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"
#include "support/CircuitTestSupport.h"
#include "support/StageCounterChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace PyrixLib;

namespace
{
constexpr double kRate = 48000.0;

// For example, 22000 and 220000 give 20000. The sum is the divisor, so the two must not both be 0.
double parallel(double a, double b)
{
    return a * b / (a + b);
}

// Takes the bypass capacitance in farads: 2.5e-5 with 1500 ohms gives 37.5 ms, which the tube's
// own cathode impedance shortens in the circuit.
TriodeComponents bypassedComponents(double bypass)
{
    TriodeComponents c = CircuitTest::jcm800SecondStage();
    c.cathodeResistance = 1500.0;
    c.cathodeBypassCapacitance = bypass;
    return c;
}

// Split-load inverter with Rp = 22 k, Rb = 470, Rk2 = 22 k.
CathodyneComponents cathodyneComponents()
{
    // The worked numbers in CathodyneWorkedValues follow from these parts, so a change here means
    // computing them again. The bias resistor sits between the cathode and the junction output,
    // which puts 470 + 22000 = 22470 ohms under the cathode.
    CathodyneComponents c;
    c.supplyVoltage = 330.0;
    c.gridResistance = 10000.0;
    c.gridLeakResistance = 1e6;
    c.plateLoadResistance = 22000.0;
    c.biasResistance = 470.0;
    c.cathodeLoadResistance = 22000.0;
    c.plateOutputLoad = 220000.0;
    c.cathodeOutputLoad = 220000.0;
    c.junctionOutputLoad = 100000.0;
    return c;
}

// Law-derived small-signal constants of the Koren triode at a node set.
struct SmallSignal
{
    double gm;
    double rp;
};

// rp is the reciprocal of the plate partial, so op has to be a conducting point; where that
// partial is 0, rp becomes infinite.
SmallSignal smallSignalAt(const TriodeOperatingPoint& op)
{
    const double gm = kKorenTriodePlate.derivativeByVg(op.gridVoltage, op.cathodeVoltage, op.plateVoltage);
    const double gp = kKorenTriodePlate.derivativeByVp(op.gridVoltage, op.cathodeVoltage, op.plateVoltage);
    return {gm, 1.0 / gp};
}
} // namespace

TEST(TriodeStages, SweepCountAndWalkRules)
{
    using Sweep = TransferCurveSweep<double>;
    // Both ends count: a span of 5 in steps of 0.1 has 50 intervals and so 51 points.
    EXPECT_EQ(Sweep::pointCount(-3.0, 2.0, 0.1), 51);

    // A synthetic solver whose watched value saturates at |x| = 1: the walk
    // stops at the first input where the value no longer changes.
    int solves = 0;
    // The + 2 makes the first solved value 2, which differs from the 0 the record starts with; the
    // values then run up to 3 and stay there.
    auto solve = [&](double x, double& r) {
        ++solves;
        r = std::fmax(-1.0, std::fmin(1.0, x)) + 2.0;
        return true;
    };
    auto watched = [](const double& r) { return r; };
    auto always = [](double, double, const double&) { return true; };
    double record = 0.0;
    // The values at 1.0 and 1.1 are both 3, so the walk ends at 1.1, the first input that brought
    // no change, and not at the last one that did.
    const double up = Sweep::walk(0.0, 0.1, record, {5.0, false, false}, always, solve, watched);
    EXPECT_NEAR(up, 1.1, 1e-9);
    // Upward with factor 50: four continuation solves after each step.
    solves = 0;
    record = 0.0;
    Sweep::walk(0.0, 0.1, record, {50.0, false, false}, always, solve, watched);
    // Inputs 0 to 1.1 take 12 solves, and the 11 moves between them add four each, 56 in all.
    EXPECT_EQ(solves, 12 + 11 * 4);
    // A bound that fails stops the walk before solving.
    solves = 0;
    auto bounded = [](double x, double, const double&) { return x <= 0.35; };
    // The inputs 0, 0.1, 0.2 and 0.3 pass the bound and are solved; 0.4 is refused, and the walk
    // returns that refused input.
    const double stopped = Sweep::walk(0.0, 0.1, record, {5.0, false, false}, bounded, solve, watched);
    EXPECT_NEAR(stopped, 0.4, 1e-9);
    EXPECT_EQ(solves, 4);

    // A rollback solver whose last solve failed steps back once and solves again.
    int calls = 0;
    // Keeps to the contract of a rollback solver: on failure it returns false and leaves r alone,
    // so the record still holds the last good solution.
    auto failing = [&](double x, double& r) {
        ++calls;
        if (x > 0.25)
            return false; // record left as it was
        r = x;
        return true;
    };
    record = 0.0;
    // The second option turns on the step back. The solves at 0.1 and 0.2 succeed and 0.3 fails,
    // so the walk returns to 0.2 and the record matches that input again.
    const double back = Sweep::walk(0.1, 0.1, record, {5.0, true, false}, always, failing, watched);
    EXPECT_NEAR(back, 0.2, 1e-9);
    EXPECT_NEAR(record, 0.2, 1e-12);
}

// Input at rest gives no output from the first sample on; the operating point
// satisfies the circuit's current law; reset restores the first-sample state.
TEST(TriodeStages, UnbypassedStageRestsAtZeroAndMeetsItsEquations)
{
    const TriodeComponents c = CircuitTest::jcm800SecondStage();
    UnbypassedCathodeTriodeStage stage(&kTriodeKoren, c, 0, kRate);
    const TriodeOperatingPoint& op = *stage.getOperatingPoint();

    // Both evaluate() calls write their partials to a, b and d, which are not read; only the
    // currents ig and ip enter the balances below.
    double ig, a, b, d, ip;
    kZoelzerTriodeGrid.evaluate(op.gridVoltage, op.cathodeVoltage, op.plateVoltage, &ig, &a, &b, &d);
    kKorenTriodePlate.evaluate(op.gridVoltage, op.cathodeVoltage, op.plateVoltage, &ip, &a, &b, &d);
    // With the input at 0 V, the drop across the grid resistor must supply exactly the grid
    // current of the law.
    EXPECT_NEAR((0.0 - op.gridVoltage) / c.gridResistance, ig, 1e-12);
    // The cathode resistor carries plate and grid current together, while the plate resistor
    // carries the plate current alone. The output load has no part in this balance at rest.
    EXPECT_NEAR(op.cathodeVoltage / c.cathodeResistance, ip + ig, 1e-9);
    EXPECT_NEAR((c.supplyVoltage - op.plateVoltage) / c.plateLoadResistance, ip, 1e-9);
    EXPECT_GT(op.plateVoltage, 50.0);
    EXPECT_LT(op.plateVoltage, c.supplyVoltage);

    for (int i = 0; i < 1000; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-6);
    std::vector<double> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(stage.processSample(std::sin(0.1 * i)));
    // The first run began after 1000 zero samples and the second begins right after reset().
    // Bit-equal outputs therefore also require that silence leaves the state exactly where reset()
    // puts it.
    stage.reset();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(stage.processSample(std::sin(0.1 * i)), first[static_cast<size_t>(i)]);
}

// The curve's slope at rest is the textbook gain of an unbypassed stage with
// the law's own transconductance and plate resistance at the operating point.
TEST(TriodeStages, UnbypassedSlopeIsTheTextbookGain)
{
    const TriodeComponents c = CircuitTest::jcm800SecondStage();
    UnbypassedCathodeTriodeStage stage(&kTriodeKoren, c, 0, kRate);
    const SmallSignal s = smallSignalAt(*stage.getOperatingPoint());
    // This mu comes from the law at the operating point and not from the nominal 94.08, because
    // the curve is tabulated from the law itself.
    const double mu = s.gm * s.rp;
    const double load = parallel(c.plateLoadResistance, c.plateOutputLoad);
    // The signal sees the plate resistor and the output load in parallel. The unbypassed cathode
    // resistor feeds back and counts mu + 1 times in the denominator; the minus sign marks the
    // inversion.
    const double expected = -mu * load / (s.rp + load + (mu + 1.0) * c.cathodeResistance);
    const TransferCurve& curve = *stage.getCurve();
    // Taking the slope symmetrically around 0 cancels the even part of the curvature, which leaves
    // the gain at rest.
    const double slope = (curve.evaluate(0.01) - curve.evaluate(-0.01)) / 0.02;
    EXPECT_NEAR(slope, expected, 0.01 * std::fabs(expected));

    // The curve spans the range where the output moves: cut off at its
    // lower end, near the supply.
    EXPECT_NEAR(curve.evaluate(-1e3), curve.getY()[0], 1e-6);
    // The curve holds absolute node voltages, not output swings, so its first entry can be
    // compared directly with the plate voltage at cut-off. An input far below the range, such as
    // -1000 V, yields that same end value.
    EXPECT_NEAR(curve.getY()[0], stage.getCutoffPoint().plateVoltage, 1e-3);
    EXPECT_GT(curve.getY()[0], stage.getOperatingPoint()->plateVoltage);
    EXPECT_LT(curve.getY()[curve.getCount() - 1], stage.getOperatingPoint()->plateVoltage);
}

// These getters use the nominal tube constants, unlike the slope test above, and leave the output
// load out of gain and impedance; the load enters only through the compensation.
TEST(TriodeStages, UnbypassedFormulasAndCathodeOutput)
{
    const TriodeComponents c = CircuitTest::jcm800SecondStage();
    UnbypassedCathodeTriodeStage plateOut(&kTriodeKoren, c, 0, kRate);
    const double mu = 94.08, rp = 62500.0;
    EXPECT_NEAR(plateOut.getGain(),
                c.plateLoadResistance * mu / ((mu + 1.0) * c.cathodeResistance + c.plateLoadResistance + rp), 1e-9);
    EXPECT_NEAR(plateOut.getOutputImpedance(), parallel(c.plateLoadResistance, (mu + 1.0) * c.cathodeResistance + rp),
                1e-6);
    // The grid-plate capacitance bridges an inverting stage, so it appears at the input multiplied
    // by gain + 1 (the Miller effect); the second term is added unscaled.
    EXPECT_NEAR(plateOut.getInputCapacitance(), 2.4e-12 * (plateOut.getGain() + 1.0) + 2.3e-12, 1e-20);
    // The compensation (Z + R) / R is the reciprocal of the divider that the output impedance Z
    // forms with the load R.
    EXPECT_NEAR(plateOut.getLoadCompensation(), (plateOut.getOutputImpedance() + c.plateOutputLoad) / c.plateOutputLoad,
                1e-12);

    TriodeComponents k = c;
    k.cathodeOutputLoad = 50000.0;
    UnbypassedCathodeTriodeStage cathodeOut(&kTriodeKoren, k, 1, kRate);
    // Seen from the cathode, the plate side's resistances are divided by mu + 1; the cathode
    // resistor then lies in parallel.
    const double z = parallel((c.plateLoadResistance + rp) / (mu + 1.0), c.cathodeResistance);
    EXPECT_NEAR(cathodeOut.getOutputImpedance(), z, 1e-6);
    EXPECT_NEAR(cathodeOut.getLoadCompensation(), (z + 50000.0) / 50000.0, 1e-12);
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR(cathodeOut.processSample(0.0), 0.0, 1e-6);
    // The cathode follows the input (positive slope).
    const TransferCurve& curve = *cathodeOut.getCurve();
    EXPECT_GT(curve.evaluate(0.5), curve.evaluate(-0.5));
}

// The curve must give the bit-same value after the rate change, and the stage must still rest at 0
// without a call to reset().
TEST(TriodeStages, SampleRateChangesOnlyTheFilter)
{
    const TriodeComponents c = CircuitTest::jcm800SecondStage();
    UnbypassedCathodeTriodeStage stage(&kTriodeKoren, c, 0, 44100.0);
    const double before = stage.getCurve()->evaluate(0.7);
    stage.setSampleRate(96000.0);
    EXPECT_EQ(stage.getCurve()->evaluate(0.7), before);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-6);
}

// A fully bypassed stage rests at its quiescent cathode voltage; a step first
// shows the bypassed gain, which then falls as the capacitor charges.
TEST(TriodeStages, FullyBypassedStageStepResponse)
{
    const TriodeComponents c = bypassedComponents(2.5e-5);
    FullyBypassedCathodeTriodeStage stage(&kTriodeKoren, c, kRate);
    const TriodeOperatingPoint op = *stage.getOperatingPoint();
    for (int i = 0; i < 2000; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-5);
    EXPECT_NEAR(stage.getState()->cathodeVoltage, op.cathodeVoltage, 1e-6);

    stage.reset();
    const double step = 0.02;
    const SmallSignal s = smallSignalAt(op);
    // At first the capacitor holds the cathode voltage still, so there is no feedback and the gain
    // is gm times rp, plate resistor and output load in parallel.
    const double bypassedGain = s.gm * parallel(parallel(s.rp, c.plateLoadResistance), c.plateOutputLoad);
    const double first = stage.processSample(step);
    EXPECT_LT(first, 0.0); // inverting
    EXPECT_NEAR(-first / step, bypassedGain, 0.1 * bypassedGain);
    double later = 0.0;
    // 960 samples are 20 ms at 48 kHz, long enough for the cathode to follow a good part of the
    // way. Its rise reduces the grid-cathode swing, hence the smaller output.
    for (int i = 0; i < 960; ++i)
        later = stage.processSample(step);
    EXPECT_LT(std::fabs(later), 0.6 * std::fabs(first));
    EXPECT_GT(stage.getState()->cathodeVoltage, op.cathodeVoltage);

    EXPECT_NEAR(stage.getGain(), c.plateLoadResistance * 94.08 / (c.plateLoadResistance + 62500.0), 1e-9);
    EXPECT_NEAR(stage.getOutputImpedance(), parallel(c.plateLoadResistance, 62500.0), 1e-6);
}

TEST(TriodeStages, HalfBypassedStageRestsAndUsesItsFormulas)
{
    TriodeComponents c = bypassedComponents(2.5e-5);
    // The two partial resistors below add up to this total: 1200 + 300 = 1500.
    c.cathodeResistance = 1500.0;
    c.bypassedCathodeResistance = 1200.0;
    c.unbypassedCathodeResistance = 300.0;
    HalfBypassedCathodeTriodeStage stage(&kTriodeKoren, c, kRate);
    for (int i = 0; i < 2000; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-4);
    const double mu = 94.08, rp = 62500.0;
    // Only the unbypassed 300 ohms feed back, as 95.08 * 300 = 28524 in the denominator; the
    // bypassed 1200 ohms do not appear.
    EXPECT_NEAR(stage.getGain(), c.plateLoadResistance * mu / ((mu + 1.0) * 300.0 + c.plateLoadResistance + rp), 1e-9);
    EXPECT_NEAR(stage.getOutputImpedance(), parallel(c.plateLoadResistance, (mu + 1.0) * 300.0 + rp), 1e-6);
    EXPECT_NEAR(stage.getState()->cathodeVoltage, stage.getOperatingPoint()->cathodeVoltage, 1e-6);
}

// The function takes a grid-cathode voltage, not a source voltage, and reports failure by its
// return value. After NaN the record must equal its entry values exactly, because the next solve
// starts from that same record.
TEST(TriodeStages, RollbackSolveRestoresTheRecord)
{
    FullyBypassedCathodeTriodeStage stage(&kTriodeKoren, bypassedComponents(2.5e-5), kRate);
    TriodeOperatingPoint record = *stage.getOperatingPoint();
    const TriodeOperatingPoint entry = record;
    EXPECT_FALSE(stage.solveAtGridCathodeVoltage(std::nan(""), record));
    EXPECT_EQ(record.gridVoltage, entry.gridVoltage);
    EXPECT_EQ(record.cathodeVoltage, entry.cathodeVoltage);
    EXPECT_EQ(record.plateVoltage, entry.plateVoltage);
    EXPECT_TRUE(stage.solveAtGridCathodeVoltage(-1.0, record));
    EXPECT_NEAR(record.gridVoltage - record.cathodeVoltage, -1.0, 1e-9);
}

TEST(TriodeStages, CathodeFollowerRestsAndHasItsOutputImpedance)
{
    const CoupledTriodeComponents c = CircuitTest::bassmanCathodeFollower();
    CathodeFollowerUnbypassedCathodeInputStage stage(&kTriodeKoren, c, kRate, true);
    ASSERT_NE(stage.getCurve(), nullptr);
    // 1709.087 equals (100000 + 62500) / 95.08; with 100000 ohms in parallel it becomes 1680.37.
    EXPECT_NEAR(stage.getOutputImpedance(1), parallel(1709.0870846, 100000.0), 1e-3);
    EXPECT_NEAR(stage.getOutputImpedance(1), 1680.37, 0.01);
    EXPECT_NEAR(stage.getLoadCompensation(), (stage.getOutputImpedance(1) + 60000.0) / 60000.0, 1e-12);

    const CoupledOperatingPoint& op = *stage.getOperatingPoint();
    // The follower's grid is wired directly to the gain triode's plate, so the two are one node
    // and are compared for exact equality.
    EXPECT_EQ(op.cathodeFollower.gridVoltage, op.gainTriode.plateVoltage);
    // The follower biases itself: its grid sits a little below its cathode.
    EXPECT_GT(op.cathodeFollower.cathodeVoltage, op.gainTriode.plateVoltage);
    for (int i = 0; i < 1000; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-5);

    // The follower output is inverted with respect to the input (one gain stage).
    const TransferCurve& curve = *stage.getCurve();
    EXPECT_LT(curve.evaluate(0.1), curve.evaluate(-0.1));
}

// After latchState(), reset() goes back to the latched state instead of the one after
// construction.
TEST(TriodeStages, CathodeFollowerLatchedStateIsRestoredByReset)
{
    CathodeFollowerUnbypassedCathodeInputStage stage(&kTriodeKoren, CircuitTest::bassmanCathodeFollower(), kRate, true);
    for (int i = 0; i < 10; ++i)
        stage.processSample(0.3);
    stage.latchState();
    // Taken by value, so the samples processed next cannot change the reference.
    const OnePoleHighPassFilter latched = stage.getOutputFilter();
    for (int i = 0; i < 10; ++i)
        stage.processSample(-0.4);
    stage.reset();
    EXPECT_EQ(stage.getOutputFilter().lastInput, latched.lastInput);
    EXPECT_EQ(stage.getOutputFilter().lastOutput, latched.lastOutput);

    // With the last argument false no curve is tabulated: getCurve() returns null, and
    // processSample() answers 0 even for a 1 V input.
    CathodeFollowerUnbypassedCathodeInputStage withoutCurves(&kTriodeKoren, CircuitTest::bassmanCathodeFollower(),
                                                             kRate, false);
    EXPECT_EQ(withoutCurves.getCurve(), nullptr);
    EXPECT_EQ(withoutCurves.processSample(1.0), 0.0);
}

TEST(TriodeStages, BypassedCathodeFollowerRests)
{
    CoupledTriodeComponents c = CircuitTest::bassmanCathodeFollower();
    c.gainTriode.cathodeBypassCapacitance = 2.5e-5;
    CathodeFollowerBypassedCathodeInputStage stage(&kTriodeKoren, c, kRate);
    ASSERT_NE(stage.getCurve(), nullptr);
    ASSERT_NE(stage.getPlateCurrentCurve(), nullptr);
    for (int i = 0; i < 2000; ++i)
        EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-4);
    // Index 0 selects the gain triode and index 1 the follower. The bypassed cathode resistor
    // drops out, which gives a gain of about 57.9 and an impedance of about 38462 ohms.
    EXPECT_NEAR(stage.getGain(0), 100000.0 * 94.08 / (100000.0 + 62500.0), 1e-9);
    EXPECT_NEAR(stage.getOutputImpedance(0), parallel(100000.0, 62500.0), 1e-6);
}

// The selected output is 0 for the plate, 1 for the cathode and 2 for the junction. The four
// formula values do not depend on that choice, which is why the loop expects the same numbers each
// time.
TEST(TriodeStages, CathodyneWorkedValues)
{
    const CathodyneComponents c = cathodyneComponents();
    for (int output : {0, 1, 2})
    {
        CathodyneStage stage(&kTriodeKoren, c, output, kRate);
        // 94.08 * 22000 / (22000 + 62500 + 95.08 * 22470) = 0.93193, the gain to the junction
        // below the bias resistor.
        EXPECT_NEAR(stage.getGain(), 0.93193, 1e-5);
        EXPECT_NEAR(stage.getPlateOutputImpedance(), 21782.1, 0.1);
        // The tube presents (22000 + 62500) / 95.08 = 888.73 ohms at the cathode, and 22470 in
        // parallel makes 854.91. At the junction, 888.73 + 470 in parallel with 22000 makes
        // 1279.69.
        EXPECT_NEAR(stage.getCathodeOutputImpedance(), 854.91, 0.01);
        EXPECT_NEAR(stage.getJunctionOutputImpedance(), 1279.69, 0.01);
        for (int i = 0; i < 500; ++i)
            EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-5) << output;
    }
    CathodyneStage junction(&kTriodeKoren, c, 2, kRate);
    EXPECT_NEAR(junction.getLoadCompensation(), (1279.69 + 100000.0) / 100000.0, 1e-6);

    // Plate and cathode swing in opposite directions, in the ratio of the
    // loaded plate and cathode impedances, and the cathode gain is the
    // textbook value for the law's gm and rp at the operating point.
    CathodyneStage plate(&kTriodeKoren, c, 0, kRate);
    CathodyneStage cathode(&kTriodeKoren, c, 1, kRate);
    const double dp = (plate.getCurve()->evaluate(0.05) - plate.getCurve()->evaluate(-0.05)) / 0.1;
    const double dk = (cathode.getCurve()->evaluate(0.05) - cathode.getCurve()->evaluate(-0.05)) / 0.1;
    // zp is 20000 and zk about 17067, so the plate swings about 1.17 times as far as the cathode.
    const double zp = parallel(c.plateLoadResistance, c.plateOutputLoad);
    const double zk =
        parallel(c.cathodeOutputLoad, c.biasResistance + parallel(c.cathodeLoadResistance, c.junctionOutputLoad));
    EXPECT_LT(dp, 0.0);
    EXPECT_NEAR(-dp / dk, zp / zk, 0.02 * zp / zk);
    const CathodyneOperatingPoint& op = *cathode.getOperatingPoint();
    const double gm = kKorenTriodePlate.derivativeByVg(op.gridVoltage, op.cathodeVoltage, op.plateVoltage);
    const double rp = 1.0 / kKorenTriodePlate.derivativeByVp(op.gridVoltage, op.cathodeVoltage, op.plateVoltage);
    // The term gm * zk stands in numerator and denominator, which keeps the cathode gain below 1;
    // (zp + zk) / rp accounts for the finite plate resistance.
    const double expected = gm * zk / (1.0 + (zp + zk) / rp + gm * zk);
    EXPECT_NEAR(dk, expected, 0.03 * expected);
}

TEST(TriodeStages, UnbypassedStageLatchedStateIsRestoredByReset)
{
    UnbypassedCathodeTriodeStage stage(&kTriodeKoren, CircuitTest::jcm800SecondStage(), 0, kRate);
    for (int i = 0; i < 10; ++i)
        stage.processSample(0.3);
    // A second stage with the same history supplies the expected sample. Asking the tested stage
    // for it would move its state on before latchState() is called.
    const double next = [&] {
        UnbypassedCathodeTriodeStage copy(&kTriodeKoren, CircuitTest::jcm800SecondStage(), 0, kRate);
        for (int i = 0; i < 10; ++i)
            copy.processSample(0.3);
        return copy.processSample(0.3);
    }();
    stage.latchState();
    for (int i = 0; i < 10; ++i)
        stage.processSample(-0.4);
    stage.reset();
    EXPECT_EQ(stage.processSample(0.3), next);
}

// A construction-time solve that meets a step that is not finite (here: a
// source that is not a number) keeps the voltages the record came with and
// counts the failure, instead of handing NaN to the sweeps that build the
// transfer curves.
TEST(TriodeStages, SolvesKeepTheLastFiniteRecordOnANonFiniteStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double sources[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};

    FullyBypassedCathodeTriodeStage triode(&kTriodeKoren, bypassedComponents(2.5e-5), kRate);
    CathodeFollowerUnbypassedCathodeInputStage follower(&kTriodeKoren, CircuitTest::bassmanCathodeFollower(), kRate,
                                                        false);
    CathodyneStage cathodyne(&kTriodeKoren, cathodyneComponents(), 2, kRate);

    // The sweeps of the construction may have met such steps at the ends of
    // their ranges: count from there.
    const int64_t triodeBefore = triode.getNewtonFailures();
    const int64_t followerBefore = follower.getNewtonFailures();
    const int64_t cathodyneBefore = cathodyne.getNewtonFailures();
    // One counter serves all three stages, since each must add exactly one failure per source.
    int64_t expected = 0;
    for (const double x : sources)
    {
        SCOPED_TRACE(x);
        ++expected;
        // The solve starts from a copy of the stage's operating point, so an unchanged record can
        // be checked field by field against the original.
        TriodeOperatingPoint t = *triode.getOperatingPoint();
        triode.solveOperatingPoint(x, t);
        EXPECT_EQ(t.gridVoltage, triode.getOperatingPoint()->gridVoltage);
        EXPECT_EQ(t.cathodeVoltage, triode.getOperatingPoint()->cathodeVoltage);
        EXPECT_EQ(t.plateVoltage, triode.getOperatingPoint()->plateVoltage);
        EXPECT_EQ(triode.getNewtonFailures() - triodeBefore, expected);

        CoupledOperatingPoint f = *follower.getOperatingPoint();
        follower.solveOperatingPoint(x, f);
        EXPECT_EQ(f.gainTriode.gridVoltage, follower.getOperatingPoint()->gainTriode.gridVoltage);
        EXPECT_EQ(f.gainTriode.plateVoltage, follower.getOperatingPoint()->gainTriode.plateVoltage);
        EXPECT_EQ(f.cathodeFollower.cathodeVoltage, follower.getOperatingPoint()->cathodeFollower.cathodeVoltage);
        EXPECT_EQ(follower.getNewtonFailures() - followerBefore, expected);

        CathodyneOperatingPoint k = *cathodyne.getOperatingPoint();
        cathodyne.solveOperatingPoint(x, k);
        EXPECT_EQ(k.gridVoltage, cathodyne.getOperatingPoint()->gridVoltage);
        EXPECT_EQ(k.junctionVoltage, cathodyne.getOperatingPoint()->junctionVoltage);
        EXPECT_EQ(k.plateVoltage, cathodyne.getOperatingPoint()->plateVoltage);
        EXPECT_EQ(cathodyne.getNewtonFailures() - cathodyneBefore, expected);
    }
    // A finite source solves as before and counts nothing.
    TriodeOperatingPoint t = *triode.getOperatingPoint();
    // A source of -1 V reduces the plate current, so the plate has to settle above its resting
    // voltage.
    triode.solveOperatingPoint(-1.0, t);
    EXPECT_TRUE(std::isfinite(t.plateVoltage));
    EXPECT_GT(t.plateVoltage, triode.getOperatingPoint()->plateVoltage);
    EXPECT_EQ(triode.getNewtonFailures() - triodeBefore, expected);
}

namespace
{
// Adapts any stage type to three callbacks: provoke a failed solve, reset, and read the count.
// Each callback holds the shared pointer, so the stage lives as long as they do. Record cannot be
// deduced from the argument, so callers have to name both template parameters.
template <class Stage, class Record>
CircuitTest::FailureCountingStage failureCountingStage(std::shared_ptr<Stage> stage)
{
    return {[stage] {
                // Solving into a local copy leaves the stage's own operating point out of the
                // provoked failure.
                Record r = *stage->getOperatingPoint();
                stage->solveOperatingPoint(std::numeric_limits<double>::quiet_NaN(), r);
            },
            [stage] { stage->reset(); }, [stage] { return stage->getNewtonFailures(); }};
}
} // namespace

// reset() clears the count of failed solves of every kind of table-driven
// triode stage (the construction's included): it counts again from 0.
TEST(TriodeStages, ResetClearsTheNewtonFailureCount)
{
    TriodeComponents half = bypassedComponents(2.5e-5);
    half.bypassedCathodeResistance = 1200.0;
    half.unbypassedCathodeResistance = 300.0;
    CoupledTriodeComponents bypassedFollower = CircuitTest::bassmanCathodeFollower();
    bypassedFollower.gainTriode.cathodeBypassCapacitance = 2.5e-5;
    // Each row pairs a stage with the operating-point type it solves into; a stage with a
    // different record needs its own type here.
    const struct
    {
        const char* name;
        CircuitTest::FailureCountingStage stage;
    } cases[] = {
        {"fully bypassed triode",
         failureCountingStage<FullyBypassedCathodeTriodeStage, TriodeOperatingPoint>(
             std::make_shared<FullyBypassedCathodeTriodeStage>(&kTriodeKoren, bypassedComponents(2.5e-5), kRate))},
        {"half bypassed triode", failureCountingStage<HalfBypassedCathodeTriodeStage, TriodeOperatingPoint>(
                                     std::make_shared<HalfBypassedCathodeTriodeStage>(&kTriodeKoren, half, kRate))},
        {"unbypassed triode", failureCountingStage<UnbypassedCathodeTriodeStage, TriodeOperatingPoint>(
                                  std::make_shared<UnbypassedCathodeTriodeStage>(
                                      &kTriodeKoren, CircuitTest::jcm800SecondStage(), 0, kRate))},
        {"cathode follower", failureCountingStage<CathodeFollowerUnbypassedCathodeInputStage, CoupledOperatingPoint>(
                                 std::make_shared<CathodeFollowerUnbypassedCathodeInputStage>(
                                     &kTriodeKoren, CircuitTest::bassmanCathodeFollower(), kRate, false))},
        {"bypassed cathode follower",
         failureCountingStage<CathodeFollowerBypassedCathodeInputStage, CoupledOperatingPoint>(
             std::make_shared<CathodeFollowerBypassedCathodeInputStage>(&kTriodeKoren, bypassedFollower, kRate))},
        {"cathodyne", failureCountingStage<CathodyneStage, CathodyneOperatingPoint>(
                          std::make_shared<CathodyneStage>(&kTriodeKoren, cathodyneComponents(), 2, kRate))},
    };
    for (const auto& c : cases)
        CircuitTest::expectResetClearsTheFailureCount(c.stage, c.name);
}

// Stages built from the same tube, parts, output and rate take one curve
// (bit for bit the one the first tabulated, since the inputs are the same);
// a different part, output or rate gives a curve of its own, and a shared
// curve outlives the stage that built it.
TEST(TriodeStages, IdenticalStagesShareTheirTransferCurve)
{
    const TriodeComponents c = CircuitTest::jcm800SecondStage();
    // Held by pointer so that this stage can be destroyed in the middle of the test while its
    // curve is still in use.
    auto first = std::make_unique<UnbypassedCathodeTriodeStage>(&kTriodeKoren, c, 0, kRate);
    const TransferCurve* curve = first->getCurve();
    const double value = curve->evaluate(0.3);
    UnbypassedCathodeTriodeStage same(&kTriodeKoren, c, 0, kRate);
    // Comparing addresses shows that the curve is shared; equal values alone would not.
    EXPECT_EQ(same.getCurve(), curve);

    TriodeComponents other = c;
    other.plateLoadResistance *= 1.5;
    EXPECT_NE(UnbypassedCathodeTriodeStage(&kTriodeKoren, other, 0, kRate).getCurve(), curve);
    TriodeComponents cathode = c;
    cathode.cathodeOutputLoad = 50000.0;
    // A named stage keeps its curve alive during the comparison below, where the two stages differ
    // in nothing but the selected output.
    UnbypassedCathodeTriodeStage plateOut(&kTriodeKoren, cathode, 0, kRate);
    EXPECT_NE(UnbypassedCathodeTriodeStage(&kTriodeKoren, cathode, 1, kRate).getCurve(), plateOut.getCurve());
    EXPECT_NE(UnbypassedCathodeTriodeStage(&kTriodeKoren, c, 0, 2.0 * kRate).getCurve(), curve);

    // This is the reset of unique_ptr, which destroys the stage, not the stage's own reset(). From
    // here on the curve is kept alive by the remaining stage, which must still give the same
    // value.
    first.reset();
    EXPECT_EQ(same.getCurve()->evaluate(0.3), value);

    const TriodeComponents bypassed = bypassedComponents(22e-6);
    // Sharing holds for the other stage types too: here the plate current curve of the bypassed
    // stage, and below the curve of the cathode follower.
    FullyBypassedCathodeTriodeStage a(&kTriodeKoren, bypassed, kRate), b(&kTriodeKoren, bypassed, kRate);
    EXPECT_EQ(a.getPlateCurrentCurve(), b.getPlateCurrentCurve());
    const CoupledTriodeComponents coupled = CircuitTest::bassmanCathodeFollower();
    CathodeFollowerUnbypassedCathodeInputStage f(&kTriodeKoren, coupled, kRate, true),
        g(&kTriodeKoren, coupled, kRate, true);
    EXPECT_EQ(f.getCurve(), g.getCurve());
}
