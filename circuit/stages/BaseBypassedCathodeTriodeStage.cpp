/*
 * Tabulates, when the stage is built, the plate current over the grid-cathode voltage, so that the
 * per-sample code can look it up instead of iterating. The constructor gives the sweep a Newton
 * solver, a voltage window and a formula that turns a solved plate voltage into a current, and
 * obtains the curve through a shared cache. All of this starts from the operating point, which the
 * base constructor must have set beforehand.
 */
#include "circuit/stages/BaseBypassedCathodeTriodeStage.h"

#include "circuit/stages/DenseLinearSolver.h"
#include "circuit/stages/TransferCurveSweep.h"
#include "circuit/stages/TriodeCurrents.h"

#include <cmath>

namespace PyrixLib
{

BaseBypassedCathodeTriodeStage::BaseBypassedCathodeTriodeStage(const TriodeDefinition* triode,
                                                               const TriodeComponents& components, double rate)
    : BaseTriodeStage(triode, components, rate), cathodeBypassCapacitance(components.cathodeBypassCapacitance),
      inverseCathodeBypassCapacitance(1.0 / components.cathodeBypassCapacitance)
{
    using Sweep = TransferCurveSweep<TriodeOperatingPoint>;
    const double b = supplyVoltage;
    auto bounds = [b](double x, double, const TriodeOperatingPoint& r) {
        return -b < x && x < b && r.plateVoltage <= b;
    };
    auto solve = [this](double x, TriodeOperatingPoint& r) { return solveAtGridCathodeVoltage(x, r); };
    auto watched = [](const TriodeOperatingPoint& r) { return r.plateVoltage; };
    // The plate node equation rearranged: load resistor current minus what flows on into the
    // output load. With a 300 V supply, 100k plate load, 1M output load and a resting plate at 180
    // V, a solved 200 V gives 1 mA - 0.02 mA = 0.98 mA.
    auto plateCurrent = [this](const TriodeOperatingPoint& r) {
        return (supplyVoltage - r.plateVoltage) * inversePlateLoadResistance -
               (r.plateVoltage - operatingPoint.plateVoltage) * inversePlateOutputLoad;
    };

    const Sweep::WalkSettings settings{5.0, true, false};
    const double x0 = std::nearbyint(operatingPoint.gridVoltage - operatingPoint.cathodeVoltage);
    const auto key = TransferCurveCache::keyOf(TransferCurveCache::Kind::bypassedCathodePlateCurrent, triode, *triode,
                                               components, rate);
    plateCurrentCurveOwner = TransferCurveCache::find(key, [&] {
        // Without a usable sweep the stage gets a flat curve at the resting plate current.
        TransferCurve* c = Sweep::tabulate(x0, 0.1, operatingPoint, settings, bounds, solve, watched, plateCurrent);
        return c != nullptr ? c : Sweep::constant(operatingPoint.plateCurrent);
    });
    plateCurrentCurve = plateCurrentCurveOwner.get();
}

BaseBypassedCathodeTriodeStage::~BaseBypassedCathodeTriodeStage() = default;

bool BaseBypassedCathodeTriodeStage::solveAtGridCathodeVoltage(double x, TriodeOperatingPoint& record) const
{
    const TriodeOperatingPoint entry = record;
    bool converged = false;
    for (int iteration = 0; iteration < kGridCathodeIterations; ++iteration)
    {
        const double vg = record.gridVoltage;
        const double vk = record.cathodeVoltage;
        const double vp = record.plateVoltage;
        const TriodeCurrents t(*definition, vg, vk, vp);

        // Residuals of the grid-cathode constraint, the cathode node and the plate node. The
        // cathode row has no capacitor current, so the solution is a steady state.
        double f[3] = {
            vg - vk - x,
            vk * inverseCathodeResistance - t.plateCurrent - t.gridCurrent,
            (supplyVoltage - vp) * inversePlateLoadResistance - t.plateCurrent -
                (vp - operatingPoint.plateVoltage) * inversePlateOutputLoad,
        };
        // Row i holds the derivatives of f[i] by Vg, Vk and Vp; a change to a residual needs the
        // matching change here.
        double j[3][3] = {
            {1.0, -1.0, 0.0},
            {-t.plateByVg - t.gridByVg, inverseCathodeResistance - t.plateByVk - t.gridByVk, -t.plateByVp - t.gridByVp},
            {-t.plateByVg, -t.plateByVk, -inversePlateLoadResistance - t.plateByVp - inversePlateOutputLoad},
        };
        double d[3];
        DenseLinearSolver<3>::solve(j, f, d);
        record.gridVoltage -= d[0];
        record.cathodeVoltage -= d[1];
        record.plateVoltage -= d[2];
        // The step is already applied, so a non-finite one has reached the record and is caught by
        // the check after the loop.
        if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2]))
            break;
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6)
        {
            converged = true;
            break;
        }
    }
    const bool finite =
        std::isfinite(record.gridVoltage) && std::isfinite(record.cathodeVoltage) && std::isfinite(record.plateVoltage);
    // Reaching the iteration cap with finite voltages also fails, but is not counted here.
    if (!finite)
        countNewtonFailure();
    if (!converged || !finite)
    {
        record = entry;
        return false;
    }
    return true;
}

} // namespace PyrixLib
