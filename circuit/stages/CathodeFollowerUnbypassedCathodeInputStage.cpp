/*
 * Prepares a two-triode stage from closed-form small-signal formulas, then reduces its nonlinear
 * behaviour to a lookup curve. The constructor fills the gains, input capacitance and output
 * impedances first. With buildCurves set it goes on to sweep the input, solving the loaded circuit
 * at the points visited and recording the follower's cathode voltage. The curve is obtained
 * through a cache, so stages with equal keys can share it.
 */
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"

#include "circuit/stages/TransferCurveSweep.h"

#include <cmath>

namespace PyrixLib
{

CathodeFollowerUnbypassedCathodeInputStage::CathodeFollowerUnbypassedCathodeInputStage(
    const TriodeDefinition* triode, const CoupledTriodeComponents& components, double rate, bool buildCurves)
    : BaseCathodeFollowerCoupledStage(triode, components, rate)
{
    CathodeFollowerUnbypassedCathodeInputStage::computeGains();
    CathodeFollowerUnbypassedCathodeInputStage::computeInputCapacitance();
    CathodeFollowerUnbypassedCathodeInputStage::computeOutputImpedances();
    // The gains and impedances are already set at this point; curve stays null, which
    // processSample turns into silence.
    if (!buildCurves)
        return;

    using Sweep = TransferCurveSweep<CoupledOperatingPoint>;
    const double b1 = supplyVoltage[0];
    // Also false when the plate voltage is NaN, since a comparison with NaN fails.
    auto bounds = [b1](double x, double previous, const CoupledOperatingPoint& r) {
        return x <= b1 && x >= -b1 && !std::isnan(previous) && r.gainTriode.plateVoltage <= b1;
    };
    auto solve = [this](double x, CoupledOperatingPoint& r) {
        solveLoaded(x, r);
        return true;
    };
    auto watched = [](const CoupledOperatingPoint& r) { return r.cathodeFollower.cathodeVoltage; };

    const Sweep::WalkSettings settings{50.0, false, true};
    // Whatever shapes the curve has to be in the key, or stages with different circuits would
    // share one table.
    const auto key =
        TransferCurveCache::keyOf(TransferCurveCache::Kind::cathodeFollowerOutput, triode, *triode, components, rate);
    curveOwner = TransferCurveCache::find(
        key, [&] { return Sweep::tabulate(0.0, 0.1, operatingPoint, settings, bounds, solve, watched, watched); });
    curve = curveOwner.get();
}

CathodeFollowerUnbypassedCathodeInputStage::~CathodeFollowerUnbypassedCathodeInputStage() = default;

void CathodeFollowerUnbypassedCathodeInputStage::solveLoaded(double x, CoupledOperatingPoint& record) const
{
    iterate(x, record, kLoadedIterations, false, true);
}

void CathodeFollowerUnbypassedCathodeInputStage::computeGains()
{
    const double m = mu();
    const double rp = definition->plateResistance;
    // The unbypassed cathode resistor counts mu + 1 times, which lowers the gain: with mu 100, a
    // 100k plate load, 1.5k at the cathode and rp 62.5k, 10000k / 314k gives about 31.8.
    gain[0] = plateLoadResistance[0] * m / ((m + 1.0) * cathodeResistance[0] + plateLoadResistance[0] + rp);
    gain[1] = cathodeResistance[1] * m / ((m + 1.0) * cathodeResistance[1] + rp);
}

void CathodeFollowerUnbypassedCathodeInputStage::computeInputCapacitance()
{
    BaseCathodeFollowerCoupledStage::computeInputCapacitance();
}

void CathodeFollowerUnbypassedCathodeInputStage::computeOutputImpedances()
{
    const double m = mu();
    const double rp = definition->plateResistance;
    const double rl = plateLoadResistance[0];
    const double plateSide = (m + 1.0) * cathodeResistance[0] + rp;
    outputImpedance[0] = rl * plateSide / (rl + plateSide);
    const double followerSide = (rl + rp) / (m + 1.0);
    outputImpedance[1] = followerSide * cathodeResistance[1] / (followerSide + cathodeResistance[1]);
    loadCompensation = (outputImpedance[1] + cathodeOutputLoad[1]) / cathodeOutputLoad[1];
}

} // namespace PyrixLib
