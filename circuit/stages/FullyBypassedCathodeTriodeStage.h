#pragma once

#include "circuit/stages/BaseBypassedCathodeTriodeStage.h"

namespace PyrixLib
{

// Common-cathode gain stage whose whole cathode resistor is bypassed.
class FullyBypassedCathodeTriodeStage final : public BaseBypassedCathodeTriodeStage
{
public:
    // Reads components fields up to cathodeBypassCapacitance.
    FullyBypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components,
                                    double sampleRate);

    // x is the signal at the far end of the grid resistance; returns the plate
    // swing around the quiescent level times the load compensation.
    double processSample(double x)
    {
        return step(x, [this](double input, double vk) { return cathodeVoltageDerivative(input, vk); });
    }

    // d(Vk)/dt of the cathode capacitor for source x and cathode voltage vk.
    double cathodeVoltageDerivative(double x, double vk)
    {
        return (tubeCurrent(x, vk) - vk * inverseCathodeResistance) * inverseCathodeBypassCapacitance;
    }

protected:
    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedance() override;
};

} // namespace PyrixLib
