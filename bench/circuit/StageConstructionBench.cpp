// Construction cost of the circuit library's tube stages: what every amp model
// pays when it is built (the table-driven stages solve their transfer curves,
// the power stage builds seven pentode pairs and installs its tables).

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/CathodeFollowerBypassedCathodeInputStage.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/CathodyneStage.h"
#include "circuit/stages/FullyBypassedCathodeTriodeStage.h"
#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/NewtonSharedCathodeTriodePair.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/PentodeTables.h"
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"
#include "tests/circuit/support/ShippedComponentValues.h"

#include <benchmark/benchmark.h>

using namespace PyrixLib;

namespace
{
constexpr double kRate = 44100.0;

TriodeComponents gainTriode(double supply, double grid, double cathode, double load)
{
    TriodeComponents c;
    c.supplyVoltage = supply;
    c.gridResistance = grid;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = cathode;
    c.plateOutputLoad = load;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 2.2e-8;
    return c;
}

CoupledTriodeComponents cathodeFollower(double supply)
{
    CoupledTriodeComponents c;
    c.gainTriode = gainTriode(supply, 270000.0, 820.0, 1e7);
    c.gainTriode.cathodeBypassCapacitance = 6.8e-7;
    c.cathodeFollower.supplyVoltage = supply;
    c.cathodeFollower.gridResistance = 100000.0;
    c.cathodeFollower.cathodeResistance = 100000.0;
    c.cathodeFollower.plateOutputLoad = 1e12;
    c.cathodeFollower.cathodeOutputLoad = 50000.0;
    return c;
}

// The tube stages of the Bassman model: the Newton-solved input pair, the
// cathode-follower stage with its curve, the power stage with its tables.
void BM_BassmanStageSet(benchmark::State& state)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::bassman);
    const PentodeStageComponents power = PentodeTables::componentsFor(PentodeTableAmp::bassman);
    for (auto _ : state)
    {
        NewtonSharedCathodeTriodePair input(&kTriodePyrix, CircuitTest::bassmanInputPair(), kRate);
        CathodeFollowerUnbypassedCathodeInputStage follower(&kTriodeKoren, cathodeFollower(325.0), kRate, true);
        ParametricPushPullPentodeCoupledStages powerStage(power, 1, -45.0, -1.06, kRate, false);
        tables.install(powerStage);
        benchmark::DoNotOptimize(follower.getCurve());
    }
}
BENCHMARK(BM_BassmanStageSet)->Unit(benchmark::kMillisecond);

// The tube stages of the JCM800 model: the Newton input stage, the table-driven
// second stage, the cathode-follower stage and the power stage.
void BM_Jcm800StageSet(benchmark::State& state)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::jcm800);
    const PentodeStageComponents power = PentodeTables::componentsFor(PentodeTableAmp::jcm800);
    TriodeComponents first = gainTriode(334.0, 68000.0, 2700.0, 1.47e6);
    first.cathodeBypassCapacitance = 6.8e-7;
    for (auto _ : state)
    {
        NewtonBypassedCathodeTriodeStage input(&kTriodePyrix, first, kRate);
        UnbypassedCathodeTriodeStage second(&kTriodeKoren, CircuitTest::jcm800SecondStage(), 0, kRate);
        CathodeFollowerUnbypassedCathodeInputStage follower(&kTriodeKoren, cathodeFollower(348.0), kRate, true);
        ParametricPushPullPentodeCoupledStages powerStage(power, 0, -45.0, -1.06, kRate, false);
        tables.install(powerStage);
        benchmark::DoNotOptimize(second.getCurve());
    }
}
BENCHMARK(BM_Jcm800StageSet)->Unit(benchmark::kMillisecond);

// One table-driven stage of each remaining family.
void BM_TableDrivenStages(benchmark::State& state)
{
    TriodeComponents bypassed = gainTriode(334.0, 68000.0, 1500.0, 1e6);
    bypassed.cathodeBypassCapacitance = 2.5e-5;
    CathodyneComponents split;
    split.supplyVoltage = 330.0;
    split.gridResistance = 10000.0;
    split.gridLeakResistance = 1e6;
    split.plateLoadResistance = 22000.0;
    split.biasResistance = 470.0;
    split.cathodeLoadResistance = 22000.0;
    split.plateOutputLoad = 220000.0;
    split.cathodeOutputLoad = 220000.0;
    split.junctionOutputLoad = 100000.0;
    for (auto _ : state)
    {
        FullyBypassedCathodeTriodeStage a(&kTriodeKoren, bypassed, kRate);
        CathodeFollowerBypassedCathodeInputStage b(&kTriodeKoren, cathodeFollower(348.0), kRate);
        CathodyneStage c(&kTriodeKoren, split, 1, kRate);
        benchmark::DoNotOptimize(c.getCurve());
    }
}
BENCHMARK(BM_TableDrivenStages)->Unit(benchmark::kMillisecond);

// Computing the eighteen pentode tables of one amp by the recipe: the cost of
// the first model of a kind that a process builds.
void BM_PentodeTablesOfOneAmp(benchmark::State& state)
{
    const PentodeStageComponents power = PentodeTables::componentsFor(static_cast<PentodeTableAmp>(state.range(0)));
    for (auto _ : state)
    {
        PentodeTables tables(power);
        benchmark::DoNotOptimize(tables.get(0, 0, PentodeTables::transfer).x);
    }
}
BENCHMARK(BM_PentodeTablesOfOneAmp)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The power stage alone: seven pairs without curves, then the tables copied in.
void BM_PowerStageWithTables(benchmark::State& state)
{
    const PentodeTables& tables = PentodeTables::forAmp(PentodeTableAmp::plexi1987);
    const PentodeStageComponents power = PentodeTables::componentsFor(PentodeTableAmp::plexi1987);
    for (auto _ : state)
    {
        ParametricPushPullPentodeCoupledStages powerStage(power, 0, -45.0, -1.06, kRate, false);
        tables.install(powerStage);
        benchmark::DoNotOptimize(powerStage.getStages(0));
    }
}
BENCHMARK(BM_PowerStageWithTables)->Unit(benchmark::kMillisecond);
} // namespace
