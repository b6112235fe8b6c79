/*
 * Solves a gain triode and the cathode follower wired to its plate as one circuit of four unknown
 * node voltages, using Newton's method. The constructor starts from a rough guess, solves for the
 * resting point at zero input, derives the currents, then copies the result into the running state
 * and the output filter. Later solves work in place, so the voltages already in the caller's
 * record are the starting guess. Loaded solves measure the follower's output against the resting
 * point, which must therefore be settled first.
 */
#include "circuit/stages/BaseCathodeFollowerCoupledStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

BaseCathodeFollowerCoupledStage::BaseCathodeFollowerCoupledStage(const TriodeDefinition* triode,
                                                                 const CoupledTriodeComponents& components, double rate)
    : BaseCoupledStages(triode, components, rate)
{
    // The guess drops half the supply across the plate load. With 300 V, 100 kOhm and a 1.5 kOhm
    // cathode resistor that is 150 V at the plate, 1.5 mA, and 2.25 V at the cathode.
    const double b1 = supplyVoltage[0];
    TriodeOperatingPoint& gainTriode = operatingPoint.gainTriode;
    TriodeOperatingPoint& follower = operatingPoint.cathodeFollower;
    gainTriode.gridVoltage = 0.0;
    gainTriode.plateVoltage = b1 / 2.0;
    gainTriode.cathodeVoltage = (b1 - b1 / 2.0) * inversePlateLoadResistance[0] * cathodeResistance[0];
    follower.cathodeVoltage = b1 / 2.0;
    follower.plateVoltage = supplyVoltage[1];

    solveOperatingPoint(0.0, operatingPoint);

    const TriodePlateCurrentModel& plate = *definition->plateModel;
    // iterate() solves for voltages only, so the currents are worked out here from its result.
    gainTriode.plateCurrent = plate.current(gainTriode.gridVoltage, gainTriode.cathodeVoltage, gainTriode.plateVoltage);
    // Whatever the cathode resistor carries beyond the plate current must have entered through the
    // grid, the same balance as f[1] in iterate().
    gainTriode.gridCurrent = gainTriode.cathodeVoltage * inverseCathodeResistance[0] - gainTriode.plateCurrent;
    // iterate() sets this after each step, but a failed solve restores the entry record, for which
    // no follower grid voltage was given above.
    follower.gridVoltage = gainTriode.plateVoltage;
    follower.plateCurrent = plate.current(follower.gridVoltage, follower.cathodeVoltage, supplyVoltage[1]);
    follower.gridCurrent = follower.cathodeVoltage * inverseCathodeResistance[1] - follower.plateCurrent;

    // Copied only now, so that the state starts with the currents as well as the voltages.
    state = operatingPoint;
    outputFilter.setState(follower.cathodeVoltage, 0.0, true);
}

void BaseCathodeFollowerCoupledStage::reset()
{
    // The base runs onReset() before the count is cleared, so a failure inside that hook is not
    // kept.
    BaseCoupledStages::reset();
    newtonFailures = 0;
}

void BaseCathodeFollowerCoupledStage::solveOperatingPoint(double x, CoupledOperatingPoint& record) const
{
    // The convergence result is dropped here; a solve that reaches the cap leaves its last iterate
    // in the record.
    iterate(x, record, kSolveIterations, false, false);
}

bool BaseCathodeFollowerCoupledStage::iterate(double x, CoupledOperatingPoint& record, int maxIterations,
                                              bool holdGridCathode, bool loaded) const
{
    // A zero conductance removes the load from f[3] and j[3][3], so both modes share one set of
    // equations.
    const double followerLoad = loaded ? inverseCathodeOutputLoad[1] : 0.0;
    // The coupling capacitor is treated as holding its resting charge, so the load draws nothing
    // at rest. A cathode 2 V above rest puts 2 uA into 1 MOhm.
    const double followerQuiescent = operatingPoint.cathodeFollower.cathodeVoltage;
    const double b1 = supplyVoltage[0];
    const double b2 = supplyVoltage[1];
    TriodeOperatingPoint& t1 = record.gainTriode;
    TriodeOperatingPoint& t2 = record.cathodeFollower;
    bool converged = false;
    const CoupledOperatingPoint entry = record;
    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        const double vg1 = t1.gridVoltage;
        const double vk1 = t1.cathodeVoltage;
        const double vp1 = t1.plateVoltage;
        const double vk2 = t2.cathodeVoltage;
        const TriodeCurrents a(*definition, vg1, vk1, vp1);
        // The follower's grid is the gain triode's plate, so its grid derivatives belong in the
        // Vp1 column. Its plate is fixed at b2 and needs no column.
        const TriodeCurrents b(*definition, vp1, vk2, b2);

        double f[4];
        double j[4][4];
        if (holdGridCathode)
        {
            // This row is linear, so one step meets it apart from rounding. With x = -1.5, Vg1 = 0
            // and Vk1 = 2, f[0] is -0.5 and the step moves the difference from -2 to -1.5.
            f[0] = vg1 - vk1 - x;
            j[0][0] = 1.0;
            j[0][1] = -1.0;
            j[0][2] = 0.0;
            j[0][3] = 0.0;
        }
        else
        {
            f[0] = (x - vg1) * inverseGridResistance[0] - a.gridCurrent;
            j[0][0] = -inverseGridResistance[0] - a.gridByVg;
            j[0][1] = -a.gridByVk;
            j[0][2] = -a.gridByVp;
            j[0][3] = 0.0;
        }
        f[1] = vk1 * inverseCathodeResistance[0] - a.gridCurrent - a.plateCurrent;
        j[1][0] = -a.gridByVg - a.plateByVg;
        j[1][1] = inverseCathodeResistance[0] - a.gridByVk - a.plateByVk;
        j[1][2] = -a.gridByVp - a.plateByVp;
        j[1][3] = 0.0;

        // The plate resistor feeds both the first plate and the follower's grid; this shared node
        // is what makes the two triodes one system.
        f[2] = (b1 - vp1) * inversePlateLoadResistance[0] - a.plateCurrent - b.gridCurrent;
        j[2][0] = -a.plateByVg;
        j[2][1] = -a.plateByVk;
        j[2][2] = -inversePlateLoadResistance[0] - a.plateByVp - b.gridByVg;
        j[2][3] = -b.gridByVk;

        f[3] = (vk2 - followerQuiescent) * followerLoad + vk2 * inverseCathodeResistance[1] - b.plateCurrent -
               b.gridCurrent;
        j[3][0] = 0.0;
        j[3][1] = 0.0;
        j[3][2] = -b.plateByVg - b.gridByVg;
        j[3][3] = followerLoad + inverseCathodeResistance[1] - b.plateByVk - b.gridByVk;

        double d[4];
        DenseLinearSolver<4>::solve(j, f, d);
        // d solves j * d = f, so it is subtracted. Changing the sign of a residual means changing
        // its whole row of j as well.
        t1.gridVoltage -= d[0];
        t1.cathodeVoltage -= d[1];
        t1.plateVoltage -= d[2];
        t2.cathodeVoltage -= d[3];
        t2.gridVoltage = t1.plateVoltage;
        t2.plateVoltage = b2;
        // A step that is not finite ends it: the record keeps the last finite
        // voltages it came with, and the failure is counted.
        if (!std::isfinite(t1.gridVoltage + t1.cathodeVoltage + t1.plateVoltage + t2.cathodeVoltage))
        {
            // Steps from earlier passes are undone too, since the copy was taken before the loop.
            record = entry;
            ++newtonFailures;
            break;
        }
        // The test looks at the size of the step just applied, not at the residuals, and one node
        // still moving is enough to go on.
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6 && std::fabs(d[3]) <= 1e-6)
        {
            converged = true;
            break;
        }
    }
    return converged;
}

void BaseCathodeFollowerCoupledStage::computeInputCapacitance()
{
    const double cgk = definition->gridCathodeCapacitance;
    const double cgp = definition->gridPlateCapacitance;
    // The plate swings against the grid, which multiplies the grid-plate capacitance: 1.6 pF with
    // a gain of 60 counts as 97.6 pF. gain[] must be computed before this runs.
    inputCapacitance[0] = (cgp + extraGridPlateCapacitance[0]) * (gain[0] + 1.0) + cgk;
    // The follower's cathode moves with its grid, so little of cgk is left: at a gain of 0.95, 1.6
    // pF counts as 0.08 pF.
    inputCapacitance[1] = (1.0 - gain[1]) * cgk + cgp + extraGridPlateCapacitance[1];
    inverseInputCapacitance[0] = 1.0 / inputCapacitance[0];
    inverseInputCapacitance[1] = 1.0 / inputCapacitance[1];
}

} // namespace PyrixLib
