/*
 * Finds the node voltages of a triode with loads at both plate and cathode by Newton's method on
 * four unknowns. The constructor solves the unloaded resting point, derives its currents and hands
 * the selected output's resting voltage to the filter. solveOperatingPoint() and solveLoaded()
 * share one private solver that updates the caller's record in place, starting from the voltages
 * it holds. The loaded form measures each load current from the resting point, so that point has
 * to be solved before it is used.
 */
#include "circuit/stages/BaseCathodyneStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

// Each reciprocal is taken once here so that the solver only multiplies. A component value of zero
// would give an infinite conductance, while a very large load gives nearly none.
BaseCathodyneStage::BaseCathodyneStage(const TriodeDefinition* triode, const CathodyneComponents& c, int output,
                                       double rate)
    : sampleRate(rate), samplePeriod(1.0 / rate), supplyVoltage(c.supplyVoltage), gridResistance(c.gridResistance),
      inverseGridResistance(1.0 / c.gridResistance), gridLeakResistance(c.gridLeakResistance),
      inverseGridLeakResistance(1.0 / c.gridLeakResistance), plateLoadResistance(c.plateLoadResistance),
      inversePlateLoadResistance(1.0 / c.plateLoadResistance), biasResistance(c.biasResistance),
      inverseBiasResistance(1.0 / c.biasResistance), cathodeLoadResistance(c.cathodeLoadResistance),
      inverseCathodeLoadResistance(1.0 / c.cathodeLoadResistance), plateOutputLoad(c.plateOutputLoad),
      inversePlateOutputLoad(1.0 / c.plateOutputLoad), cathodeOutputLoad(c.cathodeOutputLoad),
      inverseCathodeOutputLoad(1.0 / c.cathodeOutputLoad), junctionOutputLoad(c.junctionOutputLoad),
      inverseJunctionOutputLoad(1.0 / c.junctionOutputLoad), extraGridPlateCapacitance(c.extraGridPlateCapacitance),
      inverseExtraGridPlateCapacitance(1.0 / c.extraGridPlateCapacitance), spare10(c.spare10),
      inverseSpare10(1.0 / c.spare10), spare12(c.spare12), inverseSpare12(1.0 / c.spare12), definition(triode),
      outputFilter(1.0, 44100.0), outputSelector(output)
{
    // Replaces the 44100.0 given in the initializer list with the real rate.
    outputFilter.setSampleRate(rate);

    const double b = supplyVoltage;
    // Current for the starting guess, with half the supply across the plate load: 300 V and 100
    // kOhm give 1.5 mA. The solve below refines the voltages built from it.
    const double i0 = (b - b / 2.0) * inversePlateLoadResistance;
    operatingPoint.gridVoltage = 0.0;
    operatingPoint.cathodeVoltage = i0 * biasResistance;
    operatingPoint.junctionVoltage = i0 * cathodeLoadResistance;
    operatingPoint.plateVoltage = b / 2.0;
    solveOperatingPoint(0.0, operatingPoint);
    // With no output load, the current in the plate resistor is the plate current, so the tube
    // model need not be evaluated again.
    operatingPoint.plateCurrent = (b - operatingPoint.plateVoltage) * inversePlateLoadResistance;
    // The bias resistor carries plate and grid current together, so taking away the plate current
    // leaves the grid current.
    operatingPoint.gridCurrent =
        (operatingPoint.cathodeVoltage - operatingPoint.junctionVoltage) * inverseBiasResistance -
        operatingPoint.plateCurrent;

    outputFilter.setCutoffFrequency(10.0);
    // The filter follows whichever node outputSelector picks, so it is given that node's resting
    // voltage.
    outputFilter.setState(selectedOutput(operatingPoint), 0.0, true);
}

void BaseCathodyneStage::reset()
{
    outputFilter.reset();
    newtonFailures = 0;
    // The hook runs last, so failures of solves made inside it count toward the new total.
    onReset();
}

void BaseCathodyneStage::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
    outputFilter.setSampleRate(rate);
}

void BaseCathodyneStage::solveOperatingPoint(double x, CathodyneOperatingPoint& record) const
{
    solve(x, record, false);
}

void BaseCathodyneStage::solveLoaded(double x, CathodyneOperatingPoint& record) const
{
    solve(x, record, true);
    // The plate resistor also supplies the output load, so the load's share is taken off. If the
    // resistor carries 1.5 mA and the plate is 10 V above rest into 1 MOhm, the plate current is
    // 1.49 mA.
    record.plateCurrent = (supplyVoltage - record.plateVoltage) * inversePlateLoadResistance -
                          (record.plateVoltage - operatingPoint.plateVoltage) * inversePlateOutputLoad;
    // Uses the plate current just computed, so the order of these two statements matters.
    record.gridCurrent = (record.cathodeVoltage - record.junctionVoltage) * inverseBiasResistance +
                         (record.cathodeVoltage - operatingPoint.cathodeVoltage) * inverseCathodeOutputLoad -
                         record.plateCurrent;
}

void BaseCathodyneStage::solve(double x, CathodyneOperatingPoint& record, bool loaded) const
{
    // Zero conductances drop the load terms from both f and j, which turns the loaded equations
    // into the unloaded ones.
    const double junctionLoad = loaded ? inverseJunctionOutputLoad : 0.0;
    const double cathodeLoad = loaded ? inverseCathodeOutputLoad : 0.0;
    const double plateLoad = loaded ? inversePlateOutputLoad : 0.0;
    // The grid leak returns to the junction, not to ground, so its current appears in two rows
    // with opposite signs. With Vg 2 V below Vx and 1 MOhm, 2 uA leaves the junction and enters
    // the grid node.
    const double gl = inverseGridLeakResistance;
    const double gb = inverseBiasResistance;
    // Kept for the failure path, because the loop overwrites the record at each step.
    const CathodyneOperatingPoint entry = record;
    for (int iteration = 0; iteration < kSolveIterations; ++iteration)
    {
        const double vg = record.gridVoltage;
        const double vk = record.cathodeVoltage;
        const double vx = record.junctionVoltage;
        const double vp = record.plateVoltage;
        const TriodeCurrents t(*definition, vg, vk, vp);

        // Unknowns in the order Vg, Vk, Vx, Vp.
        double f[4] = {
            (x - vg) * inverseGridResistance - t.gridCurrent - (vg - vx) * gl,
            (vg - vx) * gl + (vk - vx) * gb - vx * inverseCathodeLoadResistance -
                (vx - operatingPoint.junctionVoltage) * junctionLoad,
            (vk - operatingPoint.cathodeVoltage) * cathodeLoad + (vk - vx) * gb - t.plateCurrent - t.gridCurrent,
            (supplyVoltage - vp) * inversePlateLoadResistance - t.plateCurrent -
                (vp - operatingPoint.plateVoltage) * plateLoad,
        };
        // Rows are the grid, junction, cathode and plate balances, while columns follow the
        // unknowns, so row and column order differ. The junction row has no plate term and the
        // plate row no junction term. A term added to f needs its derivative here.
        double j[4][4] = {
            {-inverseGridResistance - t.gridByVg - gl, -t.gridByVk, gl, -t.gridByVp},
            {gl, gb, -gl - gb - inverseCathodeLoadResistance - junctionLoad, 0.0},
            {-t.plateByVg - t.gridByVg, cathodeLoad + gb - t.plateByVk - t.gridByVk, -gb, -t.plateByVp - t.gridByVp},
            {-t.plateByVg, -t.plateByVk, 0.0, -inversePlateLoadResistance - t.plateByVp - plateLoad},
        };
        double d[4];
        DenseLinearSolver<4>::solve(j, f, d);
        // d solves j * d = f, so subtracting it moves each voltage toward zero residual.
        record.gridVoltage -= d[0];
        record.cathodeVoltage -= d[1];
        record.junctionVoltage -= d[2];
        record.plateVoltage -= d[3];
        // A step that is not finite ends it: the record keeps the last finite
        // voltages it came with, and the failure is counted.
        if (!std::isfinite(record.gridVoltage + record.cathodeVoltage + record.junctionVoltage + record.plateVoltage))
        {
            // Restores the voltages from before the first pass, not those of the pass before.
            record = entry;
            ++newtonFailures;
            break;
        }
        // Checked after the step is applied, so the record already includes the last small
        // correction.
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6 && std::fabs(d[3]) <= 1e-6)
            break;
    }
}

} // namespace PyrixLib
