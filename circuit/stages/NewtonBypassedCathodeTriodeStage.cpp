#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

NewtonBypassedCathodeTriodeStage::NewtonBypassedCathodeTriodeStage(const TriodeDefinition* triode,
                                                                   const TriodeComponents& c, double rate)
    : definition(triode), sampleRate(rate), samplePeriod(1.0 / rate), supplyVoltage(c.supplyVoltage),
      gridResistance(c.gridResistance), inverseGridResistance(1.0 / c.gridResistance),
      plateLoadResistance(c.plateLoadResistance), inversePlateLoadResistance(1.0 / c.plateLoadResistance),
      cathodeResistance(c.cathodeResistance), inverseCathodeResistance(1.0 / c.cathodeResistance),
      plateOutputLoad(c.plateOutputLoad), inversePlateOutputLoad(1.0 / c.plateOutputLoad),
      cathodeBypassCapacitance(c.cathodeBypassCapacitance), couplingCapacitance(c.couplingCapacitance),
      gridPlateCapacitance(triode->gridPlateCapacitance),
      outputResistance(c.plateLoadResistance * triode->plateResistance /
                       (c.plateLoadResistance + triode->plateResistance))
{
}

double NewtonBypassedCathodeTriodeStage::processSample(double x)
{
    const double ggp = 2.0 * gridPlateCapacitance * sampleRate;
    const double gck = 2.0 * cathodeBypassCapacitance * sampleRate;
    const double gcc = 2.0 * couplingCapacitance * sampleRate;

    // Start from the linear extrapolation of the last two samples.
    double g = 2.0 * grid - previousGrid;
    double p = 2.0 * plate - previousPlate;
    double k = 2.0 * cathode - previousCathode;
    double o = 2.0 * output - previousOutput;

    const double lastGridPlate = grid - plate;
    const double lastCoupling = plate - output;
    const double lastCathode = cathode;

    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        const TriodeCurrents t(*definition, g, k, p);
        const double iGridPlate = ggp * ((g - p) - lastGridPlate) - gridPlateCurrent;
        const double iCoupling = gcc * ((p - o) - lastCoupling) - couplingCurrent;
        const double iCathode = gck * (k - lastCathode) - cathodeCapacitorCurrent;

        // Unknowns in the order G, P, O, K.
        double f[4] = {
            (x - g) * inverseGridResistance - t.gridCurrent - iGridPlate,
            (supplyVoltage - p) * inversePlateLoadResistance - t.plateCurrent - iCoupling + iGridPlate,
            iCoupling - o * inversePlateOutputLoad,
            iCathode + k * inverseCathodeResistance - t.gridCurrent - t.plateCurrent,
        };
        double j[4][4] = {
            {-inverseGridResistance - t.gridByVg - ggp, ggp - t.gridByVp, 0.0, -t.gridByVk},
            {ggp - t.plateByVg, -inversePlateLoadResistance - t.plateByVp - gcc - ggp, gcc, -t.plateByVk},
            {0.0, gcc, -gcc - inversePlateOutputLoad, 0.0},
            {-t.gridByVg - t.plateByVg, -t.gridByVp - t.plateByVp, 0.0,
             gck + inverseCathodeResistance - t.gridByVk - t.plateByVk},
        };
        for (double& value : f)
            value = -value;
        double d[4];
        DenseLinearSolver<4>::solve(j, f, d);
        g += d[0];
        p += d[1];
        o += d[2];
        k += d[3];
        // A non-finite step cannot recover; the iterate is accepted as it is.
        if (!std::isfinite(d[0] + d[1] + d[2] + d[3]))
            break;
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6 && std::fabs(d[3]) <= 1e-6)
            break;
    }

    gridPlateCurrent = ggp * ((g - p) - lastGridPlate) - gridPlateCurrent;
    couplingCurrent = gcc * ((p - o) - lastCoupling) - couplingCurrent;
    cathodeCapacitorCurrent = gck * (k - lastCathode) - cathodeCapacitorCurrent;
    previousGrid = grid;
    previousPlate = plate;
    previousCathode = cathode;
    previousOutput = output;
    grid = g;
    plate = p;
    cathode = k;
    output = o;
    return o * gainCompensation;
}

void NewtonBypassedCathodeTriodeStage::reset()
{
    grid = previousGrid = operatingPoint.grid;
    plate = previousPlate = operatingPoint.plate;
    cathode = previousCathode = operatingPoint.cathode;
    output = previousOutput = operatingPoint.output;
    gridPlateCurrent = 0.0;
    cathodeCapacitorCurrent = 0.0;
    couplingCurrent = 0.0;
}

void NewtonBypassedCathodeTriodeStage::storeOperatingPoint(bool resetHistory)
{
    operatingPoint = {grid, plate, cathode, output};
    if (resetHistory)
    {
        previousGrid = grid;
        previousPlate = plate;
        previousCathode = cathode;
        previousOutput = output;
        gridPlateCurrent = 0.0;
        cathodeCapacitorCurrent = 0.0;
        couplingCurrent = 0.0;
    }
}

void NewtonBypassedCathodeTriodeStage::setGainCompensation(bool on)
{
    gainCompensation = on ? (plateOutputLoad + outputResistance) / plateOutputLoad : 1.0;
}

void NewtonBypassedCathodeTriodeStage::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
}

} // namespace PyrixLib
