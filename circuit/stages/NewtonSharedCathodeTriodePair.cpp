#include "circuit/stages/NewtonSharedCathodeTriodePair.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/NewtonStopRule.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

namespace
{
// The non-zero entries of the pair's Newton system (unknowns and rows G, P,
// K, O, P2, O2) and its right-hand side; a11 and a44 are the diagonals with
// the output rows already eliminated (a11 - outputRatio * a31 and
// a44 - secondOutputRatio * a54 of the full system).
struct PairSystem
{
    double a00, a01, a02;
    double a10, a11, a12, a13;
    double a20, a21, a22, a24;
    double a31, a33;
    double a42, a44, a45;
    double a54, a55;
    double b[6];
};

// The pair's Newton system reduced by hand: the output rows hold only their
// plate and output and the second plate row only the cathode, the second
// plate and its output, so O, O2 and P2 are eliminated first and the
// remaining 3x3 system in G, P, K is solved by Cramer's rule. Several times
// cheaper than a pivoting elimination of the full system; the steps agree
// with it to rounding. outputRatio (a13 / a33) and secondOutputRatio
// (a45 / a55) are the same in every iteration of a sample: the caller divides
// once.
[[gnu::always_inline]] inline void solveReducedPairSystem(const PairSystem& m, double outputRatio,
                                                          double secondOutputRatio, double (&d)[6])
{
    const double a44 = m.a44;
    const double b4 = m.b[4] - secondOutputRatio * m.b[5];
    const double secondPlateRatio = m.a24 / a44;

    const double a[3][3] = {
        {m.a00, m.a01, m.a02},
        {m.a10, m.a11, m.a12},
        {m.a20, m.a21, m.a22 - secondPlateRatio * m.a42},
    };
    const double b[3] = {m.b[0], m.b[1] - outputRatio * m.b[3], m.b[2] - secondPlateRatio * b4};
    double r[3];
    solveByCramersRule(a, b, r);
    const double dp = r[1], dk = r[2];
    d[0] = r[0];
    d[1] = dp;
    d[2] = dk;
    d[3] = (m.b[3] - m.a31 * dp) / m.a33;
    d[4] = (b4 - m.a42 * dk) / a44;
    d[5] = (m.b[5] - m.a54 * d[4]) / m.a55;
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
                       (c.plateLoadResistance + triode->plateResistance)),
      stepTolerance(NewtonStopRule::stepTolerance())
{
    reset();
}

double NewtonSharedCathodeTriodePair::processSample(double x)
{
    if (usesPyrixNewtonLaws(*definition))
        return solveSample(kQuadraticToLinearTriodeGrid, kPyrixTriodePlate, x);
    return solveSample(*definition->gridModel, *definition->plateModel, x);
}

template <class GridModel, class PlateModel>
double NewtonSharedCathodeTriodePair::solveSample(const GridModel& gridModel, const PlateModel& plateModel, double x)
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
    // The output rows' entries do not move with the iterate.
    const double outputRatio = gcc / (-gcc - inversePlateOutputLoad);
    const double secondOutputRatio = gcc2 / (-gcc2 - inverseSecondOutputLoad);
    // The diagonals' circuit parts, summed once per sample, so that a partial
    // arriving from the tube laws is one subtraction from its entry.
    const double gridDiagonal = -inverseGridResistance - ggp;
    const double plateDiagonal = -inversePlateLoadResistance - gcc - ggp - outputRatio * gcc;
    const double cathodeDiagonal = gck + inverseCathodeResistance;
    const double secondPlateDiagonal = -inverseSecondPlateLoadResistance - gcc2 - ggp - secondOutputRatio * gcc2;

    // Unknowns in the order G, P, K, O, P2, O2, started from the linear
    // extrapolation of the last two samples.
    double v[6] = {2.0 * grid - previousGrid,
                   2.0 * plate - previousPlate,
                   2.0 * cathode - previousCathode,
                   2.0 * output - previousOutput,
                   2.0 * secondPlate - previousSecondPlate,
                   2.0 * secondOutput - previousSecondOutput};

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
        const TriodeCurrents t(gridModel, plateModel, g, k, p);
        double ip2 = 0.0, ip2ByVg = 0.0, ip2ByVk = 0.0, ip2ByVp = 0.0;
        plateModel.evaluate(0.0, k, p2, &ip2, &ip2ByVg, &ip2ByVk, &ip2ByVp);

        const double iGridPlate = ggp * ((g - p) - lastGridPlate) - gridPlateCurrent;
        const double iCoupling = gcc * ((p - o) - lastCoupling) - couplingCurrent;
        const double iCathode = gck * (k - lastCathode) - cathodeCapacitorCurrent;
        const double iSecondGridPlate = ggp * ((0.0 - p2) - lastSecondGridPlate) - secondGridPlateCurrent;
        const double iSecondCoupling = gcc2 * ((p2 - o2) - lastSecondCoupling) - secondCouplingCurrent;

        const PairSystem m{
            gridDiagonal - t.gridByVg,
            ggp - t.gridByVp,
            -t.gridByVk,
            ggp - t.plateByVg,
            plateDiagonal - t.plateByVp,
            -t.plateByVk,
            gcc,
            -t.gridByVg - t.plateByVg,
            -t.gridByVp - t.plateByVp,
            cathodeDiagonal - t.gridByVk - t.plateByVk - ip2ByVk,
            -ip2ByVp,
            gcc,
            -gcc - inversePlateOutputLoad,
            -ip2ByVk,
            secondPlateDiagonal - ip2ByVp,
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
        solveReducedPairSystem(m, outputRatio, secondOutputRatio, d);
        bool settled = true;
        for (int i = 0; i < 6; ++i)
        {
            const double move = stepFactor * d[i];
            v[i] += move;
            if (!(std::fabs(move) <= stepTolerance))
                settled = false;
        }
        ++n;
        ++total;
        if (settled || budget >= 100)
            break;
    }
    lastIterationCount = total;
    iterations += total;
    if (!std::isfinite(v[0] + v[1] + v[2] + v[3] + v[4] + v[5]))
    {
        // The restarts did not bring the iterate back to numbers (a NaN
        // move never counts as settled): rather than keep it in the state,
        // the pair returns to its operating point.
        ++newtonFailures;
        returnToOperatingPoint();
        return output * gainCompensation;
    }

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
    returnToOperatingPoint();
    iterations = 0;
    newtonFailures = 0;
}

void NewtonSharedCathodeTriodePair::returnToOperatingPoint()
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
