/*
 * Solves the DC circuit of a single triode by Newton iteration and keeps the results that derived
 * stages build on. Construction runs in a fixed chain: an unloaded solve gives the operating
 * point, a loaded solve with the grid far negative gives cut-off, and the two together give the
 * load line. The loaded solve measures its load currents from the operating point, so that point
 * must be final first. reset() and latchState() then move only the running state, the filter and
 * the failure count.
 */
#include "circuit/stages/BaseTriodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

BaseTriodeStage::BaseTriodeStage(const TriodeDefinition* triode, const TriodeComponents& c, double rate)
    : sampleRate(rate), samplePeriod(1.0 / rate), supplyVoltage(c.supplyVoltage), gridResistance(c.gridResistance),
      inverseGridResistance(1.0 / c.gridResistance), plateLoadResistance(c.plateLoadResistance),
      inversePlateLoadResistance(1.0 / c.plateLoadResistance), cathodeResistance(c.cathodeResistance),
      inverseCathodeResistance(1.0 / c.cathodeResistance), plateOutputLoad(c.plateOutputLoad),
      inversePlateOutputLoad(1.0 / c.plateOutputLoad), cathodeOutputLoad(c.cathodeOutputLoad),
      inverseCathodeOutputLoad(1.0 / c.cathodeOutputLoad), extraGridPlateCapacitance(c.extraGridPlateCapacitance),
      inverseExtraGridPlateCapacitance(1.0 / c.extraGridPlateCapacitance), couplingCapacitance(c.couplingCapacitance),
      inverseCouplingCapacitance(1.0 / c.couplingCapacitance), spare(c.spare), inverseSpare(1.0 / c.spare),
      definition(triode), outputFilter(1.0, 44100.0)
{
    outputFilter.setSampleRate(rate);

    // Newton needs a plausible start: the plate at half the supply, the cathode at the drop that
    // plate current makes. With 300 V, 100 k and 1.5 k that is 150 V, 1.5 mA and 2.25 V.
    const double b = supplyVoltage;
    operatingPoint.gridVoltage = 0.0;
    operatingPoint.cathodeVoltage = (b - b / 2.0) / plateLoadResistance * cathodeResistance;
    operatingPoint.plateVoltage = b / 2.0;
    // The record is also the member the load terms refer to; the unloaded solve multiplies those
    // terms by zero, so the moving reference has no effect.
    solveOperatingPoint(0.0, operatingPoint);
    operatingPoint.plateCurrent = (b - operatingPoint.plateVoltage) / plateLoadResistance;
    // Replaces the value the solve took from the grid resistor by the cathode balance: cathode
    // resistor current less plate current.
    operatingPoint.gridCurrent = operatingPoint.cathodeVoltage / cathodeResistance - operatingPoint.plateCurrent;

    state = operatingPoint;
    restState = operatingPoint;

    cutoffPoint.gridVoltage = -1e6;
    cutoffPoint.cathodeVoltage = 0.0;
    cutoffPoint.plateVoltage = b;
    // Without plate current the load still pulls the plate below the supply: 300 V, a 200 V
    // operating point, 100 k and a 1 M load settle near 291 V.
    solveLoaded(-1e6, cutoffPoint);

    cutoffPlateCathodeVoltage = cutoffPoint.plateVoltage - cutoffPoint.cathodeVoltage;
    // Negative, since the plate-cathode voltage falls as current rises: 1 mA at 200 V against
    // cut-off at 290 V gives about -11 uA per volt.
    loadLineSlope = operatingPoint.plateCurrent /
                    ((operatingPoint.plateVoltage - operatingPoint.cathodeVoltage) - cutoffPlateCathodeVoltage);
    inverseLoadLineSlope = 1.0 / loadLineSlope;

    outputFilter.setCutoffFrequency(10.0);
    outputFilter.setState(operatingPoint.plateVoltage, 0.0, true);
}

void BaseTriodeStage::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
    outputFilter.setSampleRate(rate);
}

void BaseTriodeStage::reset()
{
    outputFilter.reset();
    state = restState;
    newtonFailures = 0;
    // Runs last, so a derived stage's hook sees the state already restored.
    onReset();
}

void BaseTriodeStage::latchState()
{
    restState = state;
    outputFilter.latchState();
}

void BaseTriodeStage::computeCommonInputCapacitance()
{
    // gain must be set before this. With 1.6 pF for each tube capacitance, no extra capacitance
    // and a gain of 60, the result is 1.6 * 61 + 1.6 = 99.2 pF.
    inputCapacitance = (definition->gridPlateCapacitance + extraGridPlateCapacitance) * (gain + 1.0) +
                       definition->gridCathodeCapacitance;
    inverseInputCapacitance = 1.0 / inputCapacitance;
}

void BaseTriodeStage::solveOperatingPoint(double x, TriodeOperatingPoint& record) const
{
    solve(x, record, false);
    record.plateCurrent = (supplyVoltage - record.plateVoltage) * inversePlateLoadResistance;
    record.gridCurrent = (x - record.gridVoltage) * inverseGridResistance;
}

void BaseTriodeStage::solveLoaded(double x, TriodeOperatingPoint& record) const
{
    solve(x, record, true);
    // The tube gets what the plate resistor supplies less what flows into the load, which is zero
    // at the operating point.
    record.plateCurrent = (supplyVoltage - record.plateVoltage) * inversePlateLoadResistance -
                          (record.plateVoltage - operatingPoint.plateVoltage) * inversePlateOutputLoad;
    record.gridCurrent = (x - record.gridVoltage) * inverseGridResistance;
}

void BaseTriodeStage::solve(double x, TriodeOperatingPoint& record, bool loaded) const
{
    const double cathodeLoad = loaded ? inverseCathodeOutputLoad : 0.0;
    const double plateLoad = loaded ? inversePlateOutputLoad : 0.0;
    const TriodeOperatingPoint entry = record;
    for (int iteration = 0; iteration < kSolveIterations; ++iteration)
    {
        const double vg = record.gridVoltage;
        const double vk = record.cathodeVoltage;
        const double vp = record.plateVoltage;
        const TriodeCurrents t(*definition, vg, vk, vp);

        // Current balances at the grid, cathode and plate nodes, in that order; all three are zero
        // at the solution.
        double f[3] = {
            (x - vg) * inverseGridResistance - t.gridCurrent,
            (vk - operatingPoint.cathodeVoltage) * cathodeLoad + vk * inverseCathodeResistance - t.plateCurrent -
                t.gridCurrent,
            (supplyVoltage - vp) * inversePlateLoadResistance - t.plateCurrent -
                (vp - operatingPoint.plateVoltage) * plateLoad,
        };
        // Row i holds the derivatives of f[i] by vg, vk and vp, so a term added to a balance needs
        // its derivative here too.
        double j[3][3] = {
            {-inverseGridResistance - t.gridByVg, -t.gridByVk, -t.gridByVp},
            {-t.plateByVg - t.gridByVg, cathodeLoad + inverseCathodeResistance - t.plateByVk - t.gridByVk,
             -t.plateByVp - t.gridByVp},
            {-t.plateByVg, -t.plateByVk, -inversePlateLoadResistance - t.plateByVp - plateLoad},
        };
        double d[3];
        DenseLinearSolver<3>::solve(j, f, d);
        record.gridVoltage -= d[0];
        record.cathodeVoltage -= d[1];
        record.plateVoltage -= d[2];
        // A non-finite step cannot recover: the record keeps the last finite
        // voltages it came with, and the failure is counted.
        if (!std::isfinite(record.gridVoltage + record.cathodeVoltage + record.plateVoltage))
        {
            record = entry;
            ++newtonFailures;
            break;
        }
        // All three steps must be within a microvolt. Running out of iterations keeps the last
        // voltages and does not count as a failure.
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6)
            break;
    }
}

} // namespace PyrixLib
