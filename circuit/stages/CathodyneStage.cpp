/*
 * Tabulates one output of a split-load triode against its input, so that a sample costs a curve
 * lookup and a filter step rather than a circuit solve. The constructor derives gain, input
 * capacitance and output impedances in that order, because the capacitance uses the gain. It then
 * gets the curve from a cache, sweeping the circuit to build it, and starts the output filter from
 * the idle output voltage.
 */
#include "circuit/stages/CathodyneStage.h"

#include "circuit/stages/TransferCurveSweep.h"

#include <cmath>

namespace PyrixLib
{

CathodyneStage::CathodyneStage(const TriodeDefinition* triode, const CathodyneComponents& components, int output,
                               double rate)
    : BaseCathodyneStage(triode, components, output, rate)
{
    CathodyneStage::computeGain();
    CathodyneStage::computeInputCapacitance();
    CathodyneStage::computeOutputImpedances();

    using Sweep = TransferCurveSweep<CathodyneOperatingPoint>;
    const double b = supplyVoltage;
    auto bounds = [b](double x, double previous, const CathodyneOperatingPoint& r) {
        return x <= b && x >= -b && !std::isnan(previous) && r.plateVoltage <= b;
    };
    auto solve = [this](double x, CathodyneOperatingPoint& r) {
        solveLoaded(x, r);
        return true;
    };
    // The sweep watches the junction whichever output is selected; the tabulated value comes from
    // selectedOutput.
    auto watched = [](const CathodyneOperatingPoint& r) { return r.junctionVoltage; };

    const Sweep::WalkSettings settings{5.0, false, false};
    const auto key =
        TransferCurveCache::keyOf(TransferCurveCache::Kind::cathodyneOutput, triode, *triode, components, output, rate);
    curveOwner = TransferCurveCache::find(key, [&] {
        TransferCurve* c = Sweep::tabulate(0.0, 0.1, operatingPoint, settings, bounds, solve, watched,
                                           [this](const CathodyneOperatingPoint& r) { return selectedOutput(r); });
        // A sweep that yields no curve is replaced by a flat one at the idle output, because
        // processSample evaluates curve without a null check.
        return c != nullptr ? c : Sweep::constant(selectedOutput(operatingPoint));
    });
    curve = curveOwner.get();

    outputFilter.setState(selectedOutput(operatingPoint), 0.0, true);
}

CathodyneStage::~CathodyneStage() = default;

void CathodyneStage::computeGain()
{
    const double m = mu();
    const double rks = biasResistance + cathodeLoadResistance;
    // With mu 100, rp 62.5k and 100k in both the plate and cathode legs, 10000k / 10262.5k gives
    // about 0.97, just under unity.
    gain = plateLoadResistance * m / (rks * (m + 1.0) + plateLoadResistance + definition->plateResistance);
}

void CathodyneStage::computeInputCapacitance()
{
    // Miller effect: the plate moves against the grid, so the grid-plate capacitance counts gain +
    // 1 times.
    inputCapacitance = (definition->gridPlateCapacitance + extraGridPlateCapacitance) * (gain + 1.0) +
                       definition->gridCathodeCapacitance;
    inverseInputCapacitance = 1.0 / inputCapacitance;
}

void CathodyneStage::computeOutputImpedances()
{
    const double m = mu();
    const double rp = definition->plateResistance;
    const double rl = plateLoadResistance;
    const double rks = biasResistance + cathodeLoadResistance;
    auto parallel = [](double a, double b) { return a * b / (a + b); };
    plateOutputImpedance = parallel(rl, rks * (m + 1.0) + rp);
    // Seen from the cathode, the plate side is divided by mu + 1: (100k + 62.5k) / 101 is about
    // 1.6k.
    cathodeOutputImpedance = parallel((rl + rp) / (m + 1.0), rks);
    junctionOutputImpedance = parallel((rl + rp) / (m + 1.0) + biasResistance, cathodeLoadResistance);
    switch (outputSelector)
    {
        case 0:
            loadCompensation = (plateOutputImpedance + plateOutputLoad) / plateOutputLoad;
            break;
        case 1:
            loadCompensation = (cathodeOutputImpedance + cathodeOutputLoad) / cathodeOutputLoad;
            break;
        case 2:
            loadCompensation = (junctionOutputImpedance + junctionOutputLoad) / junctionOutputLoad;
            break;
        // Any other selector leaves loadCompensation as it was.
        default:
            break;
    }
}

} // namespace PyrixLib
