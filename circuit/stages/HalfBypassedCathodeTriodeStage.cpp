/*
 * Derives the small-signal gain, output impedance and load compensation of the split-cathode
 * stage, where the unbypassed resistance counts mu + 1 times and the bypassed part not at all.
 */
#include "circuit/stages/HalfBypassedCathodeTriodeStage.h"

namespace PyrixLib
{

HalfBypassedCathodeTriodeStage::HalfBypassedCathodeTriodeStage(const TriodeDefinition* triode,
                                                               const TriodeComponents& components, double rate)
    : BaseBypassedCathodeTriodeStage(triode, components, rate),
      bypassedCathodeResistance(components.bypassedCathodeResistance),
      inverseBypassedCathodeResistance(1.0 / components.bypassedCathodeResistance),
      unbypassedCathodeResistance(components.unbypassedCathodeResistance),
      inverseUnbypassedCathodeResistance(1.0 / components.unbypassedCathodeResistance)
{
    // These run in the body because they read unbypassedCathodeResistance, which is not yet set
    // while the base constructor runs.
    HalfBypassedCathodeTriodeStage::computeGain();
    HalfBypassedCathodeTriodeStage::computeInputCapacitance();
    HalfBypassedCathodeTriodeStage::computeOutputImpedance();
}

void HalfBypassedCathodeTriodeStage::computeGain()
{
    const double m = mu();
    // A positive magnitude: the plate's inversion is not in the sign.
    gain = plateLoadResistance * m /
           ((m + 1.0) * unbypassedCathodeResistance + plateLoadResistance + definition->plateResistance);
}

void HalfBypassedCathodeTriodeStage::computeInputCapacitance()
{
    computeCommonInputCapacitance();
}

void HalfBypassedCathodeTriodeStage::computeOutputImpedance()
{
    const double side = (mu() + 1.0) * unbypassedCathodeResistance + definition->plateResistance;
    // Plate load in parallel with the tube's side: 200k with 200k gives 100k.
    outputImpedance = plateLoadResistance * side / (plateLoadResistance + side);
    // Needs the impedance just set: 100k into a 1M load gives 1.1.
    loadCompensation = (outputImpedance + plateOutputLoad) / plateOutputLoad;
}

} // namespace PyrixLib
