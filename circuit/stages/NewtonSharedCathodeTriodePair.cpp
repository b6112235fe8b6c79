#include "circuit/stages/NewtonSharedCathodeTriodePair.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

namespace
{
// The non-zero entries of the pair's Newton system (unknowns and rows G, P,
// K, O, P2, O2) and its right-hand side.
struct PairSystem
{
    double a00, a01, a02;
    double a10, a11, a12, a13;
    double a20, a21, a22, a24;
    double a31, a33;
    double a42, a44, a45;
    double a54, a55;
    double b[6];

    void dense(double (&j)[6][6], double (&f)[6]) const
    {
        const double rows[6][6] = {
            {a00, a01, a02, 0.0, 0.0, 0.0}, {a10, a11, a12, a13, 0.0, 0.0}, {a20, a21, a22, 0.0, a24, 0.0},
            {0.0, a31, 0.0, a33, 0.0, 0.0}, {0.0, 0.0, a42, 0.0, a44, a45}, {0.0, 0.0, 0.0, 0.0, a54, a55},
        };
        for (int r = 0; r < 6; ++r)
        {
            for (int c = 0; c < 6; ++c)
                j[r][c] = rows[r][c];
            f[r] = b[r];
        }
    }
};

// The pair's Newton system solved with exactly the operations
// DenseLinearSolver<6> performs, in its order, for the pivot sequence that a
// conducting pair always takes (the cathode row leads the first column, the
// first output row the third): the operations on structural zeros, which
// change nothing, are left out, so the result is the same to the last bit.
// Returns false for any other pivot sequence, a zero pivot or a non-finite
// step; the caller then runs the dense solver.
bool solvePairSystem(const PairSystem& m, double (&d)[6])
{
    double a00 = m.a00, a01 = m.a01, a02 = m.a02, a03 = 0.0, a04 = 0.0;
    double a10 = m.a10, a11 = m.a11, a12 = m.a12, a13 = m.a13, a14 = 0.0;
    const double a20 = m.a20, a21 = m.a21, a22 = m.a22, a24 = m.a24;
    double a31 = m.a31, a32 = 0.0, a33 = m.a33, a34 = 0.0;
    double a42 = m.a42, a43 = 0.0, a44 = m.a44;
    const double a45 = m.a45;
    const double a54 = m.a54;
    double a55 = m.a55;
    double b0 = m.b[0], b1 = m.b[1], b3 = m.b[3], b4 = m.b[4], b5 = m.b[5];
    const double b2 = m.b[2];

    // Column 0: candidates rows 0, 1, 2 (3 to 5 hold zeros); row 2 leads.
    const double c0[3] = {a00, a10, a20};
    if (!denseSolverPicksPivot(c0, 3, 2))
        return false;
    double inverse = 1.0 / a20;
    if (!std::isfinite(inverse))
        return false;
    double factor = a10 * inverse;
    if (factor != 0.0)
    {
        a11 -= factor * a21;
        a12 -= factor * a22;
        a14 -= factor * a24;
        b1 -= factor * b2;
    }
    factor = a00 * inverse;
    if (factor != 0.0)
    {
        a01 -= factor * a21;
        a02 -= factor * a22;
        a04 -= factor * a24;
        b0 -= factor * b2;
    }
    // Column 1: candidates rows 1, 0, 3 (in the dense solver's order); row 1
    // stays.
    const double c1[3] = {a11, a01, a31};
    if (!denseSolverPicksPivot(c1, 3, 0))
        return false;
    inverse = 1.0 / a11;
    if (!std::isfinite(inverse))
        return false;
    factor = a01 * inverse;
    if (factor != 0.0)
    {
        a02 -= factor * a12;
        a03 -= factor * a13;
        a04 -= factor * a14;
        b0 -= factor * b1;
    }
    factor = a31 * inverse;
    if (factor != 0.0)
    {
        a32 -= factor * a12;
        a33 -= factor * a13;
        a34 -= factor * a14;
        b3 -= factor * b1;
    }
    // Column 2: candidates rows 0, 3, 4 (5 holds a zero); row 3 leads.
    const double c2[3] = {a02, a32, a42};
    if (!denseSolverPicksPivot(c2, 3, 1))
        return false;
    inverse = 1.0 / a32;
    if (!std::isfinite(inverse))
        return false;
    factor = a02 * inverse;
    if (factor != 0.0)
    {
        a03 -= factor * a33;
        a04 -= factor * a34;
        b0 -= factor * b3;
    }
    factor = a42 * inverse;
    if (factor != 0.0)
    {
        a43 -= factor * a33;
        a44 -= factor * a34;
        b4 -= factor * b3;
    }
    // Column 3: candidates rows 0, 4; row 0 stays.
    const double c3[2] = {a03, a43};
    if (!denseSolverPicksPivot(c3, 2, 0))
        return false;
    inverse = 1.0 / a03;
    if (!std::isfinite(inverse))
        return false;
    factor = a43 * inverse;
    if (factor != 0.0)
    {
        a44 -= factor * a04;
        b4 -= factor * b0;
    }
    // Column 4: candidates rows 4, 5; row 4 stays.
    const double c4[2] = {a44, a54};
    if (!denseSolverPicksPivot(c4, 2, 0))
        return false;
    inverse = 1.0 / a44;
    if (!std::isfinite(inverse))
        return false;
    factor = a54 * inverse;
    if (factor != 0.0)
    {
        a55 -= factor * a45;
        b5 -= factor * b4;
    }
    d[5] = b5 / a55;
    d[4] = (b4 - a45 * d[5]) / a44;
    d[3] = (b0 - a04 * d[4]) / a03;
    d[2] = (b3 - a33 * d[3] - a34 * d[4]) / a32;
    d[1] = (b1 - a12 * d[2] - a13 * d[3] - a14 * d[4]) / a11;
    d[0] = (b2 - a21 * d[1] - a22 * d[2] - a24 * d[4]) / a20;
    return std::isfinite(d[0] + d[1] + d[2] + d[3] + d[4] + d[5]);
}
} // namespace

NewtonSharedCathodeTriodePair::NewtonSharedCathodeTriodePair(const TriodeDefinition* triode,
                                                             const SharedCathodePairComponents& c, double rate)
    : definition(triode), sampleRate(rate), samplePeriod(1.0 / rate), supplyVoltage(c.supplyVoltage),
      secondSupplyVoltage(c.secondSupplyVoltage), gridResistance(c.gridResistance),
      inverseGridResistance(1.0 / c.gridResistance), plateLoadResistance(c.plateLoadResistance),
      inversePlateLoadResistance(1.0 / c.plateLoadResistance), secondPlateLoadResistance(c.secondPlateLoadResistance),
      inverseSecondPlateLoadResistance(1.0 / c.secondPlateLoadResistance), cathodeResistance(c.cathodeResistance),
      inverseCathodeResistance(1.0 / c.cathodeResistance), plateOutputLoad(c.plateOutputLoad),
      inversePlateOutputLoad(1.0 / c.plateOutputLoad), secondOutputLoad(c.secondOutputLoad),
      inverseSecondOutputLoad(1.0 / c.secondOutputLoad), cathodeBypassCapacitance(c.cathodeBypassCapacitance),
      couplingCapacitance(c.couplingCapacitance), secondCouplingCapacitance(c.secondCouplingCapacitance),
      gridPlateCapacitance(triode->gridPlateCapacitance),
      outputResistance(c.plateLoadResistance * triode->plateResistance /
                       (c.plateLoadResistance + triode->plateResistance))
{
    reset();
}

double NewtonSharedCathodeTriodePair::processSample(double x)
{
    const double ggp = 2.0 * gridPlateCapacitance * sampleRate;
    const double gck = 2.0 * cathodeBypassCapacitance * sampleRate;
    const double gcc = 2.0 * couplingCapacitance * sampleRate;
    const double gcc2 = 2.0 * secondCouplingCapacitance * sampleRate;

    const double lastGridPlate = grid - plate;
    const double lastCoupling = plate - output;
    const double lastCathode = cathode;
    const double lastSecondGridPlate = -secondPlate;
    const double lastSecondCoupling = secondPlate - secondOutput;

    // Unknowns in the order G, P, K, O, P2, O2, started from the linear
    // extrapolation of the last two samples.
    double v[6] = {2.0 * grid - previousGrid,           2.0 * plate - previousPlate,
                   2.0 * cathode - previousCathode,     2.0 * output - previousOutput,
                   2.0 * secondPlate - previousSecondPlate, 2.0 * secondOutput - previousSecondOutput};

    // Damped restarts: a pass that does not settle within its budget starts
    // again from the last accepted sample with a shorter step and twice the
    // budget, until the budget reaches 100 (at most 161 iterations).
    double stepFactor = 1.0;
    int budget = 5;
    int n = 0;
    int total = 0;
    for (;;)
    {
        if (n > budget)
        {
            v[0] = grid;
            v[1] = plate;
            v[2] = cathode;
            v[3] = output;
            v[4] = secondPlate;
            v[5] = secondOutput;
            stepFactor *= 0.73;
            budget *= 2;
            n = 0;
        }
        const double g = v[0], p = v[1], k = v[2], o = v[3], p2 = v[4], o2 = v[5];
        const TriodeCurrents t(*definition, g, k, p);
        double ip2 = 0.0, ip2ByVg = 0.0, ip2ByVk = 0.0, ip2ByVp = 0.0;
        definition->plateModel->evaluate(0.0, k, p2, &ip2, &ip2ByVg, &ip2ByVk, &ip2ByVp);

        const double iGridPlate = ggp * ((g - p) - lastGridPlate) - gridPlateCurrent;
        const double iCoupling = gcc * ((p - o) - lastCoupling) - couplingCurrent;
        const double iCathode = gck * (k - lastCathode) - cathodeCapacitorCurrent;
        const double iSecondGridPlate = ggp * ((0.0 - p2) - lastSecondGridPlate) - secondGridPlateCurrent;
        const double iSecondCoupling = gcc2 * ((p2 - o2) - lastSecondCoupling) - secondCouplingCurrent;

        const PairSystem m{
            -inverseGridResistance - t.gridByVg - ggp,
            ggp - t.gridByVp,
            -t.gridByVk,
            ggp - t.plateByVg,
            -inversePlateLoadResistance - t.plateByVp - gcc - ggp,
            -t.plateByVk,
            gcc,
            -t.gridByVg - t.plateByVg,
            -t.gridByVp - t.plateByVp,
            gck + inverseCathodeResistance - t.gridByVk - t.plateByVk - ip2ByVk,
            -ip2ByVp,
            gcc,
            -gcc - inversePlateOutputLoad,
            -ip2ByVk,
            -inverseSecondPlateLoadResistance - ip2ByVp - gcc2 - ggp,
            gcc2,
            gcc2,
            -gcc2 - inverseSecondOutputLoad,
            {
                -((x - g) * inverseGridResistance - t.gridCurrent - iGridPlate),
                -((supplyVoltage - p) * inversePlateLoadResistance - t.plateCurrent - iCoupling + iGridPlate),
                -(iCathode + k * inverseCathodeResistance - t.gridCurrent - t.plateCurrent - ip2),
                -(iCoupling - o * inversePlateOutputLoad),
                -((secondSupplyVoltage - p2) * inverseSecondPlateLoadResistance - ip2 - iSecondCoupling +
                  iSecondGridPlate),
                -(iSecondCoupling - o2 * inverseSecondOutputLoad),
            },
        };
        double d[6];
        if (!solvePairSystem(m, d))
        {
            double j[6][6];
            double f[6];
            m.dense(j, f);
            DenseLinearSolver<6>::solve(j, f, d);
        }
        bool settled = true;
        for (int i = 0; i < 6; ++i)
        {
            const double move = stepFactor * d[i];
            v[i] += move;
            if (!(std::fabs(move) <= 1e-6))
                settled = false;
        }
        ++n;
        ++total;
        if (settled || budget >= 100)
            break;
    }
    lastIterationCount = total;

    const double g = v[0], p = v[1], k = v[2], o = v[3], p2 = v[4], o2 = v[5];
    gridPlateCurrent = ggp * ((g - p) - lastGridPlate) - gridPlateCurrent;
    couplingCurrent = gcc * ((p - o) - lastCoupling) - couplingCurrent;
    cathodeCapacitorCurrent = gck * (k - lastCathode) - cathodeCapacitorCurrent;
    secondGridPlateCurrent = ggp * ((0.0 - p2) - lastSecondGridPlate) - secondGridPlateCurrent;
    secondCouplingCurrent = gcc2 * ((p2 - o2) - lastSecondCoupling) - secondCouplingCurrent;
    previousGrid = grid;
    previousPlate = plate;
    previousCathode = cathode;
    previousOutput = output;
    previousSecondPlate = secondPlate;
    previousSecondOutput = secondOutput;
    grid = g;
    plate = p;
    cathode = k;
    output = o;
    secondPlate = p2;
    secondOutput = o2;
    return o * gainCompensation;
}

void NewtonSharedCathodeTriodePair::reset()
{
    grid = previousGrid = operatingPoint.grid;
    plate = previousPlate = operatingPoint.plate;
    cathode = previousCathode = operatingPoint.cathode;
    output = previousOutput = operatingPoint.output;
    secondPlate = previousSecondPlate = operatingPoint.secondPlate;
    secondOutput = previousSecondOutput = operatingPoint.secondOutput;
    gridPlateCurrent = 0.0;
    cathodeCapacitorCurrent = 0.0;
    couplingCurrent = 0.0;
    secondGridPlateCurrent = 0.0;
    secondCouplingCurrent = 0.0;
}

void NewtonSharedCathodeTriodePair::storeOperatingPoint()
{
    operatingPoint = {grid, plate, cathode, output, secondPlate, secondOutput};
}

void NewtonSharedCathodeTriodePair::setGainCompensation(bool on)
{
    gainCompensation = on ? (plateOutputLoad + outputResistance) / plateOutputLoad : 1.0;
}

void NewtonSharedCathodeTriodePair::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
}

} // namespace PyrixLib
