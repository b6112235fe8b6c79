#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

namespace
{
// True when the dense solver's partial pivoting, scanning candidate rows in
// order, picks `expected` (an index into the candidates).
inline bool pivotIs(const double* candidates, int count, int expected)
{
    int pivot = 0;
    double largest = std::fabs(candidates[0]);
    for (int i = 1; i < count; ++i)
    {
        const double magnitude = std::fabs(candidates[i]);
        if (magnitude > largest)
        {
            largest = magnitude;
            pivot = i;
        }
    }
    return pivot == expected;
}

// The stage's Newton system (unknowns and rows G, P, O, K) solved with
// exactly the operations DenseLinearSolver<4> performs, in its order, for the
// pivot sequence a conducting stage always takes (the cathode row leads the
// first column): the operations on structural zeros, which change nothing,
// are left out, so the result is the same to the last bit. Returns false for
// any other pivot sequence, a zero pivot or a non-finite step; the caller then
// runs the dense solver on the untouched system.
bool solveStageSystem(const double (&j)[4][4], const double (&f)[4], double (&d)[4])
{
    double A[4][4];
    double B[4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            A[r][c] = j[r][c];
        B[r] = f[r];
    }
    // Column 0: candidates rows 0, 1, 2, 3 (2 holds a zero); row 3 leads.
    const double c0[4] = {A[0][0], A[1][0], A[2][0], A[3][0]};
    if (!pivotIs(c0, 4, 3))
        return false;
    double inverse = 1.0 / A[3][0];
    if (!std::isfinite(inverse))
        return false;
    double factor = A[1][0] * inverse;
    if (factor != 0.0)
    {
        A[1][1] -= factor * A[3][1];
        A[1][3] -= factor * A[3][3];
        B[1] -= factor * B[3];
    }
    factor = A[0][0] * inverse;
    if (factor != 0.0)
    {
        A[0][1] -= factor * A[3][1];
        A[0][3] -= factor * A[3][3];
        B[0] -= factor * B[3];
    }
    // Column 1: candidates rows 1, 2, 0 (in the dense solver's order); row 1
    // stays.
    const double c1[3] = {A[1][1], A[2][1], A[0][1]};
    if (!pivotIs(c1, 3, 0))
        return false;
    inverse = 1.0 / A[1][1];
    if (!std::isfinite(inverse))
        return false;
    factor = A[2][1] * inverse;
    if (factor != 0.0)
    {
        A[2][2] -= factor * A[1][2];
        A[2][3] -= factor * A[1][3];
        B[2] -= factor * B[1];
    }
    factor = A[0][1] * inverse;
    if (factor != 0.0)
    {
        A[0][2] -= factor * A[1][2];
        A[0][3] -= factor * A[1][3];
        B[0] -= factor * B[1];
    }
    // Column 2: candidates rows 2, 0; row 2 stays.
    const double c2[2] = {A[2][2], A[0][2]};
    if (!pivotIs(c2, 2, 0))
        return false;
    inverse = 1.0 / A[2][2];
    if (!std::isfinite(inverse))
        return false;
    factor = A[0][2] * inverse;
    if (factor != 0.0)
    {
        A[0][3] -= factor * A[2][3];
        B[0] -= factor * B[2];
    }
    d[3] = B[0] / A[0][3];
    d[2] = (B[2] - A[2][3] * d[3]) / A[2][2];
    d[1] = (B[1] - A[1][2] * d[2] - A[1][3] * d[3]) / A[1][1];
    d[0] = (B[3] - A[3][1] * d[1] - A[3][3] * d[3]) / A[3][0];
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
        if (!solveStageSystem(j, f, d))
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
