/*
 * Sets up an unbypassed-cathode triode so that its per-sample work is one curve lookup and the
 * output filter. The base constructor solves the operating point; this one then derives the
 * small-signal values, obtains the curve from the shared cache and presets the filter for the
 * chosen output. The loaded solve supplies the curve's points, so the output load is already part
 * of its shape.
 */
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
    // Gain comes first because the input capacitance is computed from it. The qualified names bind
    // to this class's versions, as virtual calls in a constructor would not reach a derived
    // override.
    BaseUnbypassedCathodeTriodeStage::computeGain();
    BaseUnbypassedCathodeTriodeStage::computeInputCapacitance();
    BaseUnbypassedCathodeTriodeStage::computeOutputImpedance();

    using Sweep = TransferCurveSweep<TriodeOperatingPoint>;
    const double b = supplyVoltage;
    auto bounds = [b](double x, double previous, const TriodeOperatingPoint& r) {
        return x <= b && !std::isnan(previous) && r.plateVoltage <= b;
    };
    // Reports success even after a failed Newton solve, because solveLoaded then leaves the record
    // at its earlier finite voltages.
    auto solve = [this](double x, TriodeOperatingPoint& r) {
        solveLoaded(x, r);
        return true;
    };
    auto watched = [this](const TriodeOperatingPoint& r) { return selectedOutput(r); };

    const Sweep::WalkSettings settings{5.0, false, false};
    // Whatever shapes the curve has to be in the key, or stages with different parts would share
    // one table.
    const auto key = TransferCurveCache::keyOf(TransferCurveCache::Kind::unbypassedCathodeOutput, triode, *triode,
                                               components, output, rate);
    curveOwner = TransferCurveCache::find(key, [&] {
        TransferCurve* c = Sweep::tabulate(0.0, 0.1, operatingPoint, settings, bounds, solve, watched, watched);
        // No range to tabulate: the curve holds the quiescent output.
        return c != nullptr ? c : Sweep::constant(selectedOutput(operatingPoint));
    });
    // Plain pointer for the per-sample lookup; it stays valid as long as curveOwner holds the
    // curve.
    curve = curveOwner.get();

    // The base constructor preset the filter with the plate voltage, which is the wrong level when
    // the cathode is the output.
    outputFilter.setState(selectedOutput(operatingPoint), 0.0, true);
}

BaseUnbypassedCathodeTriodeStage::~BaseUnbypassedCathodeTriodeStage() = default;

double BaseUnbypassedCathodeTriodeStage::getOutputImpedance() const
{
    return outputSelector != 0 ? cathodeOutputImpedance : plateOutputImpedance;
}

void BaseUnbypassedCathodeTriodeStage::computeGain()
{
    const double m = mu();
    // With m = 100, a 100 k load, 1.5 k cathode and 62.5 k plate resistance: 10 M / 314 k, about
    // 31.8.
    gain =
        plateLoadResistance * m / ((m + 1.0) * cathodeResistance + plateLoadResistance + definition->plateResistance);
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
    // The same values give 100 k parallel to 214 k, about 68 k, at the plate, and 1609 parallel to
    // 1500, about 776 ohms, at the cathode.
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
