#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/NewtonStopRule.h"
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
                       (c.plateLoadResistance + triode->plateResistance)),
      stepTolerance(NewtonStopRule::stepTolerance())
{}

namespace
{
// The stage's Jacobian (unknowns G, P, O, K) has a fixed pattern: the output
// node couples only to the plate (row 2 is {0, gcc, -gcc - 1/RL, 0}), and
// neither the grid nor the cathode row sees the output. The output unknown is
// eliminated first (outputRatio = gcc / (-gcc - 1/RL)), then the remaining
// 3x3 system a in G, P, K is solved by Cramer's rule: about a quarter of the
// work of a pivoting elimination of the full system. The grid and cathode
// rows are never both singular (the grid row holds 1/Rg, the cathode row
// 1/Rk), so no pivoting is needed; a singular system gives non-finite steps,
// which the caller treats as a failed step. b holds the negated residuals of
// the rows G, P, O, K; d receives the steps in that order.
[[gnu::always_inline]] inline void solveStageSystem(const double (&a)[3][3], const double (&b)[4], double outputRatio,
                                                    double gcc, double outputDiagonal, double (&d)[4])
{
    const double reduced[3] = {b[0], b[1] - outputRatio * b[2], b[3]};
    double r[3];
    solveByCramersRule(a, reduced, r);
    const double dp = r[1];
    d[0] = r[0];
    d[1] = dp;
    d[3] = r[2];
    d[2] = (b[2] - gcc * dp) / outputDiagonal;
}
} // namespace

double NewtonBypassedCathodeTriodeStage::processSample(double x)
{
    if (usesPyrixNewtonLaws(*definition))
        return solveSample(kQuadraticToLinearTriodeGrid, kPyrixTriodePlate, x);
    return solveSample(*definition->gridModel, *definition->plateModel, x);
}

template <class GridModel, class PlateModel>
double NewtonBypassedCathodeTriodeStage::solveSample(const GridModel& gridModel, const PlateModel& plateModel, double x)
{
    const double ggp = 2.0 * gridPlateCapacitance * sampleRate;
    const double gck = 2.0 * cathodeBypassCapacitance * sampleRate;
    const double gcc = 2.0 * couplingCapacitance * sampleRate;

    // Start from the linear extrapolation of the last two samples (a
    // quadratic one lands closer on smooth input, but overshoots on noisy
    // attacks far enough to settle on another iterate).
    double g = 2.0 * grid - previousGrid;
    double p = 2.0 * plate - previousPlate;
    double k = 2.0 * cathode - previousCathode;
    double o = 2.0 * output - previousOutput;

    const double lastGridPlate = grid - plate;
    const double lastCoupling = plate - output;
    const double lastCathode = cathode;
    // The output row's entries gcc and -gcc - 1/RL do not move with the
    // iterate, nor do the diagonals' circuit parts.
    const double outputDiagonal = -gcc - inversePlateOutputLoad;
    const double outputRatio = gcc / outputDiagonal;
    const double gridDiagonal = -inverseGridResistance - ggp;
    const double plateDiagonal = -inversePlateLoadResistance - gcc - ggp - outputRatio * gcc;
    const double cathodeDiagonal = gck + inverseCathodeResistance;

    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        ++iterations;
        const TriodeCurrents t(gridModel, plateModel, g, k, p);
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
        // The Jacobian with the output row eliminated; each diagonal's
        // constant part is summed once per sample, so that a partial arriving
        // from the tube laws is one subtraction from its entry.
        const double a[3][3] = {
            {gridDiagonal - t.gridByVg, ggp - t.gridByVp, -t.gridByVk},
            {ggp - t.plateByVg, plateDiagonal - t.plateByVp, -t.plateByVk},
            {-t.gridByVg - t.plateByVg, -t.gridByVp - t.plateByVp, cathodeDiagonal - t.gridByVk - t.plateByVk},
        };
        for (double& value : f)
            value = -value;
        double d[4];
        solveStageSystem(a, f, outputRatio, gcc, outputDiagonal, d);
        g += d[0];
        p += d[1];
        o += d[2];
        k += d[3];
        // A non-finite step cannot recover: stop, and reject the iterate below.
        if (!std::isfinite(d[0] + d[1] + d[2] + d[3]))
            break;
        // A NaN step fails every comparison, so it never counts as settled.
        if (std::fabs(d[0]) <= stepTolerance && std::fabs(d[1]) <= stepTolerance && std::fabs(d[2]) <= stepTolerance &&
            std::fabs(d[3]) <= stepTolerance)
            break;
    }
    if (!std::isfinite(g + p + o + k))
    {
        // A node voltage that is not a number would stay in the state: the
        // stage returns to its operating point instead.
        ++newtonFailures;
        returnToOperatingPoint();
        return output * gainCompensation;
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
    returnToOperatingPoint();
    iterations = 0;
    newtonFailures = 0;
}

void NewtonBypassedCathodeTriodeStage::returnToOperatingPoint()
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
