#include "circuit/stages/BaseUnbypassedCathodeTriodeStage.h"

#include "circuit/stages/TransferCurveSweep.h"

#include <cmath>

namespace PyrixLib
{

BaseUnbypassedCathodeTriodeStage::BaseUnbypassedCathodeTriodeStage(const TriodeDefinition* triode,
                                                                   const TriodeComponents& components, int output,
                                                                   double rate)
    : BaseTriodeStage(triode, components, rate), outputSelector(output)
{
    BaseUnbypassedCathodeTriodeStage::computeGain();
    BaseUnbypassedCathodeTriodeStage::computeInputCapacitance();
    BaseUnbypassedCathodeTriodeStage::computeOutputImpedance();

    using Sweep = TransferCurveSweep<TriodeOperatingPoint>;
    const double b = supplyVoltage;
    auto bounds = [b](double x, double previous, const TriodeOperatingPoint& r) {
        return x <= b && !std::isnan(previous) && r.plateVoltage <= b;
    };
    auto solve = [this](double x, TriodeOperatingPoint& r) {
        solveLoaded(x, r);
        return true;
    };
    auto watched = [this](const TriodeOperatingPoint& r) { return selectedOutput(r); };

    const Sweep::WalkSettings settings{5.0, false, false};
    TriodeOperatingPoint down = operatingPoint;
    TriodeOperatingPoint up = operatingPoint;
    const double lo = Sweep::walk(0.0, -0.1, down, settings, bounds, solve, watched);
    const double hi = Sweep::walk(0.0, 0.1, up, settings, bounds, solve, watched);

    const int count = Sweep::pointCount(lo, hi, 0.1);
    Sweep::Table table(count);
    if (table.valid())
    {
        Sweep::sweep(lo, count, 0.1, down, static_cast<int>(std::nearbyint(5.0 * 0.1)), solve,
                     [&](int i, double x, const TriodeOperatingPoint& r) {
                         table.x[i] = x;
                         table.y[i] = selectedOutput(r);
                     });
        curve = table.release(count);
    }
    if (curve == nullptr)
    {
        // No range to tabulate: the curve holds the quiescent output.
        Sweep::Table single(1);
        if (single.valid())
        {
            single.y[0] = selectedOutput(operatingPoint);
            curve = single.release(1);
        }
    }

    outputFilter.setState(selectedOutput(operatingPoint), 0.0, true);
}

BaseUnbypassedCathodeTriodeStage::~BaseUnbypassedCathodeTriodeStage()
{
    delete curve;
}

double BaseUnbypassedCathodeTriodeStage::getOutputImpedance() const
{
    return outputSelector != 0 ? cathodeOutputImpedance : plateOutputImpedance;
}

void BaseUnbypassedCathodeTriodeStage::computeGain()
{
    const double m = mu();
    gain = plateLoadResistance * m /
           ((m + 1.0) * cathodeResistance + plateLoadResistance + definition->plateResistance);
}

void BaseUnbypassedCathodeTriodeStage::computeInputCapacitance()
{
    computeCommonInputCapacitance();
}

void BaseUnbypassedCathodeTriodeStage::computeOutputImpedance()
{
    const double m = mu();
    const double rp = definition->plateResistance;
    const double rk = cathodeResistance;
    const double rl = plateLoadResistance;
    const double plateSide = (m + 1.0) * rk + rp;
    plateOutputImpedance = rl * plateSide / (rl + plateSide);
    const double cathodeSide = (rl + rp) / (m + 1.0);
    cathodeOutputImpedance = cathodeSide * rk / (cathodeSide + rk);
    if (outputSelector == 0)
    {
        outputImpedance = plateOutputImpedance;
        loadCompensation = (plateOutputImpedance + plateOutputLoad) / plateOutputLoad;
    }
    else
    {
        outputImpedance = cathodeOutputImpedance;
        loadCompensation = (cathodeOutputImpedance + cathodeOutputLoad) / cathodeOutputLoad;
    }
}

} // namespace PyrixLib
