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
    auto plateCurrent = [this](const TriodeOperatingPoint& r) {
        return (supplyVoltage - r.plateVoltage) * inversePlateLoadResistance -
               (r.plateVoltage - operatingPoint.plateVoltage) * inversePlateOutputLoad;
    };

    const Sweep::WalkSettings settings{5.0, true, false};
    const double x0 = std::nearbyint(operatingPoint.gridVoltage - operatingPoint.cathodeVoltage);
    TriodeOperatingPoint down = operatingPoint;
    TriodeOperatingPoint up = operatingPoint;
    const double lo = Sweep::walk(x0, -0.1, down, settings, bounds, solve, watched);
    const double hi = Sweep::walk(x0, 0.1, up, settings, bounds, solve, watched);

    const int count = Sweep::pointCount(lo, hi, 0.1);
    Sweep::Table table(count);
    if (table.valid())
    {
        Sweep::sweep(lo, count, 0.1, down, static_cast<int>(std::nearbyint(5.0 * 0.1)), solve,
                     [&](int i, double x, const TriodeOperatingPoint& r) {
                         table.x[i] = x;
                         table.y[i] = plateCurrent(r);
                     });
        plateCurrentCurve = table.release(count);
    }
    if (plateCurrentCurve == nullptr)
    {
        Sweep::Table single(1);
        if (single.valid())
        {
            single.y[0] = operatingPoint.plateCurrent;
            plateCurrentCurve = single.release(1);
        }
    }
}

BaseBypassedCathodeTriodeStage::~BaseBypassedCathodeTriodeStage()
{
    delete plateCurrentCurve;
}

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

        double f[3] = {
            vg - vk - x,
            vk * inverseCathodeResistance - t.plateCurrent - t.gridCurrent,
            (supplyVoltage - vp) * inversePlateLoadResistance - t.plateCurrent -
                (vp - operatingPoint.plateVoltage) * inversePlateOutputLoad,
        };
        double j[3][3] = {
            {1.0, -1.0, 0.0},
            {-t.plateByVg - t.gridByVg, inverseCathodeResistance - t.plateByVk - t.gridByVk,
             -t.plateByVp - t.gridByVp},
            {-t.plateByVg, -t.plateByVk, -inversePlateLoadResistance - t.plateByVp - inversePlateOutputLoad},
        };
        double d[3];
        DenseLinearSolver<3>::solve(j, f, d);
        record.gridVoltage -= d[0];
        record.cathodeVoltage -= d[1];
        record.plateVoltage -= d[2];
        if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2]))
            break;
        if (std::fabs(d[0]) <= 1e-6 && std::fabs(d[1]) <= 1e-6 && std::fabs(d[2]) <= 1e-6)
        {
            converged = true;
            break;
        }
    }
    if (!converged || !std::isfinite(record.gridVoltage) || !std::isfinite(record.cathodeVoltage) ||
        !std::isfinite(record.plateVoltage))
    {
        record = entry;
        return false;
    }
    return true;
}

} // namespace PyrixLib
