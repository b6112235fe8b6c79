/*
 * Precomputes the two curves that a bypassed gain triode with a cathode follower needs per sample:
 * the follower's cathode voltage and the gain triode's plate current, both over the gain triode's
 * grid-cathode voltage. Using that voltage as the axis keeps the slowly moving capacitor voltage
 * out of the tables. The constructor computes the small-signal values, walks both ways from the
 * quiescent point to find the range, then fills both tables in one sweep. The stage owns the two
 * curves and frees them itself.
 */
#include "circuit/stages/CathodeFollowerBypassedCathodeInputStage.h"

#include "circuit/stages/TransferCurveSweep.h"

#include <cmath>

namespace PyrixLib
{

CathodeFollowerBypassedCathodeInputStage::CathodeFollowerBypassedCathodeInputStage(
    const TriodeDefinition* triode, const CoupledTriodeComponents& components, double rate)
    : BaseCathodeFollowerCoupledStage(triode, components, rate),
      cathodeBypassCapacitance(components.gainTriode.cathodeBypassCapacitance),
      inverseCathodeBypassCapacitance(1.0 / components.gainTriode.cathodeBypassCapacitance)
{
    CathodeFollowerBypassedCathodeInputStage::computeGains();
    CathodeFollowerBypassedCathodeInputStage::computeInputCapacitance();
    CathodeFollowerBypassedCathodeInputStage::computeOutputImpedances();

    using Sweep = TransferCurveSweep<CoupledOperatingPoint>;
    // Sets no voltage bound of its own; solveAtGridCathodeVoltage rejects a point by returning
    // false.
    auto bounds = [](double, double, const CoupledOperatingPoint&) { return true; };
    auto solve = [this](double x, CoupledOperatingPoint& r) { return solveAtGridCathodeVoltage(x, r); };
    auto watched = [](const CoupledOperatingPoint& r) { return r.cathodeFollower.cathodeVoltage; };

    const Sweep::WalkSettings settings{50.0, true, false};
    const TriodeOperatingPoint& op = operatingPoint.gainTriode;
    // Both walks start from the same whole volt nearest the quiescent grid-cathode voltage, for
    // example -1 for -1.4.
    const double x0 = std::nearbyint(op.gridVoltage - op.cathodeVoltage);
    // Each walk advances its own copy, so operatingPoint stays intact; the downward copy later
    // seeds the sweep at lo.
    CoupledOperatingPoint down = operatingPoint;
    CoupledOperatingPoint up = operatingPoint;
    const double lo = Sweep::walk(x0, -0.1, down, settings, bounds, solve, watched);
    const double hi = Sweep::walk(x0, 0.1, up, settings, bounds, solve, watched);

    const int count = Sweep::pointCount(lo, hi, 0.1);
    Sweep::Table follower(count);
    Sweep::Table plate(count);
    const TriodePlateCurrentModel& model = *definition->plateModel;
    if (follower.valid() && plate.valid())
    {
        Sweep::sweep(lo, count, 0.1, down, static_cast<int>(std::nearbyint(50.0 * 0.1)), solve,
                     [&](int i, double x, const CoupledOperatingPoint& r) {
                         follower.x[i] = x;
                         follower.y[i] = watched(r);
                         plate.x[i] = x;
                         // Evaluated from the plate law at the solved voltages, so the table holds
                         // the tube's own current without any load current.
                         plate.y[i] = model.current(r.gainTriode.gridVoltage, r.gainTriode.cathodeVoltage,
                                                    r.gainTriode.plateVoltage);
                     });
        curve = follower.release(count);
        plateCurrentCurve = plate.release(count);
    }
    // If either curve is missing both are replaced, so the pair stays consistent; deleting a null
    // pointer does nothing.
    if (curve == nullptr || plateCurrentCurve == nullptr)
    {
        // No range to tabulate: hold the quiescent values.
        delete curve;
        delete plateCurrentCurve;
        Sweep::Table a(1);
        Sweep::Table b(1);
        if (a.valid() && b.valid())
        {
            a.y[0] = operatingPoint.cathodeFollower.cathodeVoltage;
            b.y[0] = operatingPoint.gainTriode.plateCurrent;
        }
        curve = a.release(1);
        plateCurrentCurve = b.release(1);
    }
}

CathodeFollowerBypassedCathodeInputStage::~CathodeFollowerBypassedCathodeInputStage()
{
    delete curve;
    delete plateCurrentCurve;
}

bool CathodeFollowerBypassedCathodeInputStage::solveAtGridCathodeVoltage(double x, CoupledOperatingPoint& record) const
{
    // Kept so that a rejected point does not spoil the starting voltages of the next solve.
    const CoupledOperatingPoint entry = record;
    const bool converged = iterate(x, record, kSolveIterations, true, true);
    const TriodeOperatingPoint& t1 = record.gainTriode;
    // Convergence alone is not enough: a voltage that is not finite also rejects the point, before
    // it can reach a table.
    if (!converged || !std::isfinite(t1.gridVoltage) || !std::isfinite(t1.cathodeVoltage) ||
        !std::isfinite(t1.plateVoltage) || !std::isfinite(record.cathodeFollower.cathodeVoltage))
    {
        record = entry;
        return false;
    }
    return true;
}

void CathodeFollowerBypassedCathodeInputStage::computeGains()
{
    const double m = mu();
    const double rp = definition->plateResistance;
    // The bypass capacitor holds the cathode for signals, so no (m + 1) cathode term appears: m =
    // 100, 100 k and 62.5 k give about 61.5.
    gain[0] = plateLoadResistance[0] * m / (plateLoadResistance[0] + rp);
    // The follower stays below one: with the same tube and a 100 k cathode resistor, 10 M /
    // 10.1625 M is about 0.984.
    gain[1] = cathodeResistance[1] * m / ((m + 1.0) * cathodeResistance[1] + rp);
}

void CathodeFollowerBypassedCathodeInputStage::computeInputCapacitance()
{
    BaseCathodeFollowerCoupledStage::computeInputCapacitance();
}

void CathodeFollowerBypassedCathodeInputStage::computeOutputImpedances()
{
    const double m = mu();
    const double rp = definition->plateResistance;
    const double rl = plateLoadResistance[0];
    // Plate load and plate resistance in parallel: 100 k and 62.5 k give about 38.5 k.
    outputImpedance[0] = rl * rp / (rl + rp);
    const double followerSide = (rl + rp) / (m + 1.0);
    outputImpedance[1] = followerSide * cathodeResistance[1] / (followerSide + cathodeResistance[1]);
    // Only the follower drives the output, so the compensation uses its impedance and load; 1 k
    // into 100 k gives 1.01.
    loadCompensation = (outputImpedance[1] + cathodeOutputLoad[1]) / cathodeOutputLoad[1];
}

} // namespace PyrixLib
