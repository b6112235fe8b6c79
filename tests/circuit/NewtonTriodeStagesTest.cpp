#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/NewtonSharedCathodeTriodePair.h"
#include "support/CircuitTestSupport.h"
#include "support/StageCounterChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace PyrixLib;

namespace
{
double parallel(double a, double b)
{
    return a * b / (a + b);
}

// Settles a stage at a reduced rate on input 0 until the output has died
// away, as the amp models do.
template <typename Stage>
void settle(Stage& stage, double rate)
{
    stage.setSampleRate(rate / 4.0);
    for (int i = 0; i < 4000000; ++i)
        if (std::fabs(stage.processSample(0.0)) < 1e-9 && i > 1000)
            break;
    stage.setSampleRate(rate);
}

// Companion currents tracked alongside the stage from a history-free state,
// to check the per-sample circuit equations from the outside.
struct Companion
{
    double conductance;
    double voltage = 0.0;
    double current = 0.0;
    double advance(double u)
    {
        current = conductance * (u - voltage) - current;
        voltage = u;
        return current;
    }
};
} // namespace

// At rest the node voltages satisfy the DC equations to the solver tolerance
// and the output is 0; after reset the first sample returns 0.
TEST(NewtonTriodeStages, BypassedStageSettlesToItsOperatingPoint)
{
    const TriodeComponents c = CircuitTest::bassmanInputTriode();
    NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, c, 48000.0);
    settle(stage, 48000.0);
    stage.storeOperatingPoint(true);
    const auto n = stage.getNodeVoltages();
    double ig, ip, a, b, d;
    kQuadraticToLinearTriodeGrid.evaluate(n.grid, n.cathode, n.plate, &ig, &a, &b, &d);
    kPyrixTriodePlate.evaluate(n.grid, n.cathode, n.plate, &ip, &a, &b, &d);
    const double tolerance = 1e-6 / 68000.0 * 10.0; // a 1e-6 V move across the smallest resistor
    EXPECT_NEAR((0.0 - n.grid) / c.gridResistance, ig, tolerance);
    EXPECT_NEAR((c.supplyVoltage - n.plate) / c.plateLoadResistance, ip, 1e-6 / c.plateLoadResistance * 10.0);
    EXPECT_NEAR(n.cathode / c.cathodeResistance, ig + ip, 1e-6 / c.cathodeResistance * 10.0);
    EXPECT_NEAR(n.output, 0.0, 1e-6);
    EXPECT_GT(n.plate, 100.0);
    EXPECT_LT(n.plate, c.supplyVoltage);
    EXPECT_GT(n.cathode, 0.5);

    stage.reset();
    EXPECT_NEAR(stage.processSample(0.0), 0.0, 1e-6);
}

// Every sample's node voltages satisfy the circuit equations with the
// capacitors' trapezoidal companion currents.
TEST(NewtonTriodeStages, BypassedStageSamplesSatisfyTheCircuitEquations)
{
    const TriodeComponents c = CircuitTest::bassmanInputTriode();
    const double rate = 48000.0;
    NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, c, rate);
    settle(stage, rate);
    stage.storeOperatingPoint(true);
    auto n = stage.getNodeVoltages();
    Companion gridPlate{2.0 * kTriodePyrix.gridPlateCapacitance * rate, n.grid - n.plate};
    Companion coupling{2.0 * c.couplingCapacitance * rate, n.plate - n.output};
    Companion bypass{2.0 * c.cathodeBypassCapacitance * rate, n.cathode};

    for (int i = 0; i < 400; ++i)
    {
        const double x = 2.5 * std::sin(2.0 * M_PI * 440.0 * i / rate); // drives into grid current
        const double y = stage.processSample(x);
        n = stage.getNodeVoltages();
        EXPECT_EQ(y, n.output);
        const double igp = gridPlate.advance(n.grid - n.plate);
        const double icc = coupling.advance(n.plate - n.output);
        const double ick = bypass.advance(n.cathode);
        double ig, ip, a, b, d;
        kQuadraticToLinearTriodeGrid.evaluate(n.grid, n.cathode, n.plate, &ig, &a, &b, &d);
        kPyrixTriodePlate.evaluate(n.grid, n.cathode, n.plate, &ip, &a, &b, &d);
        // Residual currents: a node moved by at most ~1e-6 V after the last
        // Newton step, so each residual is bounded by 1e-6 V times the node's
        // total conductance (dominated by the companion conductances).
        EXPECT_NEAR((x - n.grid) / c.gridResistance - ig - igp, 0.0, 1e-8) << i;
        EXPECT_NEAR((c.supplyVoltage - n.plate) / c.plateLoadResistance - ip - icc + igp, 0.0, 1e-6) << i;
        EXPECT_NEAR(icc - n.output / c.plateOutputLoad, 0.0, 1e-6) << i;
        EXPECT_NEAR(ick + n.cathode / c.cathodeResistance - ig - ip, 0.0, 1e-4) << i;
    }
}

// Small-signal gain at 1 kHz equals gm (rp || Rp || RL) with the law's gm and
// rp at the operating point: the cathode is bypassed and the coupling
// capacitor passes the band.
TEST(NewtonTriodeStages, BypassedStageGainAtOneKilohertz)
{
    const TriodeComponents c = CircuitTest::bassmanInputTriode();
    const double rate = 48000.0;
    NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, c, rate);
    settle(stage, rate);
    stage.storeOperatingPoint(true);
    const auto op = stage.getOperatingPoint();
    const double gm = kPyrixTriodePlate.derivativeByVg(op.grid, op.cathode, op.plate);
    const double rp = 1.0 / kPyrixTriodePlate.derivativeByVp(op.grid, op.cathode, op.plate);
    const double expected = gm * parallel(parallel(rp, c.plateLoadResistance), c.plateOutputLoad);
    const double gain =
        CircuitTest::measureGain([&](double x) { return stage.processSample(x); }, 1e-3, 1000.0, rate, 9600);
    EXPECT_NEAR(gain, expected, 0.01 * expected);
    EXPECT_GT(gain, 20.0);
}

TEST(NewtonTriodeStages, GainCompensationAndConstantInput)
{
    const TriodeComponents c = CircuitTest::bassmanInputTriode();
    NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, c, 48000.0);
    const double rout = parallel(c.plateLoadResistance, 62500.0);
    EXPECT_NEAR(stage.getOutputResistance(), rout, 1e-9);
    stage.setGainCompensation(true);
    EXPECT_NEAR(stage.getGainCompensation(), (c.plateOutputLoad + rout) / c.plateOutputLoad, 1e-15);
    settle(stage, 48000.0);
    stage.storeOperatingPoint(true);
    const double y = stage.processSample(0.01);
    EXPECT_NEAR(y, stage.getNodeVoltages().output * stage.getGainCompensation(), 1e-15);
    stage.setGainCompensation(false);
    EXPECT_EQ(stage.getGainCompensation(), 1.0);

    // A held input gives a decaying output: the coupling capacitor blocks DC.
    stage.reset();
    double first = 0.0, last = 0.0;
    for (int i = 0; i < 48000 * 10; ++i)
    {
        last = stage.processSample(0.05);
        if (i == 0)
            first = last;
    }
    EXPECT_GT(std::fabs(first), 0.5);
    EXPECT_LT(std::fabs(last), 0.01 * std::fabs(first));
}

TEST(NewtonTriodeStages, SharedCathodePairSettlesAndAmplifies)
{
    const SharedCathodePairComponents c = CircuitTest::bassmanInputPair();
    const double rate = 48000.0;
    NewtonSharedCathodeTriodePair pair(&kTriodePyrix, c, rate);
    settle(pair, rate);
    pair.storeOperatingPoint();
    pair.reset();
    const auto n = pair.getNodeVoltages();
    double ig, ip, ip2, a, b, d;
    kQuadraticToLinearTriodeGrid.evaluate(n.grid, n.cathode, n.plate, &ig, &a, &b, &d);
    kPyrixTriodePlate.evaluate(n.grid, n.cathode, n.plate, &ip, &a, &b, &d);
    kPyrixTriodePlate.evaluate(0.0, n.cathode, n.secondPlate, &ip2, &a, &b, &d);
    EXPECT_NEAR((c.supplyVoltage - n.plate) / c.plateLoadResistance, ip, 1e-9);
    EXPECT_NEAR((c.secondSupplyVoltage - n.secondPlate) / c.secondPlateLoadResistance, ip2, 1e-9);
    EXPECT_NEAR(n.cathode / c.cathodeResistance, ig + ip + ip2, 1e-8);
    EXPECT_NEAR(n.plate, n.secondPlate, 1e-6); // equal triodes, equal loads
    EXPECT_NEAR(pair.processSample(0.0), 0.0, 1e-6);

    // The shared cathode is AC ground at 1 kHz: the driven triode's gain is
    // the textbook common-cathode value.
    const double gm = kPyrixTriodePlate.derivativeByVg(n.grid, n.cathode, n.plate);
    const double rp = 1.0 / kPyrixTriodePlate.derivativeByVp(n.grid, n.cathode, n.plate);
    const double expected = gm * parallel(parallel(rp, c.plateLoadResistance), c.plateOutputLoad);
    const double gain =
        CircuitTest::measureGain([&](double x) { return pair.processSample(x); }, 1e-3, 1000.0, rate, 9600);
    EXPECT_NEAR(gain, expected, 0.01 * expected);
    EXPECT_LE(pair.getLastIterationCount(), NewtonSharedCathodeTriodePair::kMaxIterations);
}

// A pair that cannot settle (a non-finite input) still returns after at most
// 161 iterations.
TEST(NewtonTriodeStages, SharedCathodePairIterationIsBounded)
{
    NewtonSharedCathodeTriodePair pair(&kTriodePyrix, CircuitTest::bassmanInputPair(), 48000.0);
    pair.processSample(std::nan(""));
    EXPECT_EQ(pair.getLastIterationCount(), 161);
    pair.reset();
    pair.processSample(0.0);
    EXPECT_LT(pair.getLastIterationCount(), 161);
}

namespace
{
// Plays x through the stage and returns the outputs.
template <typename Stage>
std::vector<double> playStage(Stage& stage, const std::vector<double>& x)
{
    std::vector<double> y;
    y.reserve(x.size());
    for (const double v : x)
        y.push_back(stage.processSample(v));
    return y;
}

std::vector<double> sineVolts(double amplitude, int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * M_PI * 220.0 * i / 48000.0);
    return x;
}

// A sample whose solve is not finite (an input that is not a number) leaves
// the stage at its operating point: finite output, the failure counted, and
// afterwards the stage plays exactly as a freshly reset one.
template <typename Stage>
void expectRejectsNonFiniteSolves(Stage& stage, const char* name)
{
    settle(stage, 48000.0);
    if constexpr (std::is_same_v<Stage, NewtonBypassedCathodeTriodeStage>)
        stage.storeOperatingPoint(true);
    else
        stage.storeOperatingPoint();
    stage.reset();
    const std::vector<double> playing = sineVolts(1.0, 4800);
    const std::vector<double> fresh = playStage(stage, playing);

    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(bad));
        stage.reset();
        playStage(stage, sineVolts(1.0, 100));
        const int64_t failures = stage.getNewtonFailures();
        const double y = stage.processSample(bad);
        EXPECT_TRUE(std::isfinite(y));
        EXPECT_GT(stage.getNewtonFailures(), failures);
        const auto n = stage.getNodeVoltages();
        const auto op = stage.getOperatingPoint();
        EXPECT_EQ(n.grid, op.grid);
        EXPECT_EQ(n.plate, op.plate);
        EXPECT_EQ(n.cathode, op.cathode);
        EXPECT_EQ(playStage(stage, playing), fresh);
    }
}
} // namespace

TEST(NewtonTriodeStages, NonFiniteSolvesReturnToTheOperatingPoint)
{
    NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, CircuitTest::bassmanInputTriode(), 48000.0);
    expectRejectsNonFiniteSolves(stage, "bypassed-cathode stage");
    NewtonSharedCathodeTriodePair pair(&kTriodePyrix, CircuitTest::bassmanInputPair(), 48000.0);
    expectRejectsNonFiniteSolves(pair, "shared-cathode pair");
}

// The stages iterate with the program-wide laws inlined and with any other
// laws through their interfaces: the same laws as separate instances (the
// interface path) must play bit for bit alike, iterations included, from
// playing level into grid current.
TEST(NewtonTriodeStages, InlinedLawsPlayAsThroughTheirInterfaces)
{
    const QuadraticToLinearTriodeGridCurrentModel grid = kQuadraticToLinearTriodeGrid;
    const PyrixTriodePlateCurrentModel plate = kPyrixTriodePlate;
    TriodeDefinition separate = kTriodePyrix;
    separate.gridModel = &grid;
    separate.plateModel = &plate;

    for (const double amplitude : {0.5, 30.0})
    {
        SCOPED_TRACE(amplitude);
        const std::vector<double> x = sineVolts(amplitude, 4800);
        NewtonBypassedCathodeTriodeStage inlined(&kTriodePyrix, CircuitTest::bassmanInputTriode(), 192000.0);
        NewtonBypassedCathodeTriodeStage throughInterface(&separate, CircuitTest::bassmanInputTriode(), 192000.0);
        EXPECT_EQ(playStage(inlined, x), playStage(throughInterface, x));
        EXPECT_EQ(inlined.getIterationCount(), throughInterface.getIterationCount());

        NewtonSharedCathodeTriodePair inlinedPair(&kTriodePyrix, CircuitTest::bassmanInputPair(), 192000.0);
        NewtonSharedCathodeTriodePair pairThroughInterface(&separate, CircuitTest::bassmanInputPair(), 192000.0);
        EXPECT_EQ(playStage(inlinedPair, x), playStage(pairThroughInterface, x));
        EXPECT_EQ(inlinedPair.getIterationCount(), pairThroughInterface.getIterationCount());
    }
}

namespace
{
// A Newton stage settled at rest (its operating point stored), with its
// counters.
template <typename Stage, typename Components>
CircuitTest::CountedStage settledCountedStage(const Components& components)
{
    auto stage = std::make_shared<Stage>(&kTriodePyrix, components, 48000.0);
    settle(*stage, 48000.0);
    if constexpr (std::is_same_v<Stage, NewtonBypassedCathodeTriodeStage>)
        stage->storeOperatingPoint(true);
    else
        stage->storeOperatingPoint();
    stage->reset();
    return {[stage](double x) { return stage->processSample(x); }, [stage] { stage->reset(); },
            [stage] { return stage->getNewtonFailures(); }, [stage] { return stage->getIterationCount(); }};
}

struct CountedStageCase
{
    const char* name;
    std::function<CircuitTest::CountedStage()> make;
};

std::vector<CountedStageCase> countedStageCases()
{
    return {
        {"bypassed-cathode stage",
         [] { return settledCountedStage<NewtonBypassedCathodeTriodeStage>(CircuitTest::bassmanInputTriode()); }},
        {"shared-cathode pair",
         [] { return settledCountedStage<NewtonSharedCathodeTriodePair>(CircuitTest::bassmanInputPair()); }},
    };
}
} // namespace

// reset() clears the failure and iteration counts: from there they count the
// samples after the reset only.
TEST(NewtonTriodeStages, ResetClearsTheFailureAndIterationCounts)
{
    for (const CountedStageCase& c : countedStageCases())
        CircuitTest::expectResetClearsTheCounters(c.make(), c.name);
}

// A runaway after the stage inside a chunk of the chunked renderer: the
// samples the stage had run ahead and runs again after the reset count once,
// as sample by sample.
TEST(NewtonTriodeStages, RunawayInsideAChunkCountsEachSampleOnce)
{
    for (const CountedStageCase& c : countedStageCases())
        CircuitTest::expectRunawayRerunCountsEachSampleOnce(c.make, c.name);
}
