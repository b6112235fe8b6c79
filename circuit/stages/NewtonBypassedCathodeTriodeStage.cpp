#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

namespace
{
// The non-zero entries of the stage's Newton system (unknowns and rows G, P,
// O, K) and its right-hand side.
struct StageSystem
{
    double a00, a01, a03;
    double a10, a11, a12, a13;
    double a21, a22;
    double a30, a31, a33;
    double b[4];

    void dense(double (&j)[4][4], double (&f)[4]) const
    {
        const double rows[4][4] = {
            {a00, a01, 0.0, a03}, {a10, a11, a12, a13}, {0.0, a21, a22, 0.0}, {a30, a31, 0.0, a33}};
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
                j[r][c] = rows[r][c];
            f[r] = b[r];
        }
    }
};

// The stage's Newton system solved with exactly the operations
// DenseLinearSolver<4> performs, in its order, for the pivot sequence a
// conducting stage always takes (the cathode row leads the first column): the
// operations on structural zeros, which change nothing, are left out, so the
// result is the same to the last bit. Returns false for any other pivot
// sequence, a zero pivot or a non-finite step; the caller then runs the dense
// solver.
bool solveStageSystem(const StageSystem& m, double (&d)[4])
{
    double a00 = m.a00, a01 = m.a01, a02 = 0.0, a03 = m.a03;
    double a10 = m.a10, a11 = m.a11, a13 = m.a13;
    const double a12 = m.a12;
    double a21 = m.a21, a22 = m.a22, a23 = 0.0;
    const double a30 = m.a30, a31 = m.a31, a33 = m.a33;
    double b0 = m.b[0], b1 = m.b[1], b2 = m.b[2];
    const double b3 = m.b[3];

    // Column 0: candidates rows 0, 1, 2, 3 (2 holds a zero); row 3 leads.
    const double c0[4] = {a00, a10, 0.0, a30};
    if (!denseSolverPicksPivot(c0, 4, 3))
        return false;
    double inverse = 1.0 / a30;
    if (!std::isfinite(inverse))
        return false;
    double factor = a10 * inverse;
    if (factor != 0.0)
    {
        a11 -= factor * a31;
        a13 -= factor * a33;
        b1 -= factor * b3;
    }
    factor = a00 * inverse;
    if (factor != 0.0)
    {
        a01 -= factor * a31;
        a03 -= factor * a33;
        b0 -= factor * b3;
    }
    // Column 1: candidates rows 1, 2, 0 (in the dense solver's order); row 1
    // stays.
    const double c1[3] = {a11, a21, a01};
    if (!denseSolverPicksPivot(c1, 3, 0))
        return false;
    inverse = 1.0 / a11;
    if (!std::isfinite(inverse))
        return false;
    factor = a21 * inverse;
    if (factor != 0.0)
    {
        a22 -= factor * a12;
        a23 -= factor * a13;
        b2 -= factor * b1;
    }
    factor = a01 * inverse;
    if (factor != 0.0)
    {
        a02 -= factor * a12;
        a03 -= factor * a13;
        b0 -= factor * b1;
    }
    // Column 2: candidates rows 2, 0; row 2 stays.
    const double c2[2] = {a22, a02};
    if (!denseSolverPicksPivot(c2, 2, 0))
        return false;
    inverse = 1.0 / a22;
    if (!std::isfinite(inverse))
        return false;
    factor = a02 * inverse;
    if (factor != 0.0)
    {
        a03 -= factor * a23;
        b0 -= factor * b2;
    }
    d[3] = b0 / a03;
    d[2] = (b2 - a23 * d[3]) / a22;
    d[1] = (b1 - a12 * d[2] - a13 * d[3]) / a11;
    d[0] = (b3 - a31 * d[1] - a33 * d[3]) / a30;
    return std::isfinite(d[0] + d[1] + d[2] + d[3]);
}
} // namespace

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
        const StageSystem m{
            -inverseGridResistance - t.gridByVg - ggp,
            ggp - t.gridByVp,
            -t.gridByVk,
            ggp - t.plateByVg,
            -inversePlateLoadResistance - t.plateByVp - gcc - ggp,
            gcc,
            -t.plateByVk,
            gcc,
            -gcc - inversePlateOutputLoad,
            -t.gridByVg - t.plateByVg,
            -t.gridByVp - t.plateByVp,
            gck + inverseCathodeResistance - t.gridByVk - t.plateByVk,
            {
                -((x - g) * inverseGridResistance - t.gridCurrent - iGridPlate),
                -((supplyVoltage - p) * inversePlateLoadResistance - t.plateCurrent - iCoupling + iGridPlate),
                -(iCoupling - o * inversePlateOutputLoad),
                -(iCathode + k * inverseCathodeResistance - t.gridCurrent - t.plateCurrent),
            },
        };
        double d[4];
        if (!solveStageSystem(m, d))
        {
            double j[4][4];
            double f[4];
            m.dense(j, f);
            DenseLinearSolver<4>::solve(j, f, d);
        }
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
