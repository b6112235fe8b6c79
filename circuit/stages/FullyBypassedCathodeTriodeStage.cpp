/*
 * Supplies the small-signal gain, input capacitance and output impedance of a triode stage whose
 * cathode resistor drops out of the gain and impedance formulas.
 */
#include "circuit/stages/FullyBypassedCathodeTriodeStage.h"

namespace PyrixLib
{

FullyBypassedCathodeTriodeStage::FullyBypassedCathodeTriodeStage(const TriodeDefinition* triode,
                                                                 const TriodeComponents& components, double rate)
    : BaseBypassedCathodeTriodeStage(triode, components, rate)
{
    FullyBypassedCathodeTriodeStage::computeGain();
    FullyBypassedCathodeTriodeStage::computeInputCapacitance();
    FullyBypassedCathodeTriodeStage::computeOutputImpedance();
}

void FullyBypassedCathodeTriodeStage::computeGain()
{
    // The bypassed cathode stays steady for signals, so no cathode term appears: mu 100, a 100k
    // load and rp 62.5k give about 61.5.
    gain = plateLoadResistance * mu() / (plateLoadResistance + definition->plateResistance);
}

void FullyBypassedCathodeTriodeStage::computeInputCapacitance()
{
    computeCommonInputCapacitance();
}

void FullyBypassedCathodeTriodeStage::computeOutputImpedance()
{
    const double rp = definition->plateResistance;
    outputImpedance = plateLoadResistance * rp / (plateLoadResistance + rp);
    // Inverse of the divider that outputImpedance forms with the load, which must not be zero:
    // 38.5k into 1M gives about 1.04.
    loadCompensation = (outputImpedance + plateOutputLoad) / plateOutputLoad;
}

} // namespace PyrixLib
