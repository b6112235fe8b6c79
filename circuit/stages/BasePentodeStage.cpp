/*
 * Solves a single pentode stage for its grid, cathode, screen and plate voltages by Newton's
 * method, then derives the currents from the resistors around the tube. The constructor finds the
 * unloaded resting point, which later serves as the reference for loaded solves and as the
 * filter's starting voltage. Both public solves go through one private routine that starts from
 * the voltages in the caller's record, overwrites them and returns the grid current.
 */
#include "circuit/stages/BasePentodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"

#include <cmath>

namespace PyrixLib
{

BasePentodeStage::BasePentodeStage(const PentodeDefinition* pentode, const PentodeTubeComponents& c, double rate)
    : sampleRate(rate), samplePeriod(1.0 / rate), definition(pentode), components(c), outputFilter(1.0, 44100.0)
{
    // Conductances are prepared once for the solver; a zero resistance would become infinite here.
    reciprocals.gridResistance = 1.0 / c.gridResistance;
    reciprocals.screenResistance = 1.0 / c.screenResistance;
    reciprocals.plateLoadResistance = 1.0 / c.plateLoadResistance;
    reciprocals.cathodeResistance = 1.0 / c.cathodeResistance;
    reciprocals.plateOutputLoad = 1.0 / c.plateOutputLoad;
    reciprocals.cathodeOutputLoad = 1.0 / c.cathodeOutputLoad;
    reciprocals.extraGridPlateCapacitance = 1.0 / c.extraGridPlateCapacitance;
    reciprocals.reserved10 = 1.0 / c.reserved10;
    reciprocals.reserved11 = 1.0 / c.reserved11;
    outputFilter.setSampleRate(rate);

    quiescentPoint.gridVoltage = kQuiescentInput;
    // The guess is a tube that draws no current: cathode at ground, screen and plate at their
    // supplies.
    quiescentPoint.cathodeVoltage = 0.0;
    quiescentPoint.screenVoltage = c.screenSupplyVoltage;
    quiescentPoint.plateVoltage = c.plateSupplyVoltage;
    // The record solved here is also the reference that solve() reads. Without loads the reference
    // terms are multiplied by zero, so its changing during the iteration does no harm.
    solveOperatingPoint(kQuiescentInput, quiescentPoint);

    outputFilter.setCutoffFrequency(10.0);
    // The output is taken at the plate, so the filter is given the plate's resting voltage.
    outputFilter.setState(quiescentPoint.plateVoltage, 0.0, true);
}

void BasePentodeStage::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
    outputFilter.setSampleRate(rate);
}

void BasePentodeStage::reset()
{
    outputFilter.reset();
    newtonFailures = 0;
    // Runs after the count is cleared, so failures within the hook are counted.
    onReset();
}

double BasePentodeStage::solveOperatingPoint(double x, PentodeOperatingPoint& record) const
{
    return solve(x, record, false);
}

double BasePentodeStage::solveLoaded(double x, PentodeOperatingPoint& record) const
{
    return solve(x, record, true);
}

double BasePentodeStage::solve(double x, PentodeOperatingPoint& record, bool loaded) const
{
    const PentodeGridCurrentModel& gridLaw = *definition->gridModel;
    const PentodeScreenCurrentModel& screenLaw = *definition->screenModel;
    const PentodePlateCurrentModel& plateLaw = *definition->plateModel;
    // Zero for an unloaded solve, which removes the load terms from the residuals, the matrix and
    // the plate current at the end.
    const double cathodeLoad = loaded ? reciprocals.cathodeOutputLoad : 0.0;
    const double plateLoad = loaded ? reciprocals.plateOutputLoad : 0.0;
    const double gR = reciprocals.gridResistance;
    const double gK = reciprocals.cathodeResistance;
    const double gS = reciprocals.screenResistance;
    const double gP = reciprocals.plateLoadResistance;

    // The loop changes the record in place, so this copy is the only way back after a failed step.
    const PentodeOperatingPoint entry = record;
    for (int iteration = 0; iteration < kSolveIterations; ++iteration)
    {
        const double vg = record.gridVoltage;
        const double vk = record.cathodeVoltage;
        const double vs = record.screenVoltage;
        const double vp = record.plateVoltage;

        double ig, igG, igK, igS, igP;
        gridLaw.evaluate(vg, vk, vs, vp, &ig, &igG, &igK, &igS, &igP);
        double is, isG, isK, isS, isP;
        screenLaw.evaluate(vg, vk, vs, vp, &is, &isG, &isK, &isS, &isP);
        double ip, ipG, ipK, ipP, ipS;
        // Unlike the two calls above, this one takes the plate voltage before the screen voltage
        // and returns its derivatives in that order too. Swapping them would still compile.
        plateLaw.evaluate(vg, vk, vp, vs, &ip, &ipG, &ipK, &ipP, &ipS);

        // Unknowns in the order vg, vk, vs, vp.
        double f[4] = {
            (x - vg) * gR - ig,
            vk * gK - ip - ig - is + (vk - quiescentPoint.cathodeVoltage) * cathodeLoad,
            (components.screenSupplyVoltage - vs) * gS - is,
            (components.plateSupplyVoltage - vp) * gP - ip - (vp - quiescentPoint.plateVoltage) * plateLoad,
        };
        // Rows are the grid, cathode, screen and plate balances. The cathode row gathers the
        // derivatives of all three currents, because grid, screen and plate current all leave
        // through the cathode. Columns keep screen before plate, so ipS goes ahead of ipP here.
        double j[4][4] = {
            {-gR - igG, -igK, -igS, -igP},
            {-ipG - igG - isG, gK - ipK - igK - isK + cathodeLoad, -ipS - igS - isS, -ipP - igP - isP},
            {-isG, -isK, -gS - isS, -isP},
            {-ipG, -ipK, -ipS, -gP - ipP - plateLoad},
        };
        double d[4];
        DenseLinearSolver<4>::solve(j, f, d);
        // d solves j * d = f, hence the subtraction.
        record.gridVoltage -= d[0];
        record.cathodeVoltage -= d[1];
        record.screenVoltage -= d[2];
        record.plateVoltage -= d[3];
        // A step that is not finite ends it: the record keeps the last finite
        // voltages it came with, and the failure is counted.
        if (!std::isfinite(record.gridVoltage + record.cathodeVoltage + record.screenVoltage + record.plateVoltage))
        {
            // Goes back to the voltages on entry, dropping the finite steps of earlier passes as
            // well.
            record = entry;
            ++newtonFailures;
            break;
        }
        // Stops when no step exceeds 1e-6 V.
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6 && std::fabs(d[3]) <= 1e-6)
            break;
    }

    // Also reached after a failed solve: the record then pairs the new input with the restored
    // voltages, and the currents below follow from those.
    record.input = x;
    record.screenCurrent = (components.screenSupplyVoltage - record.screenVoltage) * gS;
    // The load's share is taken off the resistor current. With a 400 V supply, 5 kOhm, the plate
    // at 300 V, a resting 320 V and a 4 kOhm load, that is 20 mA minus -5 mA, or 25 mA.
    record.plateCurrent = (components.plateSupplyVoltage - record.plateVoltage) * gP -
                          (record.plateVoltage - quiescentPoint.plateVoltage) * plateLoad;
    // Current through the grid resistor, which is zero when the grid sits at the input voltage and
    // positive when the grid draws current.
    record.gridCurrent = (x - record.gridVoltage) * gR;
    return record.gridCurrent;
}

} // namespace PyrixLib
